// An enemy's actions made ahead (prepareAction, while it waits to be attached) start only at
// doAction and play exactly as the ones doAction would make then, also when what they are made
// from changed in between; an enemy dropped before it is attached leaves nothing behind.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>

#include "ActorFixture.h"
#include "actors/GameEnemy.h"
#include "engine/core/Ref.h"

namespace {

using engine::PropertyMap;
using engine::sameBits;
using engine::Size;
using engine::Value;
using engine::Vec2;
using morvek::GameEnemy;

// Gives each test a frame cache filled for three enemy kinds and one set of shared loops. gtest
// builds a new fixture object per test, so loops made in one test are not met in the next.
class EnemyPreparedTest : public actortest::ActorFixture {
protected:
    void SetUp() override {
        actortest::ActorFixture::SetUp();
        // Fire gets two frames, the ball three and the spike one, so both looping kinds and a
        // still one are covered.
        addFrames({"main_fire_1.png", "main_fire_2.png"}, 10, 10);
        addFrames({"main_toge_ball_1_1.png", "main_toge_ball_1_2.png", "main_toge_ball_1_3.png"}, 16, 16);
        addFrame("main_toge_1.png", 12, 12);
        loops = morvek::GameFrameLoops::create();
    }

    // Builds an enemy that is ready for prepareAction but has no parent yet, or returns null when
    // the factory refuses the type. The autorelease pool lets the enemy go at a later frame, so a
    // caller that steps frames before attaching it must hold it in a RefPtr.
    GameEnemy* make(const char* type, const PropertyMap& props) {
        GameEnemy* e = GameEnemy::createWithEnemyTypeName(1.f, Size(), Vec2(0.5f, 0.5f), type);
        if (!e) return nullptr;
        e->setSharedLoops(loops.get());
        e->setCustomProperty(props);
        e->setPosition(Vec2(100, 200));
        return e;
    }

