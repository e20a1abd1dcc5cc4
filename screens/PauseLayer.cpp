/*
 * Builds either a pause menu or a timed loading screen, chosen once at set-up. Pause buttons
 * report to the delegate through their handlers. In the loading role a random sequence of moves
 * and rests runs on a hidden driver node, a per-frame update copies the driver's height to the
 * gauge, and the end of the sequence stops that update and unlocks the start button. Children are
 * found again by tag instead of being kept in fields, so the tags given while building must match
 * those looked up later.
 */
#include "screens/PauseLayer.h"

#include "bridge/NativeInterface.h"
#include "common/RandomHelper.h"
#include "common/VisibleRect.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Menu.h"
#include "game/PauseDelegate.h"
#include "screens/HelpLayer.h"
#include "screens/MenuItemSpriteFrame.h"
#include "screens/MeterSprite.h"
#include "screens/WallClock.h"
#include "sound/SoundManager.h"

namespace morvek {

namespace {

constexpr const char* CONTINUE_FRAME = "main_btn_backgame.png";
constexpr const char* TITLE_FRAME = "main_btn_backtitle.png";
constexpr const char* MAKER_APPS_FRAME = "main_btn_morvek.png";
constexpr const char* GAUGE_EMPTY_FRAME = "loading_gage_empty.png";
constexpr const char* GAUGE_FULL_FRAME = "loading_gage_full.png";
constexpr const char* START_FRAME = "loading_btn_gamestart.png";
constexpr const char* LOADING_TEXT_FRAME = "loading_text.png";
constexpr const char* BUTTON_SOUND = "SE_Button.mp3";
constexpr const char* METER_UPDATE_KEY = "PauseLayer.meterUpdate";

// The buttons and the gauge hang on a line this fraction of the window height up.
constexpr float REFERENCE_LINE = 0.3f;
constexpr float PAUSE_BUTTON_GAP = 15.f;
constexpr float APPS_BUTTON_GAP = 10.f;
// The start button's centre is 0.55 of its width from the right edge (its right edge 5 % of its
// width in) and 1.3 of its height below the reference line; the loading text is centred in what
// is left of the row.
constexpr float START_RIGHT_RATIO = 0.55f;
constexpr float START_DROP_RATIO = 1.3f;
// Follows from the button's place: its centre is 0.55 of its width from the right edge, and half a
// width more reaches its left edge at 1.05.
constexpr float TEXT_ROW_RATIO = 1.05f;

// Timeline draws (both ends included): total length in tenths of a second, the six time
// weights (three climbs m, three rests p) and the three level weights.
constexpr int LOAD_TENTHS_MIN = 40, LOAD_TENTHS_MAX = 50;
// Weights are shares of a sum, not seconds. The long range goes to the second climb and the third
// rest.
constexpr int SHORT_WEIGHT_MIN = 5, SHORT_WEIGHT_MAX = 20;
constexpr int LONG_WEIGHT_MIN = 20, LONG_WEIGHT_MAX = 40;
constexpr int LEVEL_WEIGHT_MIN = 40, LEVEL_WEIGHT_MAX = 60;
constexpr int LAST_LEVEL_WEIGHT_MIN = 20, LAST_LEVEL_WEIGHT_MAX = 30;

}  // namespace

// Loaded in the constructor because set-up, which runs later, looks the button and gauge frames up
// by name.
PauseLayer::PauseLayer() { engine::SpriteFrameCache::instance().addSpriteFramesWithFile(SHEET); }

PauseLayer::~PauseLayer() { engine::SpriteFrameCache::instance().removeSpriteFramesFromFile(SHEET); }

PauseLayer* PauseLayer::create(PauseDelegate* delegate, bool loading) {
    return engine::makeRef<PauseLayer>([&](PauseLayer* l) { return l->initWithDelegate(delegate, loading); });
}

PauseLayer* PauseLayer::create(std::function<void()> completion, bool loading) {
    PauseLayer* layer = create(static_cast<PauseDelegate*>(nullptr), loading);
    // Attached after set-up has finished, which is soon enough: the completion is read when the
    // start button is pressed.
    if (layer) layer->completion_ = std::move(completion);
    return layer;
}

bool PauseLayer::initWithDelegate(PauseDelegate* delegate, bool loading) {
    if (!ModalLayer::init()) return false;
    delegate_ = delegate;
    percentage_ = 0.f;
    loadTime_ = 0.f;
    loadStartTime_ = 0;

    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Color4B dim(0, 0, 0, loading ? LOADING_DIM_ALPHA : PAUSE_DIM_ALPHA);
    if (engine::LayerColor* overlay = engine::LayerColor::create(dim, win.width, win.height)) {
        addChild(overlay, TAG_OVERLAY, TAG_OVERLAY);
    }
    if (loading) {
        buildLoadingRole();
    } else {
        buildPauseRole();
    }
    return true;
}

void PauseLayer::buildPauseRole() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre = VisibleRect::center();
    const float line = win.height * REFERENCE_LINE;

