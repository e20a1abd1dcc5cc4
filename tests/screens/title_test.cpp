/*
 * Tests the title screen, from its layout on two screen shapes to what each button sets off. The
 * title is itself the scene that runs, and its buttons are reached through a menu tag and an item
 * tag. A press may open a child layer, call a host service, log an event or change saved settings,
 * and the tests read those traces afterwards. The title also acts as the delegate of the stage
 * select it opens, so some tests call its delegate methods directly.
 */
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "bridge/HostSettings.h"
#include "engine/ui/Menu.h"
#include "screens/PauseLayer.h"
#include "screens/StageSelectLayer.h"
#include "screens/TitleLayer.h"
#include "storage/PrivateUserDefault.h"

namespace {

using morvek::TitleLayer;
using screens_test::NOW;
using screens_test::ScreensTest;

class TitleTest : public ScreensTest {
protected:
    // scene() returns the layer as a scene of its own, so it goes to run() without a wrapping
    // scene.
    TitleLayer* runTitle() {
        TitleLayer* title = TitleLayer::scene();
        EXPECT_NE(title, nullptr);
        run(title);
        return title;
    }
    // Returns a plain node, so callers cast it to the kind of item they need; a missing menu and a
    // missing item both give null.
    static engine::Node* item(TitleLayer* title, int menuTag, int itemTag) {
        engine::Node* menu = title->getChildByTag(menuTag);
        return menu ? menu->getChildByTag(itemTag) : nullptr;
    }
    // Activates the item without a touch, so these tests do not depend on where the button is
    // drawn.
    static void press(TitleLayer* title, int menuTag, int itemTag) {
        auto* button = dynamic_cast<engine::MenuItem*>(item(title, menuTag, itemTag));
        ASSERT_NE(button, nullptr);
        button->activate();
    }
};

// The values that change with the screen shape. The other positions are fractions of the window
// size and use the same formula in both cases.
struct LayoutCase {
    const char* name;
    engine::Size frame;
    float buttonScale;
    float artScale;
    float iconTopMargin;
};

TEST_F(TitleTest, LayoutFollowsTheScreenShape) {
    const LayoutCase cases[] = {
        {"2:3 phone", screens_test::PHONE_FRAME, 1.f, 0.85f, 60.f},
        {"squarer tablet", screens_test::TABLET_FRAME, 0.9f, 0.8f, 30.f},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        setUpFrame(c.frame);
        TitleLayer* title = runTitle();
        const engine::Size win = director()->getWinSize();
        ASSERT_TRUE(title->isPortrait());

        engine::Node* main = title->getChildByTag(TitleLayer::TAG_MAIN_MENU);
        engine::Node* apps = title->getChildByTag(TitleLayer::TAG_APPS_MENU);
        engine::Node* icons = title->getChildByTag(TitleLayer::TAG_ICON_MENU);
        ASSERT_TRUE(main && apps && icons);
        EXPECT_FLOAT_EQ(main->getPositionX(), win.width * 0.5f);
        EXPECT_FLOAT_EQ(main->getPositionY(), win.height * 0.3f);
        EXPECT_FLOAT_EQ(apps->getPositionY(), win.height * 0.17f);
        for (int tag : {TitleLayer::TAG_START, TitleLayer::TAG_RANKING})
            EXPECT_FLOAT_EQ(main->getChildByTag(tag)->getScale(), c.buttonScale);
        for (int tag : {TitleLayer::TAG_MORE_APPS, TitleLayer::TAG_MAKER_APPS})
            EXPECT_FLOAT_EQ(apps->getChildByTag(tag)->getScale(), c.buttonScale);

        // The icon row starts 10 points from the left and hangs below the top.
        engine::Node* sound = icons->getChildByTag(TitleLayer::TAG_SOUND);
        engine::Node* share = icons->getChildByTag(TitleLayer::TAG_SHARE);
        ASSERT_TRUE(sound && share);
        const float shareWidth = share->getBoundingBox().size.width;
        // Three icons with two gaps of 10 make a row of 3 * (w + 10) - 10 points, and the menu is
        // placed by its centre: half the row plus the margin of 10. With 60-point icons the row is
        // 200 wide and the centre lies at 110.
        EXPECT_FLOAT_EQ(icons->getPositionX(), ((shareWidth + 10.f) * 3.f - 10.f) * 0.5f + 10.f);
        EXPECT_FLOAT_EQ(icons->getPositionY(),
                        win.height - sound->getBoundingBox().size.height * 0.5f - c.iconTopMargin);
        // Measures the left edge in world coordinates, which checks the margin without relying on
        // the formula above.
        EXPECT_NEAR(icons->convertToWorldSpace(sound->getBoundingBox().origin).x, 10.f, 0.01f);

        engine::Node* logo = title->getChildByTag(TitleLayer::TAG_LOGO);
        ASSERT_NE(logo, nullptr);
        EXPECT_FLOAT_EQ(logo->getScale(), c.artScale);
        // The smaller the artwork is scaled, the further the logo moves down, and at full scale
        // the shift is zero. For a 1000-point background the factor 0.85 gives about 11.9 points
        // and 0.8 gives about 15.8.
        const float shift = title->getChildByTag(TitleLayer::TAG_BACK_1)->getBoundingBox().size.height *
                            0.079225354f * (1.f - c.artScale);
        EXPECT_FLOAT_EQ(logo->getPositionY(), win.height * 0.765f - shift);
    }
}

TEST_F(TitleTest, EnteringReportsTheTitleAndPlaysItsMusic) {
    runTitle();
    EXPECT_EQ(intArgs("onSceneEnter"), std::vector<int64_t>{1});
    EXPECT_TRUE(morvek::SoundManager::getInstance()->isBackgroundMusicPlaying());
}

TEST_F(TitleTest, NewBadgeShowsUntilTheMakersAppsAreVisitedThenStaysAwayTenDays) {
    // First start: no visit saved.
    TitleLayer* title = runTitle();
    engine::Node* badge = title->getChildByTag(TitleLayer::TAG_NEW_BADGE);
    ASSERT_NE(badge, nullptr);
    // Over the button's top-right corner.
    engine::Node* apps = title->getChildByTag(TitleLayer::TAG_APPS_MENU);
    const engine::Rect button = apps->getChildByTag(TitleLayer::TAG_MAKER_APPS)->getBoundingBox();
    // The button's box is in the menu's coordinates, so the menu's own position is added before
    // comparing it with the badge, a child of the title.
    EXPECT_FLOAT_EQ(badge->getPositionY(), apps->getPositionY() + button.getMaxY());
    EXPECT_LT(badge->getPositionX(), apps->getPositionX() + button.getMaxX());

    // This one press removes the badge at once, opens the web page and saves the time of the
    // visit, which the cases below build on.
    press(title, TitleLayer::TAG_APPS_MENU, TitleLayer::TAG_MAKER_APPS);
    EXPECT_EQ(title->getChildByTag(TitleLayer::TAG_NEW_BADGE), nullptr);
    EXPECT_EQ(textArgs("launchWebView"), std::vector<std::string>{"morvek_appinfo"});
    EXPECT_EQ(morvek::PrivateUserDefault::getLastViewDateMoreApps(), NOW);
    EXPECT_EQ(events().back(), "T_MORVEK_APPS");

    struct Visit {
        int64_t later;
        bool badge;
    };
    // Ten days are 10 * 86400 = 864000 seconds. One second less still hides the badge, and exactly
    // ten days bring it back.
    for (const Visit& v : {Visit{0, false}, Visit{863999, false}, Visit{864000, true}}) {
        SCOPED_TRACE(v.later);
        // The saved visit has to outlast the new frame. If it were lost, the first two cases would
        // look like a first start and show the badge.
        setUpFrame(screens_test::PHONE_FRAME);
        // Moves the test's clock on before the title is built, since the badge is decided when the
        // screen is created.
        now_ = NOW + v.later;
        TitleLayer* again = runTitle();
        EXPECT_EQ(again->getChildByTag(TitleLayer::TAG_NEW_BADGE) != nullptr, v.badge);
    }
}

TEST_F(TitleTest, SoundSwitchStartsOffWhenEitherSwitchIsOffAndTurnsBothOn) {
    // Starts from a mixed state, music off and effects on, because the one button stands for both
    // switches.
    morvek::SoundManager::getInstance()->setBackgroundMusicEnable(false);
    morvek::SoundManager::getInstance()->setSoundEnable(true);
    TitleLayer* title = runTitle();
    auto* toggle = dynamic_cast<engine::MenuItemToggle*>(item(title, TitleLayer::TAG_ICON_MENU, TitleLayer::TAG_SOUND));
    ASSERT_NE(toggle, nullptr);
    // Index 1 is the off picture. One switch being off is enough to show it.
    EXPECT_EQ(toggle->getSelectedIndex(), 1u);
    morvek::SoundManager* sound = morvek::SoundManager::getInstance();
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());

