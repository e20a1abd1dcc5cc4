/*
 * Checks the help panel from opening to removal through the scene codes it reports to the host. A
 * test puts the layer into a running scene, clears the recorded host calls when the opening report
 * is not of interest, then steps simulated time and reads what has been recorded since. Closing
 * starts a fade, and both the report and the removal wait for its end. Paging is tried with a
 * single page, where nothing may move.
 */
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "common/VisibleRect.h"
#include "screens/HelpLayer.h"

namespace {

using morvek::HelpLayer;
using screens_test::ScreensTest;

class HelpTest : public ScreensTest {};

TEST_F(HelpTest, OpeningReportsHelpAndATapClosesAfterThePageFade) {
    HelpLayer* help = HelpLayer::create();
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(intArgs("onSceneEnter"), std::vector<int64_t>{3});
    runWithLayer(help);
    // Closing detaches the layer from its parent, so this reference keeps it alive for the
    // getParent() check afterwards.
    engine::RefPtr<HelpLayer> keep(help);
    host().clearCalls();

    tap(morvek::VisibleRect::center());
    // 0.15 s falls inside the fade and the further 0.1 s passes its end, which pins the removal
    // between 0.15 and 0.25 s.
    stepSeconds(0.15f);
    EXPECT_TRUE(intArgs("onSceneEnter").empty());
    EXPECT_NE(help->getParent(), nullptr);
    stepSeconds(0.1f);
    EXPECT_EQ(intArgs("onSceneEnter"), std::vector<int64_t>{1});
    EXPECT_EQ(help->getParent(), nullptr);
    // The backdrop's longer fade was stopped with the panel: nothing more is reported.
    stepSeconds(0.5f);
    EXPECT_EQ(intArgs("onSceneEnter").size(), 1u);
}

TEST_F(HelpTest, ADefinedBackSceneIsReportedOnClose) {
    HelpLayer* help = HelpLayer::createWithDefinedBackScene(morvek::SCENE_GAME);
    ASSERT_NE(help, nullptr);
    runWithLayer(help);
    host().clearCalls();
    help->closeHelp(nullptr);
    help->closeHelp(nullptr);  // a second tap while fading
    stepSeconds(0.5f);
    // Two close calls give one report, carrying the code chosen at creation instead of the 1 that
    // create() leads to.
    EXPECT_EQ(intArgs("onSceneEnter"), std::vector<int64_t>{0});
}

TEST_F(HelpTest, PagingHasNothingToMoveToWithOnePage) {
    HelpLayer* help = HelpLayer::create();
    runWithLayer(help);
    engine::Node* page = help->getChildByTag(HelpLayer::TAG_PAGE);
    ASSERT_NE(page, nullptr);
    const engine::Vec2 before = page->getPosition();
    EXPECT_EQ(before, morvek::VisibleRect::center());
    help->moveRight(nullptr);
    help->moveLeft(nullptr);
    // -1 and 1 are the indices just outside the single page 0, so both must be refused.
    help->moveHelpTo(-1);
    help->moveHelpTo(1);
    stepSeconds(0.6f);
    EXPECT_EQ(help->getCurrentPage(), 0);
    EXPECT_EQ(page->getPosition(), before);
    EXPECT_EQ(page->getNumberOfRunningActions(), 0u);
}

}  // namespace