    auto makeButton = [this](const char* frame, void (PauseLayer::*handler)(engine::Ref*), int tag) {
        // Both states use the same picture and the scale ratio stays at 1, so the grey tint alone
        // shows the press.
        MenuItemSpriteFrame* item = MenuItemSpriteFrame::create(frame, frame, this, handler);
        if (item) {
            item->setSelectedColor(engine::Color3B::GRAY);
            item->setTag(tag);
        }
        return item;
    };
    MenuItemSpriteFrame* resume = makeButton(CONTINUE_FRAME, &PauseLayer::restartTouched, TAG_CONTINUE);
    MenuItemSpriteFrame* title = makeButton(TITLE_FRAME, &PauseLayer::titleTouched, TAG_TITLE);
    MenuItemSpriteFrame* apps = makeButton(MAKER_APPS_FRAME, &PauseLayer::moreAppsTouched, TAG_MAKER_APPS);

    std::vector<engine::MenuItem*> row;
    // A button whose picture is missing is left out and the other closes up around the centre.
    if (resume) row.push_back(resume);
    if (title) row.push_back(title);
    engine::Menu* menu = engine::Menu::createWithArray(row);
    if (menu) {
        menu->alignItemsHorizontallyWithPadding(PAUSE_BUTTON_GAP);
        menu->setPosition(centre.x, line);
        addChild(menu, TAG_PAUSE_MENU, TAG_PAUSE_MENU);
    }
    if (apps) {
        if (engine::Menu* appsMenu = engine::Menu::createWithItem(apps)) {
            const engine::Vec2 base = menu ? menu->getPosition() : engine::Vec2(centre.x, line);
            // Measured down from the row above: with the line at 300 and a button 80 high, this
            // menu sits at 300 - 80 - 10 = 210.
            appsMenu->setPosition(base.x, base.y - apps->getBoundingBox().size.height - APPS_BUTTON_GAP);
            addChild(appsMenu, TAG_APPS_MENU, TAG_APPS_MENU);
        }
    }
}

