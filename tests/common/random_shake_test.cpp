/*
 * Checks the seeded random helpers and the shake action that jitters a node and then puts it back.
 * The random tests set the engine's seed first, which makes their draws repeatable. The fixture's
 * shake tests run a scene on the director and advance it in steps of a sixtieth of a second,
 * reading the node's position along the way.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

#include "common/RandomHelper.h"
#include "common/Shake.h"
#include "engine/core/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

using morvek::RandomHelper;
using morvek::Shake;

constexpr float FRAME = 1.f / 60.f;

TEST(RandomHelper, GetRandIntStaysInItsClosedRange) {
    engine::setRandomSeed(7);
    struct Case {
        int low, high;
        std::set<int> all;
    };
    const Case cases[] = {
        {5, 5, {5}},
        {0, 1, {0, 1}},
        {-2, 1, {-2, -1, 0, 1}},
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        // Comparing the whole set checks two things at once: no value falls outside the range, and
        // both ends are reached. With at most four possible values, 200 even draws practically
        // cannot miss one.
        for (int i = 0; i < 200; ++i) seen.insert(RandomHelper::getRandInt(c.low, c.high));
        EXPECT_EQ(seen, c.all) << c.low << ".." << c.high;
    }
    // The whole int range: the span wraps to zero and must not divide by it.
    RandomHelper::getRandInt(INT32_MIN, INT32_MAX);
}

TEST(RandomHelper, SameSeedReplaysTheSameDraws) {
    // Mixes both helpers in one sequence, so each of them has to follow the seed. Integers up to
    // 1000 are exact as floats, so the comparison loses nothing.
    auto draw = [] {
        std::vector<float> out;
        for (int i = 0; i < 20; ++i) {
            out.push_back(float(RandomHelper::getRandInt(0, 1000)));
            out.push_back(morvek::fgRangeRand(-2.5f, 2.5f));
        }
        return out;
    };
    engine::setRandomSeed(1234);
    const std::vector<float> first = draw();
    engine::setRandomSeed(1234);
    EXPECT_EQ(draw(), first);
    engine::setRandomSeed(1235);
    EXPECT_NE(draw(), first);
}

TEST(RandomHelper, RangeRandStaysInRange) {
    engine::setRandomSeed(99);
    for (int i = 0; i < 1000; ++i) {
        const float v = morvek::fgRangeRand(-2.5f, 2.5f);
        ASSERT_GE(v, -2.5f);
        ASSERT_LE(v, 2.5f);
    }
    // A range of zero width has to return its bound exactly.
    EXPECT_EQ(morvek::fgRangeRand(3.f, 3.f), 3.f);
}

class ShakeTest : public ::testing::Test {
protected:
    void SetUp() override {
        scene_ = engine::Scene::create();
        director()->runWithScene(scene_);
        director()->mainLoop(FRAME, false);
    }
    void TearDown() override { engine::Director::resetInstance(); }
    static engine::Director* director() { return engine::Director::getInstance(); }
    engine::Scene* scene_ = nullptr;
};

TEST_F(ShakeTest, JittersAroundTheOriginAndPutsTheNodeBack) {
    struct Case {
        engine::Vec2 start;
        float strengthX, strengthY;
    };
    const Case cases[] = {
        {{0, 0}, 2.5f, 2.5f},   // the stage's use: a node resting at the origin
        {{40, 30}, 3.f, 1.f},   // offsets are positions, not added to the start
    };
    for (const Case& c : cases) {
        engine::Node* node = engine::Node::create();
        scene_->addChild(node);
        node->setPosition(c.start);
        node->runAction(Shake::create(0.3f, c.strengthX, c.strengthY));
        bool moved = false;
        // Fifteen steps are 15 / 60 = 0.25 seconds, still inside the 0.3 second shake, so the
        // limits are checked while it runs. For the start at (40, 30) they hold only if the jitter
        // replaces the start position.
        for (int i = 0; i < 15; ++i) {
            director()->mainLoop(FRAME, false);
            const engine::Vec2 p = node->getPosition();
            EXPECT_LE(std::fabs(p.x), c.strengthX);
            EXPECT_LE(std::fabs(p.y), c.strengthY);
            // Without this flag, a shake that never moves the node would pass the limits in the
            // case that starts at the origin.
            moved = moved || p != c.start;
        }
        EXPECT_TRUE(moved);
        // Ten more steps bring the total to 25 / 60, about 0.42 seconds, which is past the end of
        // the shake.
        for (int i = 0; i < 10; ++i) director()->mainLoop(FRAME, false);
        EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
        EXPECT_EQ(node->getPosition(), c.start);
    }
}

TEST_F(ShakeTest, StoppedEarlyPutsTheNodeBack) {
    engine::Node* node = engine::Node::create();
    scene_->addChild(node);
    node->runAction(Shake::create(1.f, 2.5f));
    for (int i = 0; i < 5; ++i) director()->mainLoop(FRAME, false);
    // Only 5 / 60 of the one second has passed, and no step follows, so stopping itself must
    // restore the position.
    node->stopAllActions();
    EXPECT_EQ(node->getPosition(), engine::Vec2(0, 0));
}

TEST(Shake, CopyKeepsDurationAndStrengthsAndThereIsNoReverse) {
    engine::RefPtr<Shake> shake = Shake::create(0.3f, 2.f, 4.f);
    engine::RefPtr<Shake> copy = shake->clone();
    EXPECT_FLOAT_EQ(copy->getDuration(), 0.3f);
    EXPECT_FLOAT_EQ(copy->getStrengthX(), 2.f);
    EXPECT_FLOAT_EQ(copy->getStrengthY(), 4.f);
    EXPECT_EQ(shake->reverse(), nullptr);
    // With a single strength given, create uses it for the vertical axis too.
    EXPECT_FLOAT_EQ(engine::RefPtr<Shake>(Shake::create(1.f, 2.5f))->getStrengthY(), 2.5f);
}

}  // namespace
