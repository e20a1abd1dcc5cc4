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

    // Which side of a piece the hero touched, from the two bounding boxes (same space, y up)
    // and the hero's vertical velocity term; the gaps are the probe distances, for the log.
    struct ContactSide {
        int side = CollisionNone;  // CollisionNone, CollisionTop, CollisionBottom or CollisionFront
        float dTop = 0.f;          // piece bottom − top of the hero's head probe
        float dBottom = 0.f;       // piece top − bottom of the hero's feet probe
        float dFront = 0.f;        // piece left − right of the hero's front probe
    };
    // Shares of the hero's size that make its head, feet and front probes.
    static constexpr float PROBE_INSET = 0.15f;
    static constexpr float PROBE_DEPTH = 0.25f;
    static ContactSide classifyContact(const engine::Rect& hero, const engine::Rect& piece, float jumpAccel);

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
