/*
 * Checks animations built from cached sprite frames by number pattern or by name list, the filling
 * of such a pattern, the swap of a node's frame through an action, and a release date that follows
 * the local time zone. The fixture puts its frames into the shared sprite frame cache before each
 * of its tests and takes them out afterwards, so expected frames are looked up by name and
 * compared by pointer. Where time has to pass, a scene runs on the director and is stepped by hand
 * with mainLoop. The pattern and release date tests need neither the cache nor the director.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "common/AnimateCreator.h"
#include "common/CommonFunction.h"
#include "common/NumberPattern.h"
#include "engine/action/ActionInterval.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"

namespace {

using engine::SpriteFrame;
using engine::SpriteFrameCache;
using morvek::AnimateCreator;
using morvek::CommonFunction;

constexpr float FRAME = 1.f / 60.f;

// Frames "run_1.png" .. "run_3.png" and "other.png" in the cache; "run_4.png" is missing.
class AnimationTest : public ::testing::Test {
protected:
    void SetUp() override {
        // One opaque white 8 by 8 texture (8 * 8 * 4 bytes of 255) serves all four names, so only
        // the identity of the SpriteFrame objects tells them apart.
        engine::Texture2D* texture =
            engine::Texture2D::createWithPixels(std::vector<uint8_t>(8 * 8 * 4, 255), 8, 8);
        for (const char* name : {"run_1.png", "run_2.png", "run_3.png", "other.png"}) {
            SpriteFrame* frame = SpriteFrame::create(texture, engine::Rect(0, 0, 8, 8), false, {}, {8, 8});
            SpriteFrameCache::instance().addSpriteFrame(frame, name);
        }
    }
    void TearDown() override {
        // The cache is reached through a shared instance, so the names added in SetUp are taken
        // out again and the next test starts from the same state.
        for (const char* name : {"run_1.png", "run_2.png", "run_3.png", "other.png"}) {
            SpriteFrameCache::instance().removeSpriteFrameByName(name);
        }
        engine::Director::resetInstance();
    }
    static SpriteFrame* frame(const std::string& name) {
        return SpriteFrameCache::instance().getSpriteFrameByName(name);
    }
    // Flattens the frames to raw pointers, so one vector comparison checks number, order and
    // identity together. The pointers are borrowed and own nothing.
    static std::vector<SpriteFrame*> framesOf(const engine::Animation* animation) {
        std::vector<SpriteFrame*> out;
        for (const auto& f : animation->getFrames()) out.push_back(f.get());
        return out;
    }
};

TEST_F(AnimationTest, PatternRunsUpOrDownBothEndsIncluded) {
    struct Case {
        int first, last;
        std::vector<std::string> names;
    };
    // A first number above the last one counts down, and equal ends give one frame rather than
    // none. A number without a cached frame shortens the animation but does not make the call
    // fail.
    const Case cases[] = {
        {1, 3, {"run_1.png", "run_2.png", "run_3.png"}},
        {3, 1, {"run_3.png", "run_2.png", "run_1.png"}},
        {1, 1, {"run_1.png"}},
        {2, 4, {"run_2.png", "run_3.png"}},  // run_4.png is not in the cache: skipped
    };
    for (const Case& c : cases) {
        engine::Animation* animation = AnimateCreator::createAnimation("run_%d.png", c.first, c.last, 0.1f);
        ASSERT_NE(animation, nullptr);
        std::vector<SpriteFrame*> expected;
        for (const std::string& n : c.names) expected.push_back(frame(n));
        EXPECT_EQ(framesOf(animation), expected) << c.first << ".." << c.last;
        EXPECT_FLOAT_EQ(animation->getDelayPerUnit(), 0.1f);
        EXPECT_EQ(animation->getLoops(), 1u);
        EXPECT_FALSE(animation->getRestoreOriginalFrame());
    }
}

TEST_F(AnimationTest, ListKeepsItsOrder) {
    engine::Animate* animate = AnimateCreator::createAnimate({"other.png", "run_2.png", "missing.png"}, 0.05f);
    ASSERT_NE(animate, nullptr);
    EXPECT_EQ(framesOf(animate->getAnimation()), (std::vector<SpriteFrame*>{frame("other.png"), frame("run_2.png")}));
    // Two of the three names resolve, so the duration is 2 * 0.05 = 0.1 seconds; a slot kept for
    // the missing frame would make it 0.15.
    EXPECT_FLOAT_EQ(animate->getDuration(), 0.1f);
}

TEST(NumberPattern, FillsOneIntegerConversion) {
    struct Case {
        const char* pattern;
        long long n;
        const char* expected;
    };
    // The doubled percent sign becomes a single one and does not count as a conversion, so
    // "100%%_%d" still has exactly one. A pattern with no integer conversion, or with more than
    // one, comes back unchanged.
    const Case cases[] = {
        {"run_%d.png", 4, "run_4.png"},
        {"BestScore_StageNumber_%d", -2, "BestScore_StageNumber_-2"},
        {"frame_%02d", 3, "frame_03"},
        {"100%%_%d", 7, "100%_7"},
        {"bad_%s", 1, "bad_%s"},        // not an integer conversion: left as it stands
        {"two_%d_%d", 1, "two_%d_%d"},  // more than one conversion
        {"none", 1, "none"},
    };
    for (const Case& c : cases) EXPECT_EQ(morvek::formatNumberPattern(c.pattern, c.n), c.expected) << c.pattern;
}

TEST_F(AnimationTest, SetNodeFrameNameSwitchesAtTheNextFrameStep) {
    engine::Director* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::create();
    director->runWithScene(scene);
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrame(frame("run_1.png"));
    scene->addChild(sprite);
    // This step passes before the action exists, so the next one is the first step the action
    // sees.
    director->mainLoop(FRAME, false);

    CommonFunction::setNodeFrameName(sprite, "other.png");
    // The swap is carried out by an action, so the old frame still shows until the director steps.
    EXPECT_EQ(sprite->getSpriteFrame(), frame("run_1.png"));
    director->mainLoop(FRAME, false);
    EXPECT_EQ(sprite->getSpriteFrame(), frame("other.png"));
    // The extra steps give the action time to end, which shows that finishing neither restores
    // run_1.png nor leaves an action behind.
    for (int i = 0; i < 5; ++i) director->mainLoop(FRAME, false);
    EXPECT_EQ(sprite->getSpriteFrame(), frame("other.png")) << "the last frame stays";
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);

    // Missing frame, null node, a node that is not a sprite: nothing happens.
    CommonFunction::setNodeFrameName(sprite, "missing.png");
    CommonFunction::setNodeFrameName(sprite, "");
    CommonFunction::setNodeFrameName(nullptr, "run_2.png");
    engine::Node* plain = engine::Node::create();
    scene->addChild(plain);
    CommonFunction::setNodeFrameName(plain, "run_2.png");
    // The counts are read without a step in between, so an action started by one of these calls
    // would still be seen here.
    EXPECT_EQ(sprite->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(plain->getNumberOfRunningActions(), 0u);
}

// The release date is midnight of 2013-09-09 in the local zone.
TEST(CommonFunction, ReleaseDateIsLocalMidnight) {
    const char* saved = std::getenv("TZ");
    // The text is copied because setenv may invalidate the pointer from getenv. The optional keeps
    // an unset variable apart from one set to an empty text.
    const std::optional<std::string> savedTz = saved ? std::optional<std::string>(saved) : std::nullopt;
    struct Case {
        const char* tz;
        std::time_t expected;
    };
    // A POSIX zone offset is what must be added to local time to reach UTC, so JST-9 lies ahead of
    // UTC: 1378684800 - 9 * 3600 = 1378652400. September falls into the summer time of the third
    // zone: 1378684800 + 4 * 3600 = 1378699200.
    const Case cases[] = {
        {"UTC0", 1378684800},  // 2013-09-09T00:00:00Z
        {"JST-9", 1378652400},  // nine hours earlier
        {"EST5EDT,M3.2.0,M11.1.0", 1378699200},  // summer time: UTC-4
    };
    for (const Case& c : cases) {
        setenv("TZ", c.tz, 1);
        // Makes the C library read TZ again, so that the next conversion uses the new zone.
        tzset();
        // EXPECT rather than ASSERT: a failed case must not leave the function before the zone is
        // restored below.
        EXPECT_EQ(CommonFunction::getEntryReleaseDate(), c.expected) << c.tz;
    }
    if (savedTz) {
        setenv("TZ", savedTz->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