    engine::RefPtr<morvek::GameFrameLoops> loops;
};

// Runs two equal enemies side by side. The one called ahead prepares its actions before the
// change, while onTime is not prepared at all and so shows what doAction makes by itself.
TEST_F(EnemyPreparedTest, PreparedActionsStartOnAttachAndPlayAsMadeThen) {
    struct Case {
        const char* name;
        const char* type;
        PropertyMap props;
        // Applied to each enemy after one of them prepared its actions, before either starts.
        std::function<void(GameEnemy*)> change;
        bool reloadSheet = false;  // then, too, the fire's second frame is replaced in the cache
    };
    const PropertyMap outAndBack{{"ActionType", Value("1")},
                                 {"ActionDuration", Value("0.3")},
                                 {"ActionDelayTime", Value("0.1")},
                                 {"ActionWait2DelayTime", Value("0.1")},
                                 {"ActionEndDelayTime", Value("0.1")},
                                 {"ActionPositionX", Value("-40")},
                                 {"ActionFlippedX", Value("true")},
                                 {"ActionRollingDuration", Value("0.2")},
                                 {"ActionRollingRotation", Value("90")}};
    const PropertyMap roll{{"ActionType", Value("4")},
                           {"ActionDuration", Value("0.5")},
                           {"ActionPositionX", Value("20")},
                           {"ActionPositionY", Value("10")},
                           {"ActionRotation", Value("30")}};
    PropertyMap later = outAndBack;
    later["ActionFirstDelayTime"] = Value("0.15");  // doSubAction runs from a scheduled callback
    const PropertyMap steps{{"ActionType", Value("16")},
                            {"ActionMoveCount", Value("2")},
                            {"ActionMove[1]Duration", Value("0.2")},
                            {"ActionMove[1]PositionX", Value("10")},
                            {"ActionMove[2]DelayTime", Value("0.1")},
                            {"ActionMove[2]Duration", Value("0.2")},
                            {"ActionMove[2]PositionY", Value("-10")}};
    // The changes touch what prepared actions are made from: mirroring, position, the properties,
    // the end pause and a cached frame. A prepared set that kept the old value would part from the
    // reference while playing. Rows without a change check plain playback.
    const Case cases[] = {
        {"out and back, mirrored, spinning", "main_fire", outAndBack, nullptr},
        {"flipped after", "main_fire", outAndBack, [](GameEnemy* e) { e->setFlippedX(true); }},
        {"roll", "main_togeball1", roll, nullptr},
        {"roll moved after", "main_togeball1", roll,
         [](GameEnemy* e) { e->setPosition(Vec2(130, 180)); }},
        {"properties replaced after", "main_fire", outAndBack,
         [&](GameEnemy* e) { e->setCustomProperty(roll); }},
        {"end pause changed after", "main_fire", outAndBack,
         [](GameEnemy* e) { e->setActionEndDelayTime(0.35f); }},
        {"first delay", "main_fire", later, nullptr},
        {"first delay, flipped after", "main_fire", later,
         [](GameEnemy* e) { e->setFlippedX(true); }},
        {"frame sheet reloaded after", "main_fire", outAndBack, nullptr, true},
        {"spike, steps", "main_toge", steps, nullptr},
    };
    constexpr int WAITING_FRAMES = 5;
    // At 60 frames a second this is about 1.17 s. The first delay of 0.15 s takes some 9 of these
    // frames, so the delayed cases also get to move; the two spike steps need 0.2 + 0.1 + 0.2 =
    // 0.5 s, or 30 frames.
    constexpr int PLAYED_FRAMES = 70;  // through every phase of the movements above
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::RefPtr<GameEnemy> ahead(make(c.type, c.props));
        engine::RefPtr<GameEnemy> onTime(make(c.type, c.props));
        ASSERT_TRUE(ahead && onTime);
        ahead->prepareAction();
        EXPECT_TRUE(ahead->hasPreparedAction());
        if (c.change) {
            // Both enemies get the change, so any later difference comes from preparing and not
            // from the change itself.
            c.change(ahead.get());
            c.change(onTime.get());
        }
        // One call serves both enemies, since they take their frames from the same cache.
        if (c.reloadSheet) addFrame("main_fire_2.png", 14, 14);
        frames(WAITING_FRAMES);
        EXPECT_EQ(ahead->getNumberOfRunningActions(), 0u) << "prepared actions must wait for doAction";
        EXPECT_EQ(ahead->getPosition(), onTime->getPosition());

        for (GameEnemy* e : {ahead.get(), onTime.get()}) {
            // Both are attached and started between the same two frames, so their clocks run
            // together and can be compared frame by frame.
            scene->addChild(e);
            e->doAction();
        }
        // With a first delay the prepared actions are still waiting here, because doSubAction runs
        // from a later callback. Those cases are checked after the playing loop instead.
        if (!c.props.count("ActionFirstDelayTime")) {
            EXPECT_FALSE(ahead->hasPreparedAction());
        }
        EXPECT_EQ(ahead->getNumberOfRunningActions(), onTime->getNumberOfRunningActions());
        for (int f = 0; f < PLAYED_FRAMES; ++f) {
            frames(1);
            // Compared bit for bit, not within a tolerance: prepared actions have to go through
            // the same arithmetic as fresh ones, and a small drift would show on the frame where
            // it begins.
            ASSERT_TRUE(sameBits(ahead->getPositionX(), onTime->getPositionX()) &&
                        sameBits(ahead->getPositionY(), onTime->getPositionY()) &&
                        sameBits(ahead->getRotation(), onTime->getRotation()))
                << "frame " << f << ": " << ahead->getPositionX() << "," << ahead->getPositionY() << " r"
                << ahead->getRotation() << " against " << onTime->getPositionX() << "," << onTime->getPositionY()
                << " r" << onTime->getRotation();
            ASSERT_EQ(ahead->isFlippedX(), onTime->isFlippedX()) << "frame " << f;
            // This compares pointers, so equal-looking frames from before and after a reload count
            // as different.
            ASSERT_EQ(ahead->getSpriteFrame(), onTime->getSpriteFrame()) << "frame " << f;
            ASSERT_EQ(ahead->getNumberOfRunningActions(), onTime->getNumberOfRunningActions()) << "frame " << f;
        }
        EXPECT_FALSE(ahead->hasPreparedAction());
        // The scene is shared by the cases, so both enemies leave it before the next pair is
        // added.
        ahead->removeFromParent();
        onTime->removeFromParent();
    }
}

