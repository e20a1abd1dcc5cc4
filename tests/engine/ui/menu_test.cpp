/*
 * Drives menus with injected touches and checks which item is selected, which is activated and in
 * what order. A touch goes through the director to the menu, which finds the item under it and
 * calls that item's selected, unselected and activate; RecordingItem writes those calls into a
 * list that the tests compare with the expected one. A touch that starts on an enabled, visible
 * item belongs to that menu until it ends, and otherwise passes on to what lies below. The later
 * tests cover the items' own state, such as images, toggling, alignment and scale.
 */
#include "engine/ui/Menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/event/EventDispatcher.h"

namespace {

using engine::Menu;
using engine::MenuItem;
using engine::MenuItemSprite;
using engine::MenuItemToggle;
using engine::Node;
using engine::Size;
using engine::Vec2;
using uitest::UiTest;

using Events = std::vector<std::string>;

// A bare node with a size and nothing to draw, which is enough for hit tests and layout.
Node* box(float w, float h) {
    Node* n = Node::create();
    n->setContentSize(Size(w, h));
    return n;
}

// A sprite item that records the menu's calls, the way a game button overrides them.
class RecordingItem : public MenuItemSprite {
public:
    static RecordingItem* create(Events* events, const std::string& name) {
        return engine::makeRef<RecordingItem>([&](RecordingItem* item) {
            // Set before the init call, so the overrides below have a list to write to whenever
            // they run. The callback captures its own copies of the pointer and the name.
            item->events_ = events;
            item->name_ = name;
            return item->initWithNormalSprite(
                box(100, 50), box(100, 50), nullptr,
                [events, name](engine::Ref*) { events->push_back(name + ".callback"); });
        });
    }
    void selected() override {
        MenuItemSprite::selected();
        events_->push_back(name_ + ".selected");
    }
    void unselected() override {
        MenuItemSprite::unselected();
        events_->push_back(name_ + ".unselected");
    }
    void activate() override {
        // Recorded before the base call, because that call runs the callback: the list then reads
        // activate, callback. The two overrides above can record after theirs.
        events_->push_back(name_ + ".activate");
        MenuItemSprite::activate();
    }

private:
    // Not owned; it points at the list in the test fixture.
    Events* events_ = nullptr;
    std::string name_;
};

class MenuTest : public UiTest {
protected:
    void SetUp() override {
        // The base class must come first: it creates the view and the director state that the
        // scene runs on.
        UiTest::SetUp();
        scene = runEmptyScene();
    }
    // One item at the window centre (100 × 50 → x 110..210, y 215..265).
    RecordingItem* addMenuWithItem(const std::string& name, int z = 0) {
        RecordingItem* item = RecordingItem::create(&events, name);
        Menu* menu = Menu::create({item});
        scene->addChild(menu, z);
        return item;
    }
    // All three use touch id 0, so a press, its moves and its release are one finger's sequence.
    static void press(const Vec2& p) { director()->injectTouchBegan(0, p); }
    static void move(const Vec2& p) { director()->injectTouchMoved(0, p); }
    static void release(const Vec2& p) { director()->injectTouchEnded(0, p); }

    engine::Scene* scene = nullptr;
    Events events;
};

constexpr Vec2 INSIDE(160.f, 240.f);
// Just within the item's far corner: 205 is below 210 and 262 below 265. OUTSIDE keeps the same x
// and lies above the item, 300 against 265.
constexpr Vec2 INSIDE_EDGE(205.f, 262.f);
constexpr Vec2 OUTSIDE(160.f, 300.f);

TEST_F(MenuTest, TouchSequencesSelectAndActivate) {
    enum Kind { Press, Move, Release, Cancel };
    struct Step {
        Kind kind;
        Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        Events expected;
    };
    // A release on the item first unselects and then activates it, so the item is back to its
    // normal look when the callback runs. What counts is where the finger is at the end, provided
    // the press began on the item: sliding off and back still activates, while a press that starts
    // outside gives no events even if it ends inside.
    const std::vector<Case> cases = {
        {"tap",
         {{Press, INSIDE}, {Release, INSIDE_EDGE}},
         {"a.selected", "a.unselected", "a.activate", "a.callback"}},
        {"slide off and release outside",
         {{Press, INSIDE}, {Move, OUTSIDE}, {Release, OUTSIDE}},
         {"a.selected", "a.unselected"}},
        {"slide off and back",
         {{Press, INSIDE}, {Move, OUTSIDE}, {Move, INSIDE}, {Release, INSIDE}},
         {"a.selected", "a.unselected", "a.selected", "a.unselected", "a.activate", "a.callback"}},
        {"press outside, release inside", {{Press, OUTSIDE}, {Move, INSIDE}, {Release, INSIDE}}, {}},
        {"cancelled", {{Press, INSIDE}, {Cancel, INSIDE}}, {"a.selected", "a.unselected"}},
    };
    // One item serves all cases, so each sequence has to leave it unselected for the next; the
    // last check in the loop makes sure of that.
    RecordingItem* item = addMenuWithItem("a");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        events.clear();
        for (const Step& s : c.steps) {
            switch (s.kind) {
                case Press:
                    press(s.at);
                    break;
                case Move:
                    move(s.at);
                    break;
                case Release:
                    release(s.at);
                    break;
                case Cancel:
                    director()->injectTouchCancelled(0, s.at);
                    break;
            }
        }
        EXPECT_EQ(events, c.expected);
        EXPECT_FALSE(item->isSelected());
    }
}

