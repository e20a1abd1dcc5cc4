/*
 * Builds the whole panel once in initWithDelegate and afterwards only passes taps on. The layout
 * is a chain of measurements: the heading hangs from the visible top, the button column from the
 * heading's box, and the back button from the visible centre by the panel's height. Best scores
 * are read while the buttons are made, so an open panel keeps showing the values it was created
 * with. Each button carries its stage number as its tag, which stageTouched hands to the delegate,
 * while backTouched tells the delegate first and then removes the layer.
 */
#include "screens/StageSelectLayer.h"

#include <algorithm>
#include <cstdio>

#include "bridge/NativeInterface.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "screens/HelpLayer.h"
#include "screens/MenuItemSpriteFrame.h"
#include "sound/SoundManager.h"
#include "storage/PrivateUserDefault.h"

namespace morvek {

namespace {

constexpr const char* PANEL_FRAME = "main_select_back.png";
constexpr const char* HEADING_FRAME = "main_select_title.png";
constexpr const char* STAGE_FRAME_PATTERN = "main_select_btn_stage%d.png";
constexpr const char* BACK_FRAME = "main_select_btn_titleback.png";
constexpr const char* BUTTON_SOUND = "SE_Button.mp3";
// The heading's top sits this far below the visible top (points at content scale 1, before the
// view's vertical scale is taken out), plus HEADING_EXTRA.
constexpr float HEADING_MARGIN = 50.f;
constexpr float HEADING_EXTRA = 5.f;
// The column starts one gap below the heading on a 563-point-high screen, less on shorter ones.
constexpr float COLUMN_REFERENCE_HEIGHT = 563.f;
// The back button's bottom sits BACK_LIFT points above a line 179/568 of the panel height
// below the visible centre.
constexpr float BACK_LINE_RATIO = 0.31514084f;
constexpr float BACK_LIFT = 6.f;
// Best label centre inside a button picture, in texture pixels from the right and bottom.
constexpr float LABEL_RIGHT_INSET = 56.f;
constexpr float LABEL_BOTTOM = 44.f;

void playButtonSound() { SoundManager::getInstance()->playSound(BUTTON_SOUND, false, 1.f, 0.f, 1.f); }

}  // namespace

StageSelectLayer* StageSelectLayer::create(StageSelectLayerDelegate* delegate) {
    return engine::makeRef<StageSelectLayer>([&](StageSelectLayer* l) { return l->initWithDelegate(delegate); });
}

// The integer division drops the remainder instead of rounding: 9876 gives "98%", 99 gives "0%"
// and 10000 gives "100%".
std::string StageSelectLayer::bestText(int64_t best) {
    char text[32];
    std::snprintf(text, sizeof text, "%lld%s", static_cast<long long>(best / 100), "%");
    return text;
}

// Fails only when the base layer does; a picture that cannot be made is left out and the rest is
// still laid out.
bool StageSelectLayer::initWithDelegate(StageSelectLayerDelegate* delegate) {
    if (!ModalLayer::init()) return false;
    delegate_ = delegate;

    engine::Director* director = engine::Director::getInstance();
    const engine::Vec2 origin = director->getVisibleOrigin();
    const engine::Size visible = director->getVisibleSize();
    const engine::Rect view(origin, visible);
    const float contentScale = director->getContentScaleFactor();
    const float viewScaleY = director->getView() ? director->getView()->getScaleY() : 1.f;

    engine::Rect panelBox;
    if (engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName(PANEL_FRAME)) {
        panel->setPosition(view.getMidX(), view.getMidY());
        addChild(panel);
        panelBox = panel->getBoundingBox();
    }

    // A zero-sized box at the top centre stands in for a missing heading, so the column still has
    // a place to hang from.
    engine::Rect headingBox(view.getMidX(), view.getMaxY(), 0.f, 0.f);
    if (engine::Sprite* heading = engine::Sprite::createWithSpriteFrameName(HEADING_FRAME)) {
        // With content scale 2 and view scale 2 the margin is 50 * 2 / 2 = 50, which puts the
        // heading's top 55 below the visible top; half its height is taken off because the
        // position is its centre.
        const float margin = HEADING_MARGIN * contentScale / viewScaleY;
        heading->setPosition(view.getMidX(),
                             view.getMaxY() - (margin + HEADING_EXTRA) - heading->getContentSize().height * 0.5f);
        addChild(heading);
        headingBox = heading->getBoundingBox();
    }

    engine::Node* column = engine::Layer::create();
    // A visible height of 480 gives k = 0.853 and a gap of about 8.5; the cap at 1 keeps taller
    // screens at 10.
    const float k = std::min(visible.height / COLUMN_REFERENCE_HEIGHT, 1.f);
    if (column) {
        column->setPosition(headingBox.getMidX(), headingBox.getMinY() - k * BUTTON_GAP);
        addChild(column);
    }

    std::vector<engine::MenuItem*> buttons;
    for (int n = 1; n <= STAGE_COUNT; ++n) {
        const std::string text = bestText(PrivateUserDefault::getNormalStageBestScore(n, 1));
        char frame[64];
        std::snprintf(frame, sizeof frame, STAGE_FRAME_PATTERN, n);
        MenuItemSpriteFrame* button = MenuItemSpriteFrame::create(frame, frame, frame, this, &StageSelectLayer::stageTouched);
        // Tag and position both come from n, so a skipped button leaves its slot empty and the
        // others keep their stage numbers.
        if (!button) continue;
        button->setTag(n);
        // A node has one parent, so each state picture needs a label of its own for the score to
        // show in that state.
        for (engine::Node* image : {button->getNormalImage(), button->getSelectedImage(), button->getDisabledImage()}) {
            if (!dynamic_cast<engine::Sprite*>(image)) continue;
            engine::Label* label = engine::Label::createWithBMFont(BEST_FONT, text, engine::TextHAlignment::Left);
            if (!label) continue;
            // Dividing by the content scale turns texture pixels into points: at scale 2 the
            // label's centre is 28 points from the right edge and 22 above the bottom.
            label->setPosition(image->getContentSize().width - LABEL_RIGHT_INSET / contentScale,
                               LABEL_BOTTOM / contentScale);
            label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            label->setAlignment(engine::TextHAlignment::Center, engine::TextVAlignment::Center);
            image->addChild(label);
        }
        if (engine::Node* selected = button->getSelectedImage()) selected->setColor(engine::Color3B::GRAY);
        const float h = button->getBoundingBox().size.height;
        // Offsets run down from the column's origin: with h = 60 the three buttons sit at -35,
        // -105 and -175. Each uses its own height, so the steps are even only while the pictures
        // are equally high.
        button->setPosition(0.f, -(h + BUTTON_GAP) * (static_cast<float>(n) - 0.5f));
        buttons.push_back(button);
    }
    if (engine::Menu* stageMenu = engine::Menu::createWithArray(buttons)) {
        stageMenu->setPosition(0.f, 0.f);
        if (column) column->addChild(stageMenu);
    }

    MenuItemSpriteFrame* back =
        MenuItemSpriteFrame::create(BACK_FRAME, BACK_FRAME, BACK_FRAME, this, &StageSelectLayer::backTouched);
    if (back) {
        if (engine::Node* selected = back->getSelectedImage()) selected->setColor(engine::Color3B::GRAY);
        if (engine::Node* disabled = back->getDisabledImage()) disabled->setColor(engine::Color3B::GRAY);
        if (engine::Menu* backMenu = engine::Menu::createWithItem(back)) {
            // For a panel 568 high and a button 40 high this is 179 - 20 - 6 = 153 below the
            // centre, so the button's bottom lies 173 below it.
            backMenu->setPosition(view.getMidX(), view.getMidY() - panelBox.size.height * BACK_LINE_RATIO +
                                                      back->getContentSize().height * 0.5f + BACK_LIFT);
            addChild(backMenu);
        }
    }
    return true;
}

void StageSelectLayer::onEnter() { ModalLayer::onEnter(); }
void StageSelectLayer::onExit() { ModalLayer::onExit(); }

void StageSelectLayer::onEnterTransitionDidFinish() {
    ModalLayer::onEnterTransitionDidFinish();
    onSceneEnter(SCENE_STAGE_SELECT);
}

void StageSelectLayer::onExitTransitionDidStart() { ModalLayer::onExitTransitionDidStart(); }

void StageSelectLayer::stageTouched(engine::Ref* sender) {
    playButtonSound();
    auto* item = dynamic_cast<engine::MenuItem*>(sender);
    if (!item) return;
    if (delegate_) delegate_->selectStage(this, item->getTag());
}

void StageSelectLayer::backTouched(engine::Ref* sender) {
    playButtonSound();
    // Disabled before the delegate is told, so the same button cannot be pressed again while the
    // panel is closing.
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
    // The delegate may replace the scene; keep this layer alive until it has been removed.
    engine::RefPtr<StageSelectLayer> keep(this);
    if (delegate_) delegate_->close(this);
    removeFromParentAndCleanup(true);
}

}  // namespace morvek