    // From the mixed state a press turns both switches on. Flipping each one separately would have
    // turned the effects off.
    toggle->activate();
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    EXPECT_FALSE(sound->isMusicOff());
    EXPECT_FALSE(sound->isSoundOff());
    EXPECT_TRUE(sound->isBackgroundMusicPlaying());
    EXPECT_EQ(events().back(), "T_SOUND_ON");

    // From here both switches are on, so the second press turns both off and stops the music.
    toggle->activate();
    EXPECT_TRUE(sound->isMusicOff());
    EXPECT_TRUE(sound->isSoundOff());
    EXPECT_FALSE(sound->isBackgroundMusicPlaying());
    EXPECT_EQ(events().back(), "T_SOUND_OFF");
    // Button sounds are silent from now on.
    EXPECT_EQ(sound->playSound("SE_Button.mp3", false, 1.f, 0.f, 1.f), 0);
}

TEST_F(TitleTest, StartOpensTheStageSelectAndAStageOpensTheLoadingScreen) {
    TitleLayer* title = runTitle();
    press(title, TitleLayer::TAG_MAIN_MENU, TitleLayer::TAG_START);
    auto* select = dynamic_cast<morvek::StageSelectLayer*>(title->getChildByTag(TitleLayer::TAG_STAGE_SELECT));
    ASSERT_NE(select, nullptr);
    // The tag is used as the drawing order too, so a changed tag value would also move the panel
    // in front of or behind its neighbours.
    EXPECT_EQ(select->getLocalZOrder(), TitleLayer::TAG_STAGE_SELECT);
    // The panel reports back to the title, which is how a chosen stage reaches selectStage().
    EXPECT_EQ(select->getDelegate(), title);
    EXPECT_EQ(intArgs("onSceneEnter").back(), 5);

    // Cleared first, so that finding it set at the end proves that choosing a stage sets it.
    morvek::PrivateUserDefault::setOpeningFlg(false);
    title->selectStage(select, 2);
    EXPECT_EQ(events().back(), "T_GAME_START");
    auto* loading = dynamic_cast<morvek::PauseLayer*>(title->getChildByTag(TitleLayer::TAG_LOADING));
    ASSERT_NE(loading, nullptr);
    // The loading screen is created with a completion callable and so has no delegate.
    EXPECT_TRUE(loading->hasCompletion());
    EXPECT_EQ(loading->getDelegate(), nullptr);
    EXPECT_EQ(intArgs("onSceneEnter").back(), 4);
    // The title music must have stopped by the time the loading screen is up.
    EXPECT_FALSE(morvek::SoundManager::getInstance()->isBackgroundMusicPlaying());
    EXPECT_TRUE(morvek::PrivateUserDefault::getOpeningFlg());
}

