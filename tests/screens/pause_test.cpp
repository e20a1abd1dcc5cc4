/*
 * Tests one layer in its two roles: a pause panel with continue, title and apps buttons, and a
 * loading screen whose gauge fills before its start button is enabled. The second argument of
 * create() picks the role, and the first is either a delegate or a completion callable. Buttons
 * are found by menu tag and item tag, then pressed directly or tapped. The outcome is read from
 * three places: the recording delegate, the host call log, and whether the layer still has a
 * parent.
 */
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "common/VisibleRect.h"
#include "engine/core/Random.h"
#include "engine/ui/Menu.h"
#include "game/PauseDelegate.h"
#include "screens/MeterSprite.h"
#include "screens/PauseLayer.h"

namespace {

using morvek::PauseLayer;
using screens_test::ScreensTest;

// Logs the callbacks by name in the order they arrive. The title callback also samples the button
// and the host log at that moment, because the order of events inside the press can't be recovered
// once it has returned.
struct RecordingPause : morvek::PauseDelegate {
    void restartTouched() override { calls.push_back("restart"); }
    void titleTouched() override {
        calls.push_back("title");
        // With no titleButton set this yields false, the same as a disabled button, so a test must
        // set the pointer before pressing for the result to mean anything.
        titleEnabledAtCall = titleButton && titleButton->isEnabled();
        // The length of the host log at this point separates what was reported before the delegate
        // was told from what came after.
        hostCallsAtTitle = morvek::defaultDesktopHost().calls().size();
    }
    void moreAppsTouched() override { calls.push_back("apps"); }
    void playTouched() override { calls.push_back("play"); }
    std::vector<std::string> calls;
    engine::MenuItem* titleButton = nullptr;
    bool titleEnabledAtCall = true;
    std::size_t hostCallsAtTitle = 0;
};

class PauseTest : public ScreensTest {
protected:
    // Gives null both when the menu is missing and when the tagged child is not a menu item, so
    // callers can check one result.
    static engine::MenuItem* button(PauseLayer* layer, int menuTag, int tag) {
        engine::Node* menu = layer->getChildByTag(menuTag);
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildByTag(tag)) : nullptr;
    }
    static engine::MenuItem* startButton(PauseLayer* layer) {
        return button(layer, PauseLayer::TAG_START_MENU, PauseLayer::TAG_START);
    }
    // A missing gauge gives -1, which lies below any real percentage and so fails the comparison
    // with the previous value.
    static float gauge(PauseLayer* layer) {
        auto* meter = dynamic_cast<morvek::MeterSprite*>(layer->getChildByTag(PauseLayer::TAG_GAUGE));
        return meter ? meter->getPercentage() : -1.f;
    }
};

TEST_F(PauseTest, PauseRoleLaysOutItsButtonsOnTheReferenceLine) {
    // The cast names the delegate overload, since create() also takes a completion callable in the
    // same place.
    PauseLayer* layer = PauseLayer::create(static_cast<morvek::PauseDelegate*>(nullptr), false);
    ASSERT_NE(layer, nullptr);
    runWithLayer(layer);
    const engine::Size win = director()->getWinSize();
    engine::Menu* menu = layer->getMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FLOAT_EQ(menu->getPositionX(), morvek::VisibleRect::center().x);
    EXPECT_FLOAT_EQ(menu->getPositionY(), win.height * 0.3f);
    engine::MenuItem* resume = button(layer, PauseLayer::TAG_PAUSE_MENU, PauseLayer::TAG_CONTINUE);
    engine::MenuItem* title = button(layer, PauseLayer::TAG_PAUSE_MENU, PauseLayer::TAG_TITLE);
    engine::MenuItem* apps = button(layer, PauseLayer::TAG_APPS_MENU, PauseLayer::TAG_MAKER_APPS);
    ASSERT_TRUE(resume && title && apps);
    // The two buttons stand side by side with 15 points between the right edge of continue and the
    // left edge of title.
    EXPECT_NEAR(title->getBoundingBox().getMinX() - resume->getBoundingBox().getMaxX(), 15.f, 0.01f);
    engine::Node* appsMenu = layer->getChildByTag(PauseLayer::TAG_APPS_MENU);
    // The apps menu hangs under the reference line at 30 % of the height by one button height plus
    // 10 points.
    EXPECT_FLOAT_EQ(appsMenu->getPositionY(), win.height * 0.3f - apps->getBoundingBox().size.height - 10.f);
    auto* overlay = dynamic_cast<engine::LayerColor*>(layer->getChildByTag(PauseLayer::TAG_OVERLAY));
    ASSERT_NE(overlay, nullptr);
    EXPECT_EQ(overlay->getOpacity(), 128);
}