void PauseLayer::buildLoadingRole() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre = VisibleRect::center();
    const float line = win.height * REFERENCE_LINE;

    if (MeterSprite* gauge = MeterSprite::create(GAUGE_EMPTY_FRAME, GAUGE_FULL_FRAME)) {
        // A new gauge shows 100 %, so it has to be emptied before the first frame is drawn.
        gauge->setPercentage(0.f);
        gauge->setPosition(centre.x, line);
        addChild(gauge, TAG_GAUGE, TAG_GAUGE);
    }

    // Three separate sprites, since a node can have one parent at a time. The disabled one is
    // grey, so the button looks inactive until loading ends.
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(START_FRAME);
    engine::Sprite* selected = engine::Sprite::createWithSpriteFrameName(START_FRAME);
    engine::Sprite* disabled = engine::Sprite::createWithSpriteFrameName(START_FRAME);
    if (selected) selected->setColor(engine::Color3B::GRAY);
    if (disabled) disabled->setColor(engine::Color3B::GRAY);
    engine::MenuItemSprite* start =
        normal ? engine::MenuItemSprite::create(normal, selected, disabled,
                                                [this](engine::Ref* sender) { playTouched(sender); })
               : nullptr;
    engine::Size startSize;
    if (start) {
        start->setEnabled(false);
        start->setTag(TAG_START);
        startSize = start->getBoundingBox().size;
        if (engine::Menu* menu = engine::Menu::createWithItem(start)) {
            // For a 200 by 80 button in a window 1000 wide with the line at 300, the centre is at
            // x = 1000 - 110 = 890 and y = 300 - 104 = 196.
            menu->setPosition(win.width - startSize.width * START_RIGHT_RATIO, line - startSize.height * START_DROP_RATIO);
            addChild(menu, TAG_START_MENU, TAG_START_MENU);
        }
    }

    if (engine::Sprite* text = engine::Sprite::createWithSpriteFrameName(LOADING_TEXT_FRAME)) {
        // With the same numbers x is (1000 - 210) / 2 = 395, the middle of the space from 0 to the
        // button's left edge at 790.
        text->setPosition((win.width - startSize.width * TEXT_ROW_RATIO) * 0.5f, line - startSize.height * START_DROP_RATIO);
        addChild(text, TAG_LOADING_TEXT, TAG_LOADING_TEXT);
    }

    // The key is what prepareDone() uses to stop this update. An update that finds no driver node
    // changes nothing.
    schedule([this](float dt) { meterUpdate(dt); }, METER_UPDATE_KEY);
    startMeterAnim();
}

// Null in the loading role, which adds no child with this tag.
engine::Menu* PauseLayer::getMenu() const { return dynamic_cast<engine::Menu*>(getChildByTag(TAG_PAUSE_MENU)); }

void PauseLayer::restartTouched(engine::Ref*) {
    // Holds a reference for the whole handler: the delegate may drop this layer, yet closing it
    // afterwards still uses its members.
    engine::RefPtr<PauseLayer> keep(this);
    SoundManager::getInstance()->stopAllSound();
    onSceneEnter(SCENE_GAME);
    if (delegate_) delegate_->restartTouched();
    menuCloseCallBack(this);
}

void PauseLayer::titleTouched(engine::Ref* sender) {
    engine::RefPtr<PauseLayer> keep(this);
    SoundManager::getInstance()->stopAllSound();
    // Disabled before the delegate is called, so a second tap cannot start the return to the title
    // again.
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
    onSceneEnter(SCENE_TITLE);
    if (delegate_) delegate_->titleTouched();
    showInterstitialAdEveryTime();
    menuCloseCallBack(this);
}

// Leaves the layer open, so the game stays behind the pause menu.
void PauseLayer::moreAppsTouched(engine::Ref*) {
    if (delegate_) delegate_->moreAppsTouched();
}

void PauseLayer::playTouched(engine::Ref*) {
    engine::RefPtr<PauseLayer> keep(this);
    SoundManager::getInstance()->playSound(BUTTON_SOUND, false, 1.f, 0.f, 1.f);
    if (delegate_) delegate_->playTouched();
    if (completion_) {
        // A copy: the completion may replace the scene this layer lives in.
        std::function<void()> completion = completion_;
        completion();
    } else {
        // Without a completion nothing else takes the layer away, so it closes itself.
        menuCloseCallBack(this);
    }
}

