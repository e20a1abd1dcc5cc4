/*
 * Checks the result screen on the real engine: its layout, score texts, record badge, share text
 * and picture, and the ways out to other screens. Tests that need only what construction produces
 * build the layer with createWithResult; those that need arrival effects, timed actions or scene
 * changes run it in a scene through runResult. Scores are hundredths of a percent, so 789 means
 * 7.89 %. Stored scores and the frame or platform setting must be in place before the layer is
 * created. Host effects are read back from the desktop host's call record, which outlives a screen
 * and is cleared where an exact list is expected.
 */
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "bridge/HostSettings.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Transition.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "screens/ClearLayer.h"
#include "screens/PauseLayer.h"
#include "screens/StageSelectLayer.h"
#include "screens/TitleLayer.h"
#include "storage/PrivateUserDefault.h"

namespace {

using morvek::ClearLayer;
using morvek::PrivateUserDefault;
using screens_test::ScreensTest;

class ClearTest : public ScreensTest {
protected:
    // Fetches the layer by its tag in the scene, then runs the scene, so one frame has already
    // passed when it returns. The pointer is borrowed from the scene and is good only while that
    // scene lives. A missing scene or a child of another type gives null.
    ClearLayer* runResult(int stage, int64_t score, bool cleared) {
        engine::Scene* scene = ClearLayer::sceneWithResult(stage, score, cleared);
        EXPECT_NE(scene, nullptr);
        if (!scene) return nullptr;
        auto* layer = dynamic_cast<ClearLayer*>(scene->getChildByTag(1));
        run(scene);
        return layer;
    }
    // Items are found by child order in the row's menu: 0 is the title button, 1 retry, 2 share. A
    // missing menu gives null, while at() rejects an index past the end.
    static engine::MenuItem* rowButton(ClearLayer* layer, std::size_t index) {
        engine::Node* menu = layer->getChildByTag(ClearLayer::TAG_BUTTON_MENU);
        return menu ? dynamic_cast<engine::MenuItem*>(menu->getChildren().at(index)) : nullptr;
    }
};

// Platform matters only on the tall frame, where Android's row sits 27 points lower (243 against
// 270). On the tablet both platforms share 135 and the buttons shrink to 0.9.
TEST_F(ClearTest, ButtonRowHeightDependsOnPlatformAndScreenShape) {
    struct Case {
        const char* name;
        engine::Size frame;
        int platform;
        float rowY;
        float buttonScale;
    };
    const Case cases[] = {
        {"desktop phone", screens_test::PHONE_FRAME, ClearLayer::PLATFORM_LINUX, 270.f, 1.f},
        {"android phone", screens_test::PHONE_FRAME, ClearLayer::PLATFORM_ANDROID, 243.f, 1.f},
        {"desktop tablet", screens_test::TABLET_FRAME, ClearLayer::PLATFORM_LINUX, 135.f, 0.9f},
        {"android tablet", screens_test::TABLET_FRAME, ClearLayer::PLATFORM_ANDROID, 135.f, 0.9f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The engine is rebuilt first because the design size follows from the frame. The platform
        // setting is static and outlives a layer, so it is set anew for each case before the layer
        // is built.
        setUpFrame(c.frame);
        ClearLayer::setTargetPlatformSetting(c.platform);
        ClearLayer* layer = ClearLayer::createWithResult(1, 4000, false);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(layer->getTargetPlatform(), c.platform);
        EXPECT_FLOAT_EQ(layer->getButtonScale(), c.buttonScale);
        engine::Node* menu = layer->getChildByTag(ClearLayer::TAG_BUTTON_MENU);
        ASSERT_NE(menu, nullptr);
        EXPECT_FLOAT_EQ(menu->getPositionY(), c.rowY);
        EXPECT_FLOAT_EQ(menu->getPositionX(), director()->getWinSize().width * 0.5f);
        // Buttons stand on the row line; retry and share keep the starting scale.
        for (std::size_t i = 0; i < 3; ++i) EXPECT_FLOAT_EQ(rowButton(layer, i)->getBoundingBox().getMinY(), 0.f);
        EXPECT_FLOAT_EQ(rowButton(layer, 1)->getScale(), c.buttonScale);

        // The panel sits above the row, the stage-select button between them, above the title button.
        const engine::Rect panel = layer->getChildByTag(ClearLayer::TAG_DETAIL)->getBoundingBox();
        const engine::Rect retry = rowButton(layer, 1)->getBoundingBox();
        // The retry box is in the menu's space and starts at 0, so adding the row height gives its
        // top edge in the layer's space. The box already includes the button scale; 0.01 absorbs
        // float rounding.
        EXPECT_GE(panel.getMinY(), c.rowY + retry.size.height + 10.f - 0.01f);
        engine::Node* selectMenu = layer->getChildByTag(ClearLayer::TAG_SELECT_MENU);
        ASSERT_NE(selectMenu, nullptr);
        EXPECT_GT(selectMenu->getPositionY(), c.rowY);
        EXPECT_LT(selectMenu->getPositionY(), panel.getMinY());
        // The logo rests 5 points above the panel.
        engine::Node* logo = layer->getChildByTag(ClearLayer::TAG_LOGO);
        EXPECT_FLOAT_EQ(logo->getBoundingBox().getMinY(), panel.getMaxY() + 5.f);
    }
}

// Percentages are cut, not rounded: 789 shows 7 rather than 8, and 5432 shows 54.
TEST_F(ClearTest, ScoreAndBestShowWholePercentages) {
    PrivateUserDefault::setNormalStageBestScore(2, 1, 5432);
    ClearLayer* layer = ClearLayer::createWithResult(2, 789, false);
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->getScoreTitleLabel()->getString(), "SCORE");
    EXPECT_EQ(layer->getScoreLabel()->getString(), "7");
    EXPECT_EQ(layer->getScorePtLabel()->getString(), "%");
    EXPECT_EQ(layer->getBestTitleLabel()->getString(), "BEST");
    EXPECT_EQ(layer->getBestLabel()->getString(), "54");
    // The score block starts 10 points in; the best block ends 5 points before the right edge.
    engine::Node* score = layer->getChildByTag(ClearLayer::TAG_SCORE_BLOCK);
    engine::Node* best = layer->getChildByTag(ClearLayer::TAG_BEST_BLOCK);
    EXPECT_FLOAT_EQ(score->getPositionX(), 10.f);
    EXPECT_FLOAT_EQ(best->getPositionX() + best->getContentSize().width, director()->getWinSize().width - 5.f);
    EXPECT_EQ(layer->getScoreLabel()->getParent(), score);
    EXPECT_FALSE(layer->getChildByTag(ClearLayer::TAG_NEW_RECORD)->isVisible());
}

// Comparisons use whole percentages. Particles and the review request need the score to reach the
// stored best; the badge also needs it to beat the second rank. So 4099 over 4000 celebrates
// without a badge, since both are 40 %.
TEST_F(ClearTest, NewRecordBadgeParticlesAndReviewRequest) {
    struct Case {
        const char* name;
        // The run's own score is already in the ranking: after a best run rank1 is that run and
        // rank2 the previous best. In the "below the best" case rank1 is an older run, so
        // comparing the two ranks alone would wrongly show a badge.
        long long rank1, rank2;  // stored after the run
        int64_t score;
        bool badge, celebrate;
    };
    const Case cases[] = {
        {"first run of 40 %", 4000, 0, 4000, true, true},
        {"equal to the best", 4000, 4000, 4000, false, true},
        {"nothing on a stage below 1 %", 50, 0, 0, false, true},
        {"below the best", 6000, 4000, 4000, false, false},
        {"same whole percent above the old best", 4099, 4000, 4099, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Gives each case a new engine and an empty call record. The save store stays open, so
        // both ranks are overwritten every time.
        setUpFrame(screens_test::PHONE_FRAME);
        PrivateUserDefault::setNormalStageBestScore(1, 1, c.rank1);
        PrivateUserDefault::setNormalStageBestScore(1, 2, c.rank2);
        ClearLayer* layer = runResult(1, c.score, false);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(intArgs("onSceneEnter"), std::vector<int64_t>{2});
        EXPECT_EQ(layer->getChildByTag(ClearLayer::TAG_NEW_RECORD)->isVisible(), c.badge);
        EXPECT_EQ(layer->getChildByTag(ClearLayer::TAG_PARTICLES) != nullptr, c.celebrate);
        // With the frame already run, this is about 0.92 s after arrival and the next check about
        // 1.12 s, which brackets the request. The last two seconds show that it is not repeated.
        stepSeconds(0.9f);
        EXPECT_EQ(countCalls("showReviewPopup"), 0u);
        stepSeconds(0.2f);
        EXPECT_EQ(countCalls("showReviewPopup"), c.celebrate ? 1u : 0u);
        stepSeconds(2.f);
        EXPECT_EQ(countCalls("showReviewPopup"), c.celebrate ? 1u : 0u);
    }
}

// Stage numbers outside 1 to 3 are clamped: 0 reads as one star and 4 as three.
TEST_F(ClearTest, ShareTextNamesTheLevelAndTheWholePercentage) {
    const std::string tail = "】ステージを【7%】進んだ！\nスターの力で敵をなぎ倒しながら進め！\nゴールできたらすごいぞ！"
                             "\n#ほしのぼうけん #モルヴェク #Morvek\n" +
                             morvek::storeLink();
    struct Case {
        int stage;
        const char* level;
    };
    for (const Case& c : {Case{0, "LEVEL☆"}, Case{1, "LEVEL☆"}, Case{2, "LEVEL☆☆"}, Case{3, "LEVEL☆☆☆"},
                          Case{4, "LEVEL☆☆☆"}}) {
        SCOPED_TRACE(c.stage);
        EXPECT_EQ(ClearLayer::shareText(c.stage, 789), std::string("【") + c.level + tail);
    }
    EXPECT_NE(morvek::storeLink().find("utm_campaign=Share"), std::string::npos);
}

TEST_F(ClearTest, SharePictureIsASquareCutOrTallerAfterAClear) {
    for (bool cleared : {false, true}) {
        SCOPED_TRACE(cleared);
        ClearLayer* layer = ClearLayer::createWithResult(1, 4000, cleared);
        ASSERT_NE(layer, nullptr);
        const std::string& path = layer->getFilePath();
        ASSERT_EQ(path, engine::FileUtils::instance().getWritablePath() + "tweet_img.png");
        engine::RefPtr<engine::Texture2D> picture(engine::Texture2D::createWithFile(path));
        ASSERT_TRUE(picture);
        // Design width times the content scale of 2: 320 points give 640 pixels, so the picture is
        // 640 by 640, or 640 by 740 after a clear.
        const float width = director()->getWinSize().width * 2.f;
        EXPECT_EQ(picture->getPixelsWide(), static_cast<int>(width));
        EXPECT_EQ(picture->getPixelsHigh(), static_cast<int>(cleared ? width + 100.f : width));
    }
}

TEST_F(ClearTest, ShareButtonPostsThePictureAndBecomesItsThumbnail) {
    ClearLayer* layer = runResult(3, 1234, true);
    ASSERT_NE(layer, nullptr);
    auto* share = dynamic_cast<engine::MenuItemSprite*>(rowButton(layer, 2));
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->getTag(), ClearLayer::TAG_SHARE);
    // Arrival counted the play once.
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 1);
    EXPECT_EQ(intArgs("reportFlurryWithGameCount"), std::vector<int64_t>{1});
    EXPECT_EQ(intArgs("showInterstitialAdWithCount"), std::vector<int64_t>{1});
    EXPECT_TRUE(morvek::SoundManager::getInstance()->isBackgroundMusicPlaying());

