// An enemy placed in a stage map: a walking creature, a fire, a spike or a spiked ball. Made from
// the map object's "type" text, moved by its GameObject properties, with a body shaped for its
// kind. The hero knocks it away on contact.
#pragma once

#include <string>

#include "actors/GameFrameLoops.h"
#include "actors/GameObject.h"
#include "engine/core/Ref.h"

namespace engine {
class Animate;
}

namespace morvek {

class GameEnemy : public GameObject {
public:
    // Kinds by type text; 10 is never produced.
    enum EnemyType {
        Unknown = 0,
        Enemy1 = 1,
        Enemy2 = 2,
        Enemy3 = 3,
        Enemy4 = 4,
        Enemy5 = 5,
        Enemy6 = 6,
        Enemy7 = 7,
        Enemy8 = 8,
        Enemy9 = 9,
        Enemy0 = 11,
        Fire = 12,
        Toge = 13,
        TogeBall1 = 14,
        TogeBall2 = 15,
    };

    static constexpr int CATEGORY = 0x04;
    static constexpr int CONTACT_TEST = 0x0F;
    static constexpr int COLLISION = 0x0F;
    // Tag of the frame loop (the movement uses GameObject::MOVE_ACTION_TAG).
    static constexpr int ANIMATION_TAG = 2;

    // Null when the type text is unknown or its first frame is missing.
    static GameEnemy* createWithEnemyTypeName(float scale, const engine::Size& size, const engine::Vec2& anchor,
                                              const std::string& typeName);
    virtual bool initWithEnemyTypeName(float scale, const engine::Size& size, const engine::Vec2& anchor,
                                       const std::string& typeName);
    // Gives the body shaped for the kind (the scale argument is not used; the shape follows the
    // bounding box).
    void initShape(float scale, int kind);

    void doAction() override;
    // Also makes the frame loop ahead, when the loops are shared (only they can tell at doAction
    // that the frames it plays are still the cache's); doAction runs it.
    void prepareAction() override;
    // Frame loops taken from `loops` (shared by the enemies of one stage) instead of being made
    // for this enemy alone; null makes its own. Set before doAction.
    void setSharedLoops(GameFrameLoops* loops);
    virtual int getEnemyType() const { return enemyType_; }
    virtual const std::string& getFileFormat() const { return *fileFormat_; }
    virtual void setFileFormat(const std::string& f);
    void setFlippedX(bool f) override;
    void setFlippedY(bool f) override;

    // The kind and frame pattern of a type text; kind 0 and an empty pattern when unknown.
    static int enemyTypeForName(const std::string& typeName, std::string* fileFormat = nullptr);

    GameEnemy();

private:
    // The kind's frames first..last, `delay` seconds each.
    engine::Animate* frameLoop(int first, int last, float delay) const;
    // The kind's endless frame loop, not started (null for a kind without one); `played` gets
    // the Animates in it, `complete` whether none of the kind's Animates is missing.
    engine::RefPtr<engine::Action> makeFrameLoop(engine::Animate* played[2], bool& complete) const;
    // What prepareAction made: the loop and the Animates in it, from loops_.
    struct PreparedFrames {
        engine::RefPtr<engine::Action> loop;
        engine::Animate* played[2] = {nullptr, nullptr};  // inside loop
        bool made = false;
    };
    PreparedFrames preparedFrames_;

    int enemyType_ = Unknown;
    // The frame pattern: a kind's own (kept for the process, shared by its enemies) or, once
    // set from outside, ownFileFormat_. Never null.
    const std::string* fileFormat_;
    std::string ownFileFormat_;
    engine::RefPtr<GameFrameLoops> loops_;
};

}  // namespace morvek