// A stage attaches a stack inside a check run (the cache cannot change there); a sheet reloaded
// after the run closed is seen by the next run's enemies.
TEST_F(EnemyPreparedTest, ASheetReloadedBetweenCheckRunsIsSeen) {
    // Type 0 gives no movement, which leaves the frame loop as the thing to watch.
    const PropertyMap still{{"ActionType", Value("0")}};
    engine::RefPtr<GameEnemy> first(make("main_fire", still));
    engine::RefPtr<GameEnemy> second(make("main_fire", still));
    engine::RefPtr<GameEnemy> onTime(make("main_fire", still));
    first->prepareAction();
    // Prepared before the sheet changes but started after it, so this is the enemy that could
    // still hold the old frame.
    second->prepareAction();
    {
        // The braces end this run before the frame is replaced below, which keeps the cache
        // unchanged for as long as a run is open.
        morvek::GameFrameLoops::CheckRun run(loops.get());
        scene->addChild(first.get());
        first->doAction();
    }
    addFrame("main_fire_2.png", 14, 14);
    {
        morvek::GameFrameLoops::CheckRun run(loops.get());
        for (GameEnemy* e : {second.get(), onTime.get()}) {
            scene->addChild(e);
            e->doAction();
        }
    }
    // Looked up after the replacement, so the pointer is the new frame and not the one the first
    // enemy started with.
    const engine::SpriteFrame* reloaded = engine::SpriteFrameCache::instance().getSpriteFrameByName("main_fire_2.png");
    bool shown = false;
    for (int f = 0; f < 30; ++f) {
        frames(1);
        ASSERT_EQ(second->getSpriteFrame(), onTime->getSpriteFrame()) << "frame " << f;
        // The loop shows two frames in turn, so the reloaded one is on screen for only part of the
        // time. One sighting within these 30 frames, half a second, is enough.
        shown = shown || second->getSpriteFrame() == reloaded;
    }
    EXPECT_TRUE(shown) << "the second enemy should play the reloaded frame";
}

// A stage drops the enemies it made ahead when its queues are re-sorted: whatever they prepared
// goes with them.
TEST_F(EnemyPreparedTest, AnEnemyDroppedBeforeItIsAttachedLeavesNothing) {
    const PropertyMap roll{{"ActionType", Value("4")},
                           {"ActionDuration", Value("0.5")},
                           {"ActionPositionX", Value("20")},
                           {"ActionRollingDuration", Value("0.2")},
                           {"ActionRollingRotation", Value("90")}};
    // Goes through a whole unattached life: make, shape, prepare, new properties, prepare again.
    // No reference is kept, so the enemy's end is left to the pool. A failed ASSERT_NE leaves just
    // this lambda, not the test around it.
    auto prepareAndDrop = [&](const char* type) {
        GameEnemy* e = make(type, roll);
        ASSERT_NE(e, nullptr);
        e->initShape(1.f, e->getEnemyType());
        e->prepareAction();
        e->setCustomProperty(roll);  // drops the first prepared set
        e->prepareAction();
    };
    for (const char* type : {"main_fire", "main_togeball1", "main_toge"}) {
        SCOPED_TRACE(type);
        prepareAndDrop(type);  // the shared loops make their animations once
        frames(1);
        // Counted after a first round, so the animations that the shared loops keep are already in
        // the number. Whatever the second round adds and does not give back then shows as a
        // difference.
        const std::size_t before = engine::Ref::liveCount();
        prepareAndDrop(type);
        frames(1);  // the autorelease pool lets the enemy go
        EXPECT_EQ(engine::Ref::liveCount(), before);
    }
}

}  // namespace