TEST_F(MenuTest, DisabledItemHiddenItemAndDisabledMenuIgnoreTouches) {
    struct Case {
        const char* name;
        std::function<void(Menu*, MenuItem*)> disable;
    };
    const Case cases[] = {
        {"item disabled", [](Menu*, MenuItem* i) { i->setEnabled(false); }},
        {"item hidden", [](Menu*, MenuItem* i) { i->setVisible(false); }},
        {"menu disabled", [](Menu* m, MenuItem*) { m->setEnabled(false); }},
        {"menu hidden", [](Menu* m, MenuItem*) { m->setVisible(false); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Takes away the menu and the lower node of the case before, so just one item can answer
        // the touch.
        scene->removeAllChildren();
        events.clear();
        // A listener below everything, to see whether the touch went through.
        int reachedBelow = 0;
        // Sits at z -10 while the menu is at 0, so its listener is offered the touch after the
        // menu and hears of it only if the menu lets it pass.
        Node* under = Node::create();
        scene->addChild(under, -10);
        auto* listener = engine::EventListenerTouchOneByOne::create();
        // The comma counts the touch and then returns true, which claims it.
        listener->onTouchBegan = [&](engine::Touch*, engine::Event*) { return ++reachedBelow, true; };
        director()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, under);

        RecordingItem* item = addMenuWithItem("a");
        c.disable(static_cast<Menu*>(item->getParent()), item);
        press(INSIDE);
        release(INSIDE);
        EXPECT_TRUE(events.empty());
        // One press must arrive below exactly once: ignoring a touch means leaving it to others,
        // not swallowing it.
        EXPECT_EQ(reachedBelow, 1);
        // The listener holds a reference to this round's `reachedBelow`, so it must not outlive
        // the round.
        director()->getEventDispatcher()->removeEventListener(listener);
    }
}

// Both items cover the same area, so z order alone decides. The menu at 2 gets the whole sequence
// and the one at 1 sees none of it.
TEST_F(MenuTest, TopMenuSwallowsTheTouch) {
    addMenuWithItem("below", 1);
    addMenuWithItem("above", 2);
    press(INSIDE);
    release(INSIDE);
    EXPECT_EQ(events, (Events{"above.selected", "above.unselected", "above.activate", "above.callback"}));
}

TEST_F(MenuTest, DisablingTheMenuMidTouchLetsGoWithoutActivating) {
    RecordingItem* item = addMenuWithItem("a");
    press(INSIDE);
    // The item is selected at this point. It must still be let go, or it would stay in its pressed
    // look, but the release that follows must not activate it.
    static_cast<Menu*>(item->getParent())->setEnabled(false);
    release(INSIDE);
    EXPECT_EQ(events, (Events{"a.selected", "a.unselected"}));
}

TEST_F(MenuTest, CallbackMayRemoveTheMenu) {
    int calls = 0;
    MenuItemSprite* item = MenuItemSprite::create(box(100, 50), nullptr, [&](engine::Ref* sender) {
        ++calls;
        // The sender is the item, so its parent is the menu. Removing it here happens while the
        // menu is still handling the release, which is the situation under test.
        static_cast<Node*>(sender)->getParent()->removeFromParent();
    });
    scene->addChild(Menu::create({item}));
    press(INSIDE);
    release(INSIDE);
    // Runs a frame after the removal, so the director also has to get through an update without
    // the menu.
    step();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

// A disabled item without a disabled image falls back to the normal one. The content size is that
// of the normal image, 30 × 20, although the other images are larger.
TEST_F(MenuTest, SpriteItemShowsOneImageByState) {
    struct Case {
        bool enabled, selected, hasDisabled;
        int shown;  // 0 normal, 1 selected, 2 disabled
    };
    const Case cases[] = {
        {true, false, true, 0},
        {true, true, true, 1},
        {false, false, true, 2},
        {false, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.enabled << c.selected << c.hasDisabled);
        Node* images[3] = {box(30, 20), box(40, 40), c.hasDisabled ? box(50, 50) : nullptr};
        MenuItemSprite* item = MenuItemSprite::create(images[0], images[1], images[2]);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->getContentSize(), Size(30, 20));
        item->setEnabled(c.enabled);
        if (c.selected) item->selected();
        for (int i = 0; i < 3; ++i)
            if (images[i]) {
                EXPECT_EQ(images[i]->isVisible(), i == c.shown) << "image " << i;
            }
    }
    EXPECT_EQ(MenuItemSprite::create(nullptr, box(1, 1)), nullptr);
    // The log isn't cleared during this test, so the single line is the one for the missing normal
    // image, and the four cases above logged nothing.
    EXPECT_EQ(logLines().size(), 1u);
}

TEST_F(MenuTest, ToggleAdvancesBeforeItsCallback) {
    std::vector<unsigned> seen;
    // Declared ahead of the call because the callback refers to it. The callback captures the
    // variable, not its value, and runs on the taps further down, when it has been set.
    MenuItemToggle* toggle = nullptr;
    toggle = MenuItemToggle::createWithCallback(
        [&](engine::Ref*) { seen.push_back(toggle->getSelectedIndex()); },
        MenuItemSprite::create(box(100, 50), nullptr), MenuItemSprite::create(box(60, 60), nullptr));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->getContentSize(), Size(100, 50));
    // Two items make 0 and 1 the valid indices, so 7 leaves the selection where it was.
    toggle->setSelectedIndex(7);  // ignored
    EXPECT_EQ(toggle->getSelectedIndex(), 0u);
    scene->addChild(Menu::create({toggle}));
    for (int i = 0; i < 3; ++i) {
        press(INSIDE);
        release(INSIDE);
    }
    // Starting from 0, three taps select 1, 0 and 1. The callback sees the new index each time, so
    // the toggle moves on before it calls. It ends on the second item, hence the 60 × 60 size
    // below.
    EXPECT_EQ(seen, (std::vector<unsigned>{1, 0, 1}));
    EXPECT_EQ(toggle->getContentSize(), Size(60, 60));
    EXPECT_EQ(toggle->getSelectedItem()->getParent(), toggle);
}