TEST_F(PauseTest, WithoutADelegateContinueAndTitleStillCloseAndAppsDoesNothing) {
    struct Case {
        int menu, tag;
        bool closes;
        int64_t sceneCode;  // -1: none reported
    };
    // Without a delegate the layer acts by itself: continue reports 0 and title reports 1, and
    // both close it, while apps leaves it open and reports no scene.
    for (const Case& c : {Case{PauseLayer::TAG_PAUSE_MENU, PauseLayer::TAG_CONTINUE, true, 0},
                          Case{PauseLayer::TAG_PAUSE_MENU, PauseLayer::TAG_TITLE, true, 1},
                          Case{PauseLayer::TAG_APPS_MENU, PauseLayer::TAG_MAKER_APPS, false, -1}}) {
        SCOPED_TRACE(c.tag);
        // A fresh frame is needed in each pass, since a closing button removes the layer from the
        // previous scene.
        setUpFrame(screens_test::PHONE_FRAME);
        PauseLayer* layer = PauseLayer::create(static_cast<morvek::PauseDelegate*>(nullptr), false);
        runWithLayer(layer);
        engine::RefPtr<PauseLayer> keep(layer);
        // Drops whatever opening the layer recorded, so the codes compared below come from the
        // press.
        host().clearCalls();
        button(layer, c.menu, c.tag)->activate();
        EXPECT_EQ(layer->getParent() == nullptr, c.closes);
        EXPECT_EQ(intArgs("onSceneEnter"), c.sceneCode < 0 ? std::vector<int64_t>{} : std::vector<int64_t>{c.sceneCode});
    }
}

TEST_F(PauseTest, TitleDisablesItsButtonBeforeAnythingIsReported) {
    RecordingPause delegate;
    PauseLayer* layer = PauseLayer::create(&delegate, false);
    runWithLayer(layer);
    engine::RefPtr<PauseLayer> keep(layer);
    delegate.titleButton = button(layer, PauseLayer::TAG_PAUSE_MENU, PauseLayer::TAG_TITLE);
    host().clearCalls();
    delegate.titleButton->activate();
    EXPECT_FALSE(delegate.titleEnabledAtCall);
    // One host call had been made when the delegate heard of the title press, so the advertisement
    // counted below was requested after the delegate was told.
    EXPECT_EQ(delegate.hostCallsAtTitle, 1u);  // onSceneEnter(1) only
    EXPECT_EQ(intArgs("onSceneEnter"), std::vector<int64_t>{1});
    EXPECT_EQ(countCalls("showInterstitialAdEveryTime"), 1u);
    EXPECT_EQ(delegate.calls, std::vector<std::string>{"title"});
    EXPECT_EQ(layer->getParent(), nullptr);
}

TEST_F(PauseTest, ContinueTellsTheDelegateAndAppsKeepsTheLayer) {
    RecordingPause delegate;
    PauseLayer* layer = PauseLayer::create(&delegate, false);
    runWithLayer(layer);
    engine::RefPtr<PauseLayer> keep(layer);
    // Apps goes first because it leaves the layer open, whereas continue detaches it.
    button(layer, PauseLayer::TAG_APPS_MENU, PauseLayer::TAG_MAKER_APPS)->activate();
    EXPECT_NE(layer->getParent(), nullptr);
    button(layer, PauseLayer::TAG_PAUSE_MENU, PauseLayer::TAG_CONTINUE)->activate();
    EXPECT_EQ(delegate.calls, (std::vector<std::string>{"apps", "restart"}));
    EXPECT_EQ(layer->getParent(), nullptr);
}