void PauseLayer::startMeterAnim() {
    // An empty layer serves as a number that actions can animate: its y runs from 0 to 100 and
    // nothing of it is seen.
    engine::Layer* driver = engine::Layer::create();
    if (!driver) return;
    driver->setPosition(0.f, 0.f);
    addChild(driver, TAG_DRIVER, TAG_DRIVER);

    const float length = static_cast<float>(RandomHelper::getRandInt(LOAD_TENTHS_MIN, LOAD_TENTHS_MAX)) * 0.1f;
    loadTime_ = length;
    loadStartTime_ = static_cast<int>(wallClockNow());

    const float m1 = static_cast<float>(RandomHelper::getRandInt(SHORT_WEIGHT_MIN, SHORT_WEIGHT_MAX));
    const float m2 = static_cast<float>(RandomHelper::getRandInt(LONG_WEIGHT_MIN, LONG_WEIGHT_MAX));
    const float m3 = static_cast<float>(RandomHelper::getRandInt(SHORT_WEIGHT_MIN, SHORT_WEIGHT_MAX));
    const float p1 = static_cast<float>(RandomHelper::getRandInt(SHORT_WEIGHT_MIN, SHORT_WEIGHT_MAX));
    const float p2 = static_cast<float>(RandomHelper::getRandInt(SHORT_WEIGHT_MIN, SHORT_WEIGHT_MAX));
    const float p3 = static_cast<float>(RandomHelper::getRandInt(LONG_WEIGHT_MIN, LONG_WEIGHT_MAX));
    // The minimum weights add up to 60, so the divisions below cannot be by zero. With a sum of
    // 100 and a length of 4.5 s, a weight of 30 lasts 1.35 s.
    const float timeSum = m1 + m2 + m3 + p1 + p2 + p3;
    const float g1 = static_cast<float>(RandomHelper::getRandInt(LEVEL_WEIGHT_MIN, LEVEL_WEIGHT_MAX));
    const float g2 = static_cast<float>(RandomHelper::getRandInt(LEVEL_WEIGHT_MIN, LEVEL_WEIGHT_MAX));
    const float g3 = static_cast<float>(RandomHelper::getRandInt(LAST_LEVEL_WEIGHT_MIN, LAST_LEVEL_WEIGHT_MAX));
    // Weights of 50, 50 and 25 add up to 125 and give stops at 40, 80 and 100 %.
    const float levelSum = g1 + g2 + g3;

    const float full = MeterSprite::MAX_PERCENTAGE;
    // Rests and climbs alternate, starting with a rest, and their times add up to the chosen
    // length. MoveTo takes an absolute target, which is why the second level uses g1 + g2. The
    // final callback can hold a bare pointer to this layer because the sequence runs on its own
    // child.
    engine::Sequence* timeline = engine::Sequence::create({
        engine::DelayTime::create(length * p1 / timeSum),
        engine::MoveTo::create(length * m1 / timeSum, engine::Vec2(0.f, full * g1 / levelSum)),
        engine::DelayTime::create(length * p2 / timeSum),
        engine::MoveTo::create(length * m2 / timeSum, engine::Vec2(0.f, full * (g1 + g2) / levelSum)),
        engine::DelayTime::create(length * p3 / timeSum),
        engine::MoveTo::create(length * m3 / timeSum, engine::Vec2(0.f, full)),
        engine::CallFunc::create([this] { prepareDone(); }),
    });
    if (timeline) driver->runAction(timeline);
}

void PauseLayer::meterUpdate(float) {
    engine::Node* driver = getChildByTag(TAG_DRIVER);
    auto* gauge = dynamic_cast<MeterSprite*>(getChildByTag(TAG_GAUGE));
    // The height is used directly as a percentage: y = 40 shows 40 %.
    if (driver && gauge) gauge->setPercentage(driver->getPositionY());
}

void PauseLayer::prepareDone() {
    // Stopped first, so no later update writes to the gauge again. The full value is then set
    // outright, since the last update may have run before the driver reached the top.
    unschedule(METER_UPDATE_KEY);
    if (auto* gauge = dynamic_cast<MeterSprite*>(getChildByTag(TAG_GAUGE))) gauge->setPercentage(MeterSprite::MAX_PERCENTAGE);
    if (engine::Node* menu = getChildByTag(TAG_START_MENU)) {
        // The button is a child of its menu, not of this layer, hence the lookup in two steps.
        if (auto* start = dynamic_cast<engine::MenuItem*>(menu->getChildByTag(TAG_START))) start->setEnabled(true);
    }
    if (engine::Node* text = getChildByTag(TAG_LOADING_TEXT)) text->setVisible(false);
}

}  // namespace morvek
