/*
 * Checks how a View scales a design resolution onto a frame under four resolution policies, and
 * that a fixed FrameClock returns a constant step. The frame is 540 × 960 pixels with y pointing
 * down, while the design has y pointing up, so the top-left pixel maps to the top of the design.
 * Expected values follow from the axis ratios 540 / 320 = 1.6875 and 960 / 480 = 2.
 */
#include "engine/scene/View.h"

#include <gtest/gtest.h>

#include "engine/scene/FrameClock.h"

namespace {

using namespace engine;

// Scales are frame pixels per design unit. The design size is what the view reports after applying
// the policy, which can differ from the 320 × 480 requested.
struct ViewCase {
    const char* what;
    ResolutionPolicy policy;
    float scaleX, scaleY;
    Size design;  // effective design size (the window size)
    Size visible;
    Vec2 topLeftPixelInDesign;  // where frame pixel (0, 0) lands
};

void PrintTo(const ViewCase& c, std::ostream* os) {
    *os << c.what;
}

class ViewPolicy : public ::testing::TestWithParam<ViewCase> {};

// A 540×960 frame showing a 320×480 design.
TEST_P(ViewPolicy, MapsTheFrameOntoTheDesign) {
    // FixedWidth takes the width ratio for both axes and stretches the design height; FixedHeight
    // takes 2 and narrows the width to 540 / 2 = 270. ExactFit uses both ratios and distorts.
    // ShowAll takes the smaller, so the whole design fits and bands fill the rest.
    const ViewCase& c = GetParam();
    View view("t", Size(540, 960));
    view.setDesignResolutionSize(320, 480, c.policy);
    EXPECT_FLOAT_EQ(view.getScaleX(), c.scaleX) << c.what;
    EXPECT_FLOAT_EQ(view.getScaleY(), c.scaleY) << c.what;
    EXPECT_NEAR(view.getDesignResolutionSize().width, c.design.width, 1e-3) << c.what;
    EXPECT_NEAR(view.getDesignResolutionSize().height, c.design.height, 1e-3) << c.what;
    EXPECT_NEAR(view.getVisibleSize().width, c.visible.width, 1e-3) << c.what;
    EXPECT_NEAR(view.getVisibleSize().height, c.visible.height, 1e-3) << c.what;
    const Vec2 corner = view.frameToDesign(Vec2(0, 0));
    EXPECT_NEAR(corner.x, c.topLeftPixelInDesign.x, 1e-3) << c.what;
    EXPECT_NEAR(corner.y, c.topLeftPixelInDesign.y, 1e-3) << c.what;
    // A point inside the design must survive the trip to pixels and back, which catches a y flip
    // or band offset applied in one direction only.
    const Vec2 back = view.designToFrame(Vec2(100, 200));
    const Vec2 there = view.frameToDesign(back);
    EXPECT_NEAR(there.x, 100, 1e-3) << c.what;
    EXPECT_NEAR(there.y, 200, 1e-3) << c.what;
}

// The frame height divided by the width ratio: the design height that fills the frame when the
// width stays at 320.
constexpr float FIXED_WIDTH_HEIGHT = 960.f / 1.6875f;  // 568.888…

INSTANTIATE_TEST_SUITE_P(
    Policies, ViewPolicy,
    ::testing::Values(ViewCase{"fixed width", ResolutionPolicy::FixedWidth, 1.6875f, 1.6875f,
                               Size(320, FIXED_WIDTH_HEIGHT), Size(320, FIXED_WIDTH_HEIGHT),
                               Vec2(0, FIXED_WIDTH_HEIGHT)},
                      ViewCase{"fixed height", ResolutionPolicy::FixedHeight, 2.f, 2.f, Size(270, 480),
                               Size(270, 480), Vec2(0, 480)},
                      ViewCase{"exact fit", ResolutionPolicy::ExactFit, 1.6875f, 2.f, Size(320, 480),
                               Size(320, 480), Vec2(0, 480)},
                      // Letterboxed: 810 px of design height centred in 960, 75 px bands above and below.
                      ViewCase{"show all", ResolutionPolicy::ShowAll, 1.6875f, 1.6875f, Size(320, 480),
                               Size(320, 480), Vec2(0, 480 + 75 / 1.6875f)}));

TEST(View, FixedWidthVisibleHeightFollowsTheFrame) {
    View view("t", Size(540, 960));
    view.setDesignResolutionSize(320, 480, ResolutionPolicy::FixedWidth);
    EXPECT_NEAR(view.getVisibleSize().height, 568.8889f, 1e-3);
    EXPECT_EQ(view.getVisibleOrigin(), Vec2(0, 0));
    // The centre pixel is the centre of the design.
    const Vec2 centre = view.frameToDesign(Vec2(270, 480));
    // 270 / 1.6875 = 160. The vertical centre is half the extended height, about 284.4, and not
    // half of the requested 480.
    EXPECT_NEAR(centre.x, 160, 1e-3);
    EXPECT_NEAR(centre.y, 568.8889f / 2, 1e-3);
}

TEST(FrameClock, FixedModeHandsOutTheStepEveryTick) {
    FrameClock clock(FrameClock::Mode::Fixed, 1.f / 30.f);
    // The step does not depend on the real time between calls, which is next to nothing in this
    // loop.
    for (int i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(clock.tick(), 1.f / 30.f);
    clock.waitForNextFrame(10.f);  // returns at once: a fixed clock never sleeps
}

}  // namespace