TEST_F(PauseTest, LoadingTimelineFillsTheGaugeThenEnablesStart) {
    // The loading time is drawn at random, so several fixed seeds try different lengths while
    // keeping each run repeatable.
    for (uint64_t seed : {1u, 2u, 3u, 42u, 1234u}) {
        SCOPED_TRACE(seed);
        setUpFrame(screens_test::PHONE_FRAME);
        engine::setRandomSeed(seed);
        int completions = 0;
        PauseLayer* layer = PauseLayer::create([&completions] { ++completions; }, true);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getLoadStartTime(), screens_test::NOW);
        const float length = layer->getLoadTime();
        // The small tolerance admits float rounding at both ends of the 4 to 5 second range.
        EXPECT_GE(length, 4.f - 1e-4f);
        EXPECT_LE(length, 5.f + 1e-4f);
        runWithLayer(layer);
        engine::MenuItem* start = startButton(layer);
        ASSERT_NE(start, nullptr);

        // Until the end the gauge climbs without reaching the top and start cannot be pressed.
        float elapsed = screens_test::FRAME_DT;
        float last = 0.f;
        // Stops a frame and 0.02 s short of the end, so that rounding in the summed frame times
        // cannot carry the loop into the moment when start becomes enabled.
        while (elapsed + screens_test::FRAME_DT < length - 0.02f) {
            step();
            elapsed += screens_test::FRAME_DT;
            const float value = gauge(layer);
            EXPECT_GE(value, last);
            EXPECT_LT(value, 100.f);
            last = value;
            ASSERT_FALSE(start->isEnabled()) << "at " << elapsed << " s";
        }
        const engine::Vec2 at = worldCentre(start);
        // The first tap lands on the disabled button and must not count. The same point is tapped
        // again after loading, which shows that the button's state made the difference and not the
        // position.
        tap(at);
        EXPECT_EQ(completions, 0);
        EXPECT_TRUE(layer->getChildByTag(PauseLayer::TAG_LOADING_TEXT)->isVisible());

        // These frames cross the margin the loop left before the end of the timeline.
        step(4);
        EXPECT_TRUE(start->isEnabled());
        EXPECT_EQ(gauge(layer), 100.f);
        EXPECT_FALSE(layer->getChildByTag(PauseLayer::TAG_LOADING_TEXT)->isVisible());
        tap(at);
        EXPECT_EQ(completions, 1);
        // With a completion callable, start leaves the layer in place. Without one it closes the
        // layer, as the next test shows.
        EXPECT_NE(layer->getParent(), nullptr);
    }
}

TEST_F(PauseTest, LoadingLayoutAndStartWithoutCompletionCloses) {
    PauseLayer* layer = PauseLayer::create(static_cast<morvek::PauseDelegate*>(nullptr), true);
    runWithLayer(layer);
    engine::RefPtr<PauseLayer> keep(layer);
    const engine::Size win = director()->getWinSize();
    engine::MenuItem* start = startButton(layer);
    ASSERT_NE(start, nullptr);
    const engine::Size box = start->getBoundingBox().size;
    engine::Node* menu = layer->getChildByTag(PauseLayer::TAG_START_MENU);
    // The start button is placed from its own size: its centre is 0.55 of its width from the right
    // edge, which leaves a twentieth of the width free there.
    EXPECT_FLOAT_EQ(menu->getPositionX(), win.width - box.width * 0.55f);
    EXPECT_FLOAT_EQ(menu->getPositionY(), win.height * 0.3f - box.height * 1.3f);
    EXPECT_FLOAT_EQ(layer->getChildByTag(PauseLayer::TAG_GAUGE)->getPositionY(), win.height * 0.3f);
    EXPECT_EQ(layer->getChildByTag(PauseLayer::TAG_OVERLAY)->getOpacity(), 208);

    // Calling this directly ends loading at once and spares the test from stepping through the
    // whole timeline.
    layer->prepareDone();
    start->activate();
    EXPECT_EQ(layer->getParent(), nullptr);
}

TEST_F(PauseTest, TheLayerOwnsTheLoadingSheetWhileItLives) {
    engine::SpriteFrameCache& frames = engine::SpriteFrameCache::instance();
    {
        engine::RefPtr<PauseLayer> layer(PauseLayer::create(static_cast<morvek::PauseDelegate*>(nullptr), true));
        // create() leaves a reference in the autorelease pool. Clearing the pool makes the RefPtr
        // the last owner, so the end of the block really destroys the layer and its sheet is
        // unloaded.
        engine::AutoreleasePool::instance().clear();
        EXPECT_NE(frames.getSpriteFrameByName("loading_gage_full.png"), nullptr);
    }
    EXPECT_EQ(frames.getSpriteFrameByName("loading_gage_full.png"), nullptr);
}

}  // namespace
