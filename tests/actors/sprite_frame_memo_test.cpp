// The frames kept by a SpriteFrameMemo, and by the actors that keep one (pictures, terrain,
// enemies), are the sprite-frame cache's answers at every moment: a frame replaced, removed or
// added under a name is seen by the next object made, and a name once missing is found when it
// comes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ActorFixture.h"
#include "actors/GameCollision.h"
#include "actors/GameEnemy.h"
#include "actors/GameObject.h"
#include "actors/SpriteFrameMemo.h"
#include "engine/core/Ref.h"

namespace {

using engine::SpriteFrame;
using engine::SpriteFrameCache;

class SpriteFrameMemoTest : public actortest::ActorFixture {
protected:
    static SpriteFrame* cached(const std::string& name) {
        return SpriteFrameCache::instance().getSpriteFrameByName(name);
    }
};

TEST_F(SpriteFrameMemoTest, AnswersFollowEveryChangeOfTheCache) {
    const std::string name = "memo_picture.png";
    // Each change is made between two asks for the name.
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    const Change changes[] = {
        {"nothing", [] {}},
        {"the frame replaced", [&] { addFrame(name, 14, 14); }},
        {"the frame removed", [&] { SpriteFrameCache::instance().removeSpriteFrameByName(name); }},
        {"another name added", [&] { addFrame("memo_other.png", 4, 4); }},
        {"every frame removed", [] { SpriteFrameCache::instance().removeAll(); }},
    };
    for (const Change& c : changes) {
        SCOPED_TRACE(c.what);
        addFrame(name, 10, 10);
        morvek::SpriteFrameMemo memo;
        ASSERT_EQ(memo.find(name), cached(name));
        c.apply();
        EXPECT_EQ(memo.find(name), cached(name));
        // Asked again once the name has a frame (again): a remembered miss does not stay.
        addFrame(name, 12, 12);
        EXPECT_EQ(memo.find(name), cached(name));
        EXPECT_NE(memo.find(name), nullptr);
    }
}

// More names than it keeps: each still gets its own frame, however often the list starts afresh.
TEST_F(SpriteFrameMemoTest, MoreNamesThanItKeepsStillGetTheirOwnFrames) {
    const std::size_t names = morvek::SpriteFrameMemo::CAPACITY + 5;
    for (std::size_t i = 0; i < names; ++i) addFrame("memo_" + std::to_string(i) + ".png", 4, 4);
    morvek::SpriteFrameMemo memo;
    for (int round = 0; round < 3; ++round) {
        for (std::size_t i = 0; i < names; ++i) {
            const std::string name = "memo_" + std::to_string(i) + ".png";
            ASSERT_EQ(memo.find(name), cached(name)) << name << ", round " << round;
        }
        EXPECT_LE(memo.size(), morvek::SpriteFrameMemo::CAPACITY);
    }
    EXPECT_EQ(memo.find("memo_missing.png"), nullptr);
}

// The makers that keep a memo: each object made after a change shows the cache's frame then,
// and one whose frame is gone is refused (terrain, which needs none, is made without).
TEST_F(SpriteFrameMemoTest, ObjectsMadeAfterAChangeShowTheNewFrame) {
    struct Maker {
        const char* what;
        const char* frame;
        std::function<engine::Sprite*()> make;
        bool madeWithoutFrame;
    };
    const Maker makers[] = {
        {"picture", "level1/memo_back.png",
         [] { return morvek::GameObject::createWithSpriteFrameName(2.f, "level1/memo_back.png"); }, false},
        {"terrain", "main_frame_pause.png", [] { return morvek::GameCollision::create(); }, true},
        {"enemy", "main_fire_1.png",
         [] {
             return morvek::GameEnemy::createWithEnemyTypeName(1.f, engine::Size(), engine::Vec2(0.5f, 0.5f),
                                                              "main_fire");
         },
         false},
    };
    for (const Maker& m : makers) {
        SCOPED_TRACE(m.what);
        addFrame(m.frame, 10, 10);
        engine::RefPtr<engine::Sprite> before(m.make());
        ASSERT_NE(before, nullptr);
        EXPECT_EQ(before->getSpriteFrame(), cached(m.frame));
        addFrame(m.frame, 14, 14);
        engine::RefPtr<engine::Sprite> after(m.make());
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(after->getSpriteFrame(), cached(m.frame));
        EXPECT_NE(after->getSpriteFrame(), before->getSpriteFrame());
        EXPECT_EQ(after->getContentSize().width, 14.f);
        SpriteFrameCache::instance().removeSpriteFrameByName(m.frame);
        engine::RefPtr<engine::Sprite> without(m.make());
        EXPECT_EQ(without != nullptr, m.madeWithoutFrame);
        if (without) {
            EXPECT_EQ(without->getContentSize().width, 0.f);
        }
    }
}

}  // namespace