    // By now the share button's image has been replaced by the thumbnail. Its content size stays
    // unscaled at 320 points, so at 0.15 it appears 48 points wide.
    stepSeconds(0.8f);
    auto* normal = dynamic_cast<engine::Sprite*>(share->getNormalImage());
    ASSERT_NE(normal, nullptr);
    EXPECT_NEAR(normal->getScale(), 0.15f, 1e-4f);
    EXPECT_EQ(normal->getChildrenCount(), 4u);  // the frame's segments
    EXPECT_FLOAT_EQ(normal->getContentSize().width, director()->getWinSize().width);

    share->activate();
    EXPECT_EQ(textArgs("launchTwitterWithImage", 1), std::vector<std::string>{layer->getFilePath()});
    EXPECT_EQ(textArgs("launchTwitterWithImage", 0), std::vector<std::string>{ClearLayer::shareText(3, 1234)});
    EXPECT_EQ(events().back(), "E_TWITTER");
}

TEST_F(ClearTest, WithoutAPictureSharingPostsTheTextAlone) {
    ClearLayer* layer = runResult(1, 500, false);
    // An empty path selects the text-only post.
    layer->setFilePath("");
    rowButton(layer, 2)->activate();
    EXPECT_EQ(textArgs("launchTwitterWithMessage"), std::vector<std::string>{ClearLayer::shareText(1, 500)});
}