TEST_F(TitleTest, ClosingTheStageSelectReportsTheTitleAgain) {
    TitleLayer* title = runTitle();
    press(title, TitleLayer::TAG_MAIN_MENU, TitleLayer::TAG_START);
    host().clearCalls();
    // The title does not need the closing layer to make its report, so null will do here.
    title->close(nullptr);
    EXPECT_EQ(intArgs("onSceneEnter"), std::vector<int64_t>{1});
}

TEST_F(TitleTest, OtherButtonsCallTheirHostServices) {
    TitleLayer* title = runTitle();
    // Drops the calls made on entering, so the counts below belong to the presses.
    host().clearCalls();
    press(title, TitleLayer::TAG_MAIN_MENU, TitleLayer::TAG_RANKING);
    EXPECT_EQ(intArgs("rankingShowLeaderBoard"), std::vector<int64_t>{1});
    EXPECT_EQ(countCalls("showInterstitialAdEveryTime"), 1u);
    press(title, TitleLayer::TAG_APPS_MENU, TitleLayer::TAG_MORE_APPS);
    EXPECT_EQ(countCalls("showWallAd"), 1u);
    press(title, TitleLayer::TAG_ICON_MENU, TitleLayer::TAG_SHARE);
    // The message is put together in a fixed order: the text, a line of hashtags, then the store
    // link on the last line.
    const std::string expected = std::string("スターの力で敵をなぎ倒しながら進め！！\nゴールできたらすごいぞ！") +
                                 "\n#ほしのぼうけん #モルヴェク #Morvek\n" + morvek::storeLink();
    EXPECT_EQ(textArgs("launchTwitterWithMessage"), std::vector<std::string>{expected});
    press(title, TitleLayer::TAG_ICON_MENU, TitleLayer::TAG_HELP);
    EXPECT_NE(title->getChildByTag(TitleLayer::TAG_HELP_LAYER), nullptr);
    EXPECT_EQ(intArgs("onSceneEnter").back(), 3);
    // One event for each of the four presses, in the order they were made.
    EXPECT_EQ(events(), (std::vector<std::string>{"T_WORLD_RANKING", "T_RECOMMEND_BUTTON", "T_TWITTER", "T_HELP"}));
}

TEST_F(TitleTest, DestroyingTheTitleUnloadsItsSheet) {
    TitleLayer* title = runTitle();
    (void)title;
    ASSERT_NE(engine::SpriteFrameCache::instance().getSpriteFrameByName("title_title.png"), nullptr);
    // The local pointer does not keep the title alive, so it must not be used after this. The
    // frames stepped next let the swap go through and the old scene be released before the cache
    // is looked at.
    director()->replaceScene(engine::Scene::create());
    step(2);
    EXPECT_EQ(engine::SpriteFrameCache::instance().getSpriteFrameByName("title_title.png"), nullptr);
}

}  // namespace
