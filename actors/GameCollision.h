// One piece of solid terrain: an invisible sprite stretched over a map rectangle with a static box
// body. It remembers from which side the hero last touched it, so the hero's counters of pieces
// under it and in front of it stay right when contacts end.
#pragma once

#include "engine/render/Sprite.h"

namespace morvek {

class GameCollision : public engine::Sprite {
public:
    enum TypeCollision {
        CollisionNone = 0,
        CollisionTop = 1,     // the hero's head hit it from below
        CollisionBottom = 2,  // the hero stands on it
        CollisionFront = 3,   // the hero ran into its left side
    };

    static GameCollision* create();
    bool init() override;

    virtual int getTypeCollision() const { return typeCollision_; }
    virtual void setTypeCollision(int t) { typeCollision_ = t; }
    void update(float) override {}

    GameCollision() = default;

private:
    int typeCollision_ = CollisionNone;
};

}  // namespace morvek
