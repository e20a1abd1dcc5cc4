/*
 * Checks the desktop side of the game: splitting a list of resource roots, launching into the
 * title or straight into a stage, pressing the pause button from code and filling the report. The
 * hook tests build their hooks from options, call launch and then look at the director's running
 * scene. Those that start a stage step once before they look.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "desktop/GameHooks.h"
#include "desktop/Runner.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "game/GameScene.h"
#include "screens/TitleLayer.h"
#include "tests/game/FlowFixture.h"

namespace {

using flowtest::FlowTest;
using morvek::GameScene;

TEST(FlowResourceRoots, SplitAtColonsSkippingEmptyPartsAndMadeAbsolute) {
    const std::string cwd = std::filesystem::current_path().string();
    struct Case {
        std::string list;
        std::vector<std::string> roots;
    };
    // Besides dropping empty parts, the split tidies dot segments, so "/y/./z" becomes "/y/z". A
    // relative root is joined to the working directory, and an empty list gives no roots.
    const Case cases[] = {
        {"/a/b:/c", {"/a/b", "/c"}},
        {":/x::/y/./z:", {"/x", "/y/z"}},
        {"assets", {cwd + "/assets"}},
        {"", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(desktop::splitResourceRoots(c.list), c.roots) << c.list;
}

class HooksTest : public FlowTest {
protected:
    // The fixture's constructor runs before SetUp, so the flag is already false by then.
    HooksTest() { configure_ = false; }
    desktop::GameHooks hooksFor(int stage) {
        desktop::Options options;
        options.stage = stage;
        return desktop::makeGameHooks(options);
    }
};

TEST_F(HooksTest, StageOptionRunsThatStageWithoutTheTitle) {
    desktop::GameHooks hooks = hooksFor(flowtest::STAGE_WITHOUT_MAPS);
    hooks.launch();
    step();
    auto* scene = dynamic_cast<GameScene*>(director()->getRunningScene());
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->getStageNumber(), flowtest::STAGE_WITHOUT_MAPS);
    EXPECT_EQ(scene->getGameMode(), morvek::Normal);
    const std::vector<std::string> calls = hostCallNames();
    // ASSERT, because the next lines index both entries. The window must be sized before the scene
    // is entered; the rfind test looks only at the start of the text, so the size itself is left
    // open.
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].rfind("setWindowSize(", 0), 0u) << calls[0];
    EXPECT_EQ(calls[1], "onSceneEnter(0)");
}

TEST_F(HooksTest, WithoutAStageTheTitleRuns) {
    // No step is needed here: the title is the running scene as soon as launch returns.
    hooksFor(0).launch();
    EXPECT_NE(dynamic_cast<morvek::TitleLayer*>(director()->getRunningScene()), nullptr);
}

TEST_F(HooksTest, EscapePressesThePauseButtonOnlyWhileItIsEnabled) {
    desktop::GameHooks hooks = hooksFor(flowtest::STAGE_WITHOUT_MAPS);
    hooks.launch();
    step();
    auto* scene = dynamic_cast<GameScene*>(director()->getRunningScene());
    ASSERT_NE(scene, nullptr);
    EXPECT_FALSE(desktop::pressPauseButton()) << "disabled on the tap-to-start screen";
    EXPECT_EQ(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
    // The tap leaves the tap-to-start screen, and after six steps the pause button must accept a
    // press.
    tap(centre());
    step(6);
    EXPECT_TRUE(desktop::pressPauseButton());
    EXPECT_NE(scene->getChildByTag(GameScene::TAG_PAUSE_LAYER), nullptr);
    EXPECT_TRUE(director()->isPaused());
    EXPECT_FALSE(desktop::pressPauseButton()) << "the pause screen is up";
}

TEST_F(HooksTest, ReportHoldsTheLastScoreAndTheNormalBestScores) {
    desktop::GameHooks hooks = hooksFor(flowtest::STAGE_WITHOUT_MAPS);
    hooks.launch();
    step();
    int progress = 4321;
    // The event carries a pointer to the score, and the report below must hold the value it
    // pointed to.
    director()->getEventDispatcher()->dispatchCustomEvent("score_update", &progress);
    GameScene::setBestPoint(morvek::Normal, 1, 1, 9000);
    GameScene::setBestPoint(morvek::Normal, 1, 3, 10);
    GameScene::setBestPoint(morvek::Normal, 3, 2, 777);
    GameScene::setBestPoint(morvek::Premium, 2, 1, 5);  // not reported
    nlohmann::json report;
    hooks.fillReport(report);
    EXPECT_EQ(report["score"], 4321);
    // The outer key is the first number given to setBestPoint and the array position is the second
    // one minus one, so (1, 3, 10) lands in the third place of "1". Scores that were not set read
    // as 0.
    EXPECT_EQ(report["best_scores"],
              nlohmann::json::parse(R"({"1": [9000, 0, 10], "2": [0, 0, 0], "3": [0, 777, 0]})"));
}

}  // namespace