TEST_F(MenuTest, AlignmentUsesScaledSizesAndPadding) {
    MenuItemSprite* a = MenuItemSprite::create(box(100, 10), nullptr);
    MenuItemSprite* b = MenuItemSprite::create(box(50, 30), nullptr);
    MenuItemSprite* c = MenuItemSprite::create(box(40, 20), nullptr);
    b->setScale(2.f);
    c->setScale(0.5f);
    Menu* menu = Menu::create(a, b, c);
    // Item positions are relative to the menu, which sits at the window's centre, so the rows and
    // columns below are centred on 0.
    EXPECT_EQ(menu->getPosition(), Vec2(uitest::WIN_W / 2, uitest::WIN_H / 2));
    // Scaled widths 100, 100, 20 and two gaps of 20: 260 wide, starting at -130.
    menu->alignItemsHorizontallyWithPadding(20.f);
    // Positions are item centres. From -130, a spans 100, so its centre is -80 and it ends at -30;
    // after a gap of 20, b runs from -10 to 90, centre 40; after another, c runs from 110 to 130,
    // centre 120.
    EXPECT_EQ(a->getPosition(), Vec2(-80.f, 0.f));
    EXPECT_EQ(b->getPosition(), Vec2(40.f, 0.f));
    EXPECT_EQ(c->getPosition(), Vec2(120.f, 0.f));
    // Scaled heights 10, 60, 10 and two gaps of 5: 90 high, top item first.
    menu->alignItemsVertically();
    // From the top at 45: a takes 10, centre 40; 5 lower b runs from 30 to -30, centre 0; 5 lower
    // c runs from -35 to -45, centre -40.
    EXPECT_EQ(a->getPosition(), Vec2(0.f, 40.f));
    EXPECT_EQ(b->getPosition(), Vec2(0.f, 0.f));
    EXPECT_EQ(c->getPosition(), Vec2(0.f, -40.f));
}

TEST_F(MenuTest, HitTestFollowsTheItemsScale) {
    RecordingItem* item = addMenuWithItem("a");
    item->setScale(0.5f);  // now 50 × 25 around the centre: x 135..185
    // x 200 is within the unscaled item (110 to 210) but outside the scaled one, so a hit test
    // that ignored the scale would react here.
    press(Vec2(200.f, 240.f));
    release(Vec2(200.f, 240.f));
    EXPECT_TRUE(events.empty());
    press(Vec2(180.f, 245.f));
    release(Vec2(180.f, 245.f));
    // The four events of a full tap: selected, unselected, activate and callback.
    EXPECT_EQ(events.size(), 4u);
}

}  // namespace