TEST_F(ClearTest, StageSelectOpensOverTheResultAndClosingItGoesToTheTitle) {
    ClearLayer* layer = runResult(1, 500, false);
    engine::Node* selectMenu = layer->getChildByTag(ClearLayer::TAG_SELECT_MENU);
    ASSERT_NE(selectMenu, nullptr);
    dynamic_cast<engine::MenuItem*>(selectMenu->getChildren().front())->activate();
    auto* select = dynamic_cast<morvek::StageSelectLayer*>(layer->getChildByTag(ClearLayer::TAG_STAGE_SELECT));
    ASSERT_NE(select, nullptr);
    EXPECT_EQ(select->getDelegate(), layer);

    host().clearCalls();
    // Called directly on the result layer, which is the selector's delegate, in place of a tap on
    // the selector's own close button.
    layer->close(select);
    EXPECT_EQ(events(), std::vector<std::string>{"E_TITLE_BUTTON"});
    EXPECT_EQ(countCalls("showInterstitialAdEveryTime"), 1u);
    // The scene change takes effect in the main loop, so a frame must pass first. The running
    // scene is then the fade itself, and the title is reached through its incoming scene.
    step();
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_FLOAT_EQ(fade->getDuration(), 0.8f);
    EXPECT_NE(dynamic_cast<morvek::TitleLayer*>(fade->getInScene()), nullptr);
}

