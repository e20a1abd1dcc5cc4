/*
 * Tests the stage select panel: the percentages on its buttons, their layout, and what it tells
 * its delegate. The buttons are looked up by walking the layer's children, since the stage buttons
 * sit one level deeper than the back button. Saved best scores must be written before the panel is
 * created. A stage press leaves the panel open for its opener to cover, while the back button
 * tells the delegate and then removes the panel.
 */
#include <gtest/gtest.h>

#include "ScreensFixture.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "screens/StageSelectLayer.h"
#include "storage/PrivateUserDefault.h"

namespace {

using morvek::StageSelectLayer;
using screens_test::ScreensTest;

// Keeps the stages in the order they were pressed and counts the closes, so a doubled callback
// shows up as an extra entry or a count above one.
struct RecordingDelegate : morvek::StageSelectLayerDelegate {
    void selectStage(StageSelectLayer* layer, int stage) override { stages.push_back(stage); }
    void close(StageSelectLayer* layer) override {
        ++closes;
        // The parent has to be read during the callback, because the layer is detached by the time
        // the press returns.
        parentAtClose = layer->getParent();
    }
    std::vector<int> stages;
    int closes = 0;
    engine::Node* parentAtClose = nullptr;
};

class StageSelectTest : public ScreensTest {
protected:
    // The delegate is a member of the fixture, which the test framework builds anew for each test,
    // so its records start empty.
    StageSelectLayer* open() {
        StageSelectLayer* layer = StageSelectLayer::create(&delegate_);
        EXPECT_NE(layer, nullptr);
        runWithLayer(layer);
        return layer;
    }
    // The stage buttons (tags 1..3) inside the column holder.
    static engine::MenuItemSprite* stageButton(StageSelectLayer* layer, int n) {
        // Goes from a child of the layer to a menu inside it and then to the tagged item. The back
        // button is not found this way, as its menu hangs directly on the layer.
        for (engine::Node* child : layer->getChildren())
            for (engine::Node* menu : child->getChildren())
                if (auto* item = dynamic_cast<engine::MenuItemSprite*>(menu->getChildByTag(n))) return item;
        return nullptr;
    }
    // The back button: the one menu item that is a direct child of a menu of the layer.
    static engine::MenuItem* backButton(StageSelectLayer* layer) {
        for (engine::Node* child : layer->getChildren()) {
            // Skips the column holder, so the stage buttons below it are not mistaken for the back
            // button.
            if (!dynamic_cast<engine::Menu*>(child)) continue;
            for (engine::Node* item : child->getChildren()) {
                if (auto* button = dynamic_cast<engine::MenuItem*>(item)) return button;
            }
        }
        return nullptr;
    }
    RecordingDelegate delegate_;
};

TEST_F(StageSelectTest, EachPictureOfAStageButtonShowsTheBestAsAWholePercentage) {
    struct Case {
        int stage;
        long long best;  // hundredths of a percent; -1: nothing saved
        const char* shown;
    };
    // The fraction is cut off and not rounded: 999 is 9.99 % and shows as 9%, while 10000 shows as
    // 100%. Stage 1 has nothing saved and shows 0%.
    const Case cases[] = {{1, -1, "0%"}, {2, 999, "9%"}, {3, 10000, "100%"}};
    for (const Case& c : cases)
        if (c.best >= 0) morvek::PrivateUserDefault::setNormalStageBestScore(c.stage, 1, c.best);
    StageSelectLayer* layer = open();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stage);
        engine::MenuItemSprite* button = stageButton(layer, c.stage);
        ASSERT_NE(button, nullptr);
        // A button swaps whole pictures when its state changes, so each of the three needs its own
        // label or the percentage would vanish while it is pressed.
        for (engine::Node* image : {button->getNormalImage(), button->getSelectedImage(), button->getDisabledImage()}) {
            ASSERT_NE(image, nullptr);
            ASSERT_EQ(image->getChildrenCount(), 1u);
            auto* label = dynamic_cast<engine::Label*>(image->getChildren().front());
            ASSERT_NE(label, nullptr);
            EXPECT_EQ(label->getString(), c.shown);
        }
        EXPECT_EQ(button->getSelectedImage()->getColor(), engine::Color3B::GRAY);
    }
}

TEST_F(StageSelectTest, ButtonsFormAColumnTenPointsApartBelowTheHeading) {
    StageSelectLayer* layer = open();
    float previousBottom = 0.f;
    for (int n = 1; n <= 3; ++n) {
        engine::MenuItemSprite* button = stageButton(layer, n);
        ASSERT_NE(button, nullptr);
        const engine::Rect box = button->getBoundingBox();
        if (n == 1) {
            // Heights grow upwards and the column runs downwards from its origin. The first button
            // starts 5 points below it, half of the gap between buttons.
            EXPECT_FLOAT_EQ(box.getMaxY(), -5.f);
        } else {
            // The gap is measured from the bottom of the button above to the top of this one.
            EXPECT_NEAR(previousBottom - box.getMaxY(), 10.f, 0.01f);
        }
        previousBottom = box.getMinY();
    }
}

TEST_F(StageSelectTest, StageButtonsReportTheirStageAndEnteringReportsTheScene) {
    StageSelectLayer* layer = open();
    EXPECT_EQ(intArgs("onSceneEnter"), std::vector<int64_t>{5});
    // Pressed in the order 3, 1 so that the record follows the presses and cannot match the column
    // order by accident.
    for (int n : {3, 1}) stageButton(layer, n)->activate();
    EXPECT_EQ(delegate_.stages, (std::vector<int>{3, 1}));
    EXPECT_NE(layer->getParent(), nullptr);  // stays under the opener's loading screen

    // A sender that is not a menu item only makes the button sound.
    layer->stageTouched(layer);
    // Still the two earlier presses, since a sender without a stage number must not reach the
    // delegate.
    EXPECT_EQ(delegate_.stages.size(), 2u);
}

TEST_F(StageSelectTest, BackPressedTwiceClosesOnce) {
    StageSelectLayer* layer = open();
    // Keeps the layer and its back button usable after the first press has removed the layer from
    // the scene.
    engine::RefPtr<StageSelectLayer> keep(layer);
    engine::MenuItem* back = backButton(layer);
    ASSERT_NE(back, nullptr);
    back->activate();
    EXPECT_FALSE(back->isEnabled());
    // The button is already disabled here, so this press must change nothing.
    back->activate();
    EXPECT_EQ(delegate_.closes, 1);
    EXPECT_NE(delegate_.parentAtClose, nullptr);  // told before it is removed
    EXPECT_EQ(layer->getParent(), nullptr);
}

TEST_F(StageSelectTest, WithoutADelegateTheButtonsStillWork) {
    StageSelectLayer* layer = StageSelectLayer::create(nullptr);
    ASSERT_NE(layer, nullptr);
    runWithLayer(layer);
    engine::RefPtr<StageSelectLayer> keep(layer);
    // Passes if the press does no harm without a delegate. The back button must still close the
    // layer by itself.
    stageButton(layer, 2)->activate();
    backButton(layer)->activate();
    EXPECT_EQ(layer->getParent(), nullptr);
}

}  // namespace
