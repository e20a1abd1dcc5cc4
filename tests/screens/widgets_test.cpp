/*
 * Tests three small building blocks of the screens on a bare director: a layer that blocks touches
 * to what lies below, a button that scales and tints while pressed, and a gauge that clamps its
 * value. The fixture provides a running scene and plain images under known names, so no asset
 * files are needed. Touches are injected into the director, and time passes only when a test steps
 * it. Results are read from the nodes themselves and from counters that the callbacks raise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/ui/Menu.h"
#include "screens/MenuItemSpriteFrame.h"
#include "screens/MeterSprite.h"
#include "screens/ModalLayer.h"

namespace {

using engine::Color3B;
using engine::Director;
using engine::Vec2;
using morvek::MenuItemSpriteFrame;
using morvek::MeterSprite;
using morvek::ModalLayer;

constexpr float FRAME = 1.f / 60.f;
// SetUp() registers these names and TearDown() removes them, so a name added here is cleaned up as
// well.
const char* const FRAME_NAMES[] = {"btn_n.png", "btn_s.png", "btn_d.png", "gauge_empty.png", "gauge_full.png"};

// A running 320 x 480 scene and a few 40 x 40 frames in the sprite-frame cache.
class WidgetsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The director is a singleton, so a fresh one keeps scenes and listeners of an earlier
        // test out of this one.
        Director::resetInstance();
        auto* view = new engine::View("test", engine::Size(320, 480));
        // The design size equals the frame size, so one design point is one frame point and the
        // touch coordinates in the tests can be read as scene positions.
        view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::FixedWidth);
        director()->setView(view);
        // 40 * 40 pixels of 4 bytes, each 255, make an opaque white square. The frames share this
        // one texture.
        engine::Texture2D* texture =
            engine::Texture2D::createWithPixels(std::vector<uint8_t>(40 * 40 * 4, 255), 40, 40);
        for (const char* name : FRAME_NAMES) {
            engine::SpriteFrameCache::instance().addSpriteFrame(engine::SpriteFrame::createWithTexture(texture), name);
        }
        scene_ = engine::Scene::create();
        director()->runWithScene(scene_);
        // One frame lets the scene start running before a test adds anything to it.
        step();
    }
    void TearDown() override {
        // The frame cache is a singleton apart from the director, so resetting the director would
        // leave these entries behind.
        for (const char* name : FRAME_NAMES) engine::SpriteFrameCache::instance().removeSpriteFrameByName(name);
        Director::resetInstance();
    }
    static Director* director() { return Director::getInstance(); }
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->mainLoop(FRAME, false);
    }
    // Both halves of the touch arrive without a frame in between, so no press animation gets time
    // to run.
    static void tap(const Vec2& p) {
        director()->injectTouchBegan(0, p);
        director()->injectTouchEnded(0, p);
    }
    // An item in a menu at the scene origin, centred on `at`.
    MenuItemSpriteFrame* addButton(engine::Node* parent, const Vec2& at, int* presses) {
        // The callback keeps the address of the counter, so the counter must live as long as the
        // item can be pressed.
        MenuItemSpriteFrame* item =
            MenuItemSpriteFrame::create("btn_n.png", "btn_s.png", [presses](engine::Ref*) { ++*presses; });
        EXPECT_NE(item, nullptr);
        item->setPosition(at);
        engine::Menu* menu = engine::Menu::create(item);
        // With its menu at the origin, the item's position is also its position in the parent.
        menu->setPosition(0, 0);
        parent->addChild(menu);
        return item;
    }
    engine::Scene* scene_ = nullptr;
};

// ---- ModalLayer ------------------------------------------------------------------------------

TEST_F(WidgetsTest, ModalLayerSwallowsTouchesButItsButtonsWork) {
    // The screen below claims every touch it gets.
    int screenTouches = 0;
    engine::Node* screen = engine::Node::create();
    scene_->addChild(screen);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Counts the touch and then claims it. The comma makes true the returned value.
    listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++screenTouches, true; };
    director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, screen);

    ModalLayer* modal = ModalLayer::create();
    ASSERT_NE(modal, nullptr);
    // The higher order puts the modal layer in front of the screen, so it is offered the touch
    // first.
    scene_->addChild(modal, 10);
    int closePresses = 0;
    addButton(modal, {60, 60}, &closePresses);
    step();

    tap({250, 400});  // an empty part of the modal layer
    EXPECT_EQ(screenTouches, 0);
    tap({60, 60});  // its own button
    EXPECT_EQ(closePresses, 1);
    EXPECT_EQ(screenTouches, 0);

    engine::RefPtr<ModalLayer> keep(modal);  // removing it drops the parent's reference
    modal->menuCloseCallBack(modal);
    EXPECT_EQ(modal->getParent(), nullptr);
    step();
    // The same point as in the first tap, which the layer had swallowed, now reaches the screen.
    tap({250, 400});
    EXPECT_EQ(screenTouches, 1) << "a closed modal layer must leave no listener behind";
}

TEST_F(WidgetsTest, ModalLayerClosedStopsItsActions) {
    ModalLayer* modal = ModalLayer::create();
    scene_->addChild(modal);
    engine::RefPtr<ModalLayer> keep(modal);
    bool fired = false;
    // Due after three frames. The layer is closed after one, and the ten frames that follow last
    // about 0.17 s, long enough for the call to have fired had it survived.
    modal->scheduleOnce([&](float) { fired = true; }, 0.05f, "later");
    step();
    modal->menuCloseCallBack(nullptr);
    step(10);
    EXPECT_FALSE(fired);
    EXPECT_FALSE(modal->isRunning());
}

// ---- MenuItemSpriteFrame ---------------------------------------------------------------------

TEST_F(WidgetsTest, QuickDoublePressReturnsExactlyToRest) {
    int presses = 0;
    MenuItemSpriteFrame* item = addButton(scene_, {100, 100}, &presses);
    // A resting scale other than 1 tells a return to the item's own rest apart from a reset to
    // full size.
    item->setScale(0.9f);
    item->setSelectedScaleRatio(1.2f);
    item->setSelectedColor(Color3B::GRAY);
    step();

    // Two taps through the menu, the second while nothing has settled.
    for (int i = 0; i < 2; ++i) {
        director()->injectTouchBegan(0, {100, 100});
        step(2);
        EXPECT_EQ(item->getColor(), Color3B::GRAY);
        EXPECT_EQ(item->getNormalImage()->getColor(), Color3B::GRAY) << "the tint must show on the image";
        EXPECT_GT(item->getScaleX(), 0.9f);
        director()->injectTouchEnded(0, {100, 100});
        // No frame is stepped after the release, so a completed tap must restore the scale at once
        // and not through an animation.
        EXPECT_FLOAT_EQ(item->getScaleX(), 0.9f);
        EXPECT_EQ(item->getColor(), Color3B::WHITE);
    }
    EXPECT_EQ(presses, 2);

    // Release animating half-way, then pressed again: the half-way scale is not the rest.
    item->selected();
    step(3);
    item->unselected();
    step(2);
    // Makes sure the release is still under way. Had it finished, the next press would start from
    // rest and the case would not be tested.
    ASSERT_GT(item->getScaleX(), 0.9f);
    item->selected();
    // If the half-way scale were taken for the rest, the button would grow a little with each
    // quick press.
    EXPECT_FLOAT_EQ(item->getRestingScale().x, 0.9f);
    EXPECT_EQ(item->getRestingColor(), Color3B::WHITE);
    step(10);
    // The pressed scale is a ratio of the resting one: 0.9 * 1.2 = 1.08.
    EXPECT_FLOAT_EQ(item->getScaleX(), 0.9f * 1.2f);
    item->unselected();
    step(10);
    EXPECT_FLOAT_EQ(item->getScaleX(), 0.9f);
    EXPECT_FLOAT_EQ(item->getScaleY(), 0.9f);
    EXPECT_EQ(item->getColor(), Color3B::WHITE);
    // A finished animation must leave no action under the press tag.
    EXPECT_EQ(item->getActionByTag(MenuItemSpriteFrame::PRESS_ACTION_TAG), nullptr);
}

TEST_F(WidgetsTest, DisabledItemNeitherTintsNorScalesNorCallsBack) {
    int presses = 0;
    MenuItemSpriteFrame* item = addButton(scene_, {100, 100}, &presses);
    item->setSelectedScaleRatio(1.2f);
    item->setSelectedColor(Color3B::GRAY);
    item->setEnabled(false);
    step();

    tap({100, 100});
    // Calls the item directly, past the menu, so the item itself has to refuse while disabled.
    item->selected();
    step(3);
    item->unselected();
    item->activate();
    step(3);
    EXPECT_EQ(presses, 0);
    EXPECT_FLOAT_EQ(item->getScaleX(), 1.f);
    EXPECT_EQ(item->getColor(), Color3B::WHITE);
    EXPECT_EQ(item->getNumberOfRunningActions(), 0u);
}

// A reference-counted target for the factory that takes an object and a member function in place
// of a callable.
struct Receiver : engine::Ref {
    int calls = 0;
    engine::Ref* lastSender = nullptr;
    void startTouched(engine::Ref* sender) {
        ++calls;
        lastSender = sender;
    }
};

TEST_F(WidgetsTest, Factories) {
    // Without its normal image no item is made, even though the other two names exist.
    EXPECT_EQ(MenuItemSpriteFrame::create("missing.png", "btn_s.png", "btn_d.png"), nullptr);

    MenuItemSpriteFrame* plain = MenuItemSpriteFrame::create("btn_n.png", "btn_s.png", "");
    ASSERT_NE(plain, nullptr);
    EXPECT_NE(plain->getSelectedImage(), nullptr);
    EXPECT_EQ(plain->getDisabledImage(), nullptr);
    EXPECT_EQ(plain->getContentSize(), engine::Size(40, 40));
    plain->activate();  // no callback: nothing to call

    MenuItemSpriteFrame* full = MenuItemSpriteFrame::create("btn_n.png", "btn_s.png", "btn_d.png", [](engine::Ref*) {});
    ASSERT_NE(full, nullptr);
    EXPECT_NE(full->getDisabledImage(), nullptr);

    engine::RefPtr<Receiver> receiver(new Receiver);
    // The object starts with one reference and the RefPtr adds another, so this gives up the first
    // and leaves the RefPtr as the owner.
    receiver->release();
    MenuItemSpriteFrame* targeted =
        MenuItemSpriteFrame::create("btn_n.png", "btn_s.png", receiver.get(), &Receiver::startTouched);
    ASSERT_NE(targeted, nullptr);
    targeted->activate();
    EXPECT_EQ(receiver->calls, 1);
    // The callback receives the pressed item as its sender, which lets one handler serve several
    // buttons.
    EXPECT_EQ(receiver->lastSender, targeted);
}

// ---- MeterSprite -----------------------------------------------------------------------------

TEST_F(WidgetsTest, MeterSpriteClampsAndStartsFull) {
    MeterSprite* meter = MeterSprite::create("gauge_empty.png", "gauge_full.png");
    ASSERT_NE(meter, nullptr);
    EXPECT_FLOAT_EQ(meter->getPercentage(), 100.f) << "a fresh gauge shows 100 %";

    engine::ProgressTimer* bar = meter->getProgress();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(meter->getChildrenCount(), 1u);
    EXPECT_EQ(bar->getLocalZOrder(), 1);
    EXPECT_EQ(bar->getTag(), 1);
    // The centre of the 40 x 40 empty gauge, so that the full image lies exactly over it.
    EXPECT_EQ(bar->getPosition(), Vec2(20, 20));
    EXPECT_EQ(bar->getMidpoint(), Vec2(0, 0));
    // Together with the midpoint at the left, this makes the bar change in width alone and keep
    // its full height.
    EXPECT_EQ(bar->getBarChangeRate(), Vec2(1, 0));

    const struct {
        float in, shown;
    } cases[] = {{-5.f, 0.f}, {150.f, 100.f}, {42.5f, 42.5f}, {0.f, 0.f}, {100.f, 100.f}};
    // Values outside 0 to 100 are pulled to the nearer end, so -5 reads back as 0 and 150 as 100,
    // while 42.5 passes through unrounded.
    for (const auto& c : cases) {
        meter->setPercentage(c.in);
        EXPECT_FLOAT_EQ(meter->getPercentage(), c.shown) << c.in;
    }
    // Revealed from the left edge: at 25 % the left quarter of the full gauge shows.
    meter->setPercentage(25.f);
    // A quarter of the 40-point width is 10, and the height stays at 40.
    EXPECT_EQ(bar->getShownRect(), engine::Rect(0, 0, 10, 40));
}

TEST_F(WidgetsTest, MeterSpriteWithAMissingNameIsNull) {
    const struct {
        const char *empty, *full;
    } cases[] = {{"missing.png", "gauge_full.png"}, {"gauge_empty.png", "missing.png"}, {"", "gauge_full.png"}};
    // Both images are required, so one unknown name gives null instead of a half-built gauge.
    for (const auto& c : cases) EXPECT_EQ(MeterSprite::create(c.empty, c.full), nullptr) << c.empty << " " << c.full;
}

}  // namespace