TEST_F(ClearTest, ChoosingAStageFromTheResultOpensTheLoadingScreen) {
    ClearLayer* layer = runResult(1, 500, false);
    // Drops the calls made on arrival, including the result screen's own onSceneEnter of 2, so the
    // lists below hold only what the choice caused.
    host().clearCalls();
    layer->selectStage(nullptr, 3);
    EXPECT_EQ(events(), std::vector<std::string>{"T_GAME_START"});
    EXPECT_EQ(intArgs("onSceneEnter"), std::vector<int64_t>{4});
    auto* loading = dynamic_cast<morvek::PauseLayer*>(layer->getChildByTag(ClearLayer::TAG_LOADING));
    ASSERT_NE(loading, nullptr);
    // The tag doubles as the drawing order.
    EXPECT_EQ(loading->getLocalZOrder(), ClearLayer::TAG_LOADING);
    EXPECT_TRUE(PrivateUserDefault::getOpeningFlg());
}

TEST_F(ClearTest, TitleButtonDisablesItselfAndFadesToTheTitle) {
    ClearLayer* layer = runResult(1, 500, false);
    engine::MenuItem* title = rowButton(layer, 0);
    title->activate();
    // Checked before any frame passes: the button is disabled and the music stopped within the
    // activation itself, so a second tap during the fade finds a disabled button.
    EXPECT_FALSE(title->isEnabled());
    EXPECT_FALSE(morvek::SoundManager::getInstance()->isBackgroundMusicPlaying());
    step();
    auto* fade = dynamic_cast<engine::TransitionFade*>(director()->getRunningScene());
    ASSERT_NE(fade, nullptr);
    EXPECT_NE(dynamic_cast<morvek::TitleLayer*>(fade->getInScene()), nullptr);
}

}  // namespace
