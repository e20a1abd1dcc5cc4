/*
 * Checks helpers that classify the window's shape, compute a background scale and give points of
 * the visible area. The tests give the director a view with a chosen frame size, design size and
 * resolution policy, then call static helpers whose answers depend on that view. The background
 * scale is remembered between calls, so it must be reset before a new view can give a new value,
 * while the visible points follow the view at once.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/GameViewHelper.h"
#include "common/VisibleRect.h"
#include "engine/scene/Director.h"
#include "engine/scene/View.h"

namespace {

using engine::Director;
using engine::ResolutionPolicy;
using engine::Size;
using engine::Vec2;
using morvek::GameViewHelper;
using morvek::VisibleRect;

// A fresh director with a view of the given frame and design resolution.
class ViewHelperTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The remembered rate does not go away with the view, so it is cleared here to keep it out
        // of the next test.
        GameViewHelper::resetBGScaleRate();
        Director::resetInstance();
    }
    static engine::View& makeView(Size frame, Size design, ResolutionPolicy policy) {
        // Starts from a new director on each call, so a test can go through several window shapes
        // in a loop.
        Director::resetInstance();
        auto* view = new engine::View("test", frame);
        view->setDesignResolutionSize(design.width, design.height, policy);
        Director::getInstance()->setView(view);
        return *view;
    }
};

struct FrameCase {
    Size frame;
    bool wide;
    bool twoByThree;
    bool portrait;
};

TEST_F(ViewHelperTest, FrameShapes) {
    // Width over height is 0.75 for the first row, 0.667 for the second and 0.563 for the third.
    // The sideways frame has 1.5 and still is not wide, while the square with 1.0 is, so wide does
    // not simply mean a ratio above the threshold.
    const FrameCase cases[] = {
        {{768, 1024}, true, false, true},   // 3:4 tablet
        {{640, 960}, false, true, true},    // exactly 2:3: on the threshold, not wide
        {{640, 1136}, false, false, true},  // 9:16
        {{960, 640}, false, false, false},  // 2:3 turned sideways
        {{600, 600}, true, false, false},   // square: wide, and not upright
    };
    for (const FrameCase& c : cases) {
        const std::string label = std::to_string(int(c.frame.width)) + "x" + std::to_string(int(c.frame.height));
        makeView(c.frame, {320, 480}, ResolutionPolicy::FixedWidth);
        EXPECT_EQ(GameViewHelper::isAspectRatioWidePortrait(), c.wide) << label;
        EXPECT_EQ(GameViewHelper::isIphone4s(), c.twoByThree) << label;
        EXPECT_EQ(GameViewHelper::isOrientationPortrait(), c.portrait) << label;
    }
}

TEST_F(ViewHelperTest, NoViewIsNeitherWideNorTwoByThree) {
    // Leaves a director without a view, for which both questions must be answered with false.
    Director::resetInstance();
    EXPECT_FALSE(GameViewHelper::isAspectRatioWidePortrait());
    EXPECT_FALSE(GameViewHelper::isIphone4s());
}

TEST_F(ViewHelperTest, BackgroundScaleRate) {
    struct Case {
        Size frame, design;
        Vec2 rate;
    };
    // FixedWidth keeps the design width and derives the height from the frame: 1136 * 320 / 640 =
    // 568. The rate is the window size over a reference of 320 x 480 when upright, so the first
    // row gives 640 / 320 and 960 / 480, both 2.
    const Case cases[] = {
        {{640, 960}, {640, 960}, {2.f, 2.f}},
        {{640, 1136}, {320, 480}, {1.f, 568.f / 480.f}},  // window 320 x 568
        {{960, 960}, {480, 480}, {1.f, 1.5f}},            // not upright: reference 480 x 320
    };
    for (const Case& c : cases) {
        makeView(c.frame, c.design, ResolutionPolicy::FixedWidth);
        // Without the reset, each later row would get the rate of the first one.
        GameViewHelper::resetBGScaleRate();
        const Vec2 rate = GameViewHelper::getBGScaleRate();
        EXPECT_FLOAT_EQ(rate.x, c.rate.x) << c.design.width << "x" << c.design.height;
        EXPECT_FLOAT_EQ(rate.y, c.rate.y) << c.design.width << "x" << c.design.height;
    }
}

TEST_F(ViewHelperTest, BackgroundScaleRateIsKeptAfterTheWindowChanges) {
    engine::View& view = makeView({640, 1136}, {320, 480}, ResolutionPolicy::FixedWidth);
    const Vec2 first = GameViewHelper::getBGScaleRate();
    EXPECT_FLOAT_EQ(first.y, 1.1833333f);
    // A window of 640 x 960 would give a rate of 2 by 2 if it were computed again, so an equal
    // result shows that the first value was kept.
    view.setDesignResolutionSize(640, 960, ResolutionPolicy::ExactFit);
    EXPECT_EQ(GameViewHelper::getBGScaleRate(), first);
}

TEST_F(ViewHelperTest, VisibleRectPoints) {
    // A 320 x 568 design cropped to a 2:3 frame shows 320 x 480 starting 44 points up.
    makeView({640, 960}, {320, 568}, ResolutionPolicy::NoBorder);
    // NoBorder takes the larger of the scales 640 / 320 = 2 and 960 / 568 = 1.69. At scale 2 the
    // frame shows 480 of the 568 points, and half of the 88 hidden ones lie below: 44.
    ASSERT_EQ(VisibleRect::getVisibleRect(), engine::Rect(0, 44, 320, 480));
    struct Case {
        const char* name;
        Vec2 (*query)();
        Vec2 expected;
    };
    // The heights follow from the rectangle: bottom 44, middle 44 + 240 = 284, top 44 + 480 = 524.
    const Case cases[] = {
        {"left", VisibleRect::left, {0, 284}},          {"right", VisibleRect::right, {320, 284}},
        {"top", VisibleRect::top, {160, 524}},          {"bottom", VisibleRect::bottom, {160, 44}},
        {"center", VisibleRect::center, {160, 284}},    {"leftTop", VisibleRect::leftTop, {0, 524}},
        {"rightTop", VisibleRect::rightTop, {320, 524}}, {"leftBottom", VisibleRect::leftBottom, {0, 44}},
        {"rightBottom", VisibleRect::rightBottom, {320, 44}},
    };
    for (const Case& c : cases) {
        const Vec2 p = c.query();
        EXPECT_FLOAT_EQ(p.x, c.expected.x) << c.name;
        EXPECT_FLOAT_EQ(p.y, c.expected.y) << c.name;
    }
}

TEST_F(ViewHelperTest, VisibleRectFollowsTheView) {
    engine::View& view = makeView({640, 960}, {320, 480}, ResolutionPolicy::FixedWidth);
    EXPECT_EQ(VisibleRect::center(), Vec2(160, 240));
    // Only the frame changes. The design height becomes 568 under FixedWidth, and its middle, 284,
    // must show up without any reset.
    view.setFrameSize({640, 1136});
    EXPECT_EQ(VisibleRect::center(), Vec2(160, 284));
}

}  // namespace
