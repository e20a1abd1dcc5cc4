// A menu: a layer-like node that lays out its items and routes one touch at a time to them.
//
// Placed at the window's centre by default; like a layer it ignores its anchor, so its origin
// sits at its position and the align functions centre the items on that origin.
//
// Touch handling: while the menu is running, visible and enabled it registers a swallowing
// one-finger listener with scene-graph priority (so a menu drawn above another gets the touch
// first). A touch that begins on an enabled, visible item is claimed and the item is selected;
// moving selects whichever item is under the finger; lifting unselects the item and activates it
// when the finger is still on it. A touch that begins on no item is not claimed and goes on to
// what lies below.
#pragma once

#include <initializer_list>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"

namespace engine {

class EventListenerTouchOneByOne;
class Touch;
class Event;

class Menu : public Layer {
public:
    static constexpr float DEFAULT_PADDING = 5.f;

    static Menu* create();
    static Menu* create(std::initializer_list<MenuItem*> items);
    template <class... Items>
    static Menu* create(MenuItem* first, Items*... rest) {
        return createWithArray({first, static_cast<MenuItem*>(rest)...});
    }
    static Menu* createWithArray(const std::vector<MenuItem*>& items);
    static Menu* createWithItem(MenuItem* item) { return createWithArray({item}); }
    bool init() override;
    virtual bool initWithArray(const std::vector<MenuItem*>& items);

    // Items are ordinary children (added with addChild); alignment and hit tests use the children
    // that are menu items, in drawing order.
    // Rows and columns centred on the menu's origin, using each item's content size × scale;
    // `padding` points between neighbours. Vertical layout runs top to bottom.
    void alignItemsHorizontally() { alignItemsHorizontallyWithPadding(DEFAULT_PADDING); }
    void alignItemsHorizontallyWithPadding(float padding);
    void alignItemsVertically() { alignItemsVerticallyWithPadding(DEFAULT_PADDING); }
    void alignItemsVerticallyWithPadding(float padding);

    // A disabled menu ignores touches (a touch already being tracked is let go: its item is
    // unselected and not activated).
    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return enabled_; }
    // The item under the touch that is being tracked, or null.
    MenuItem* getSelectedItem() const { return selectedItem_; }

    void onEnter() override;
    void onExit() override;

protected:
    Menu();
    ~Menu() override;
    template <class T, class I>
    friend T* makeRef(I&&);

    bool onTouchBegan(Touch* touch, Event* event);
    void onTouchMoved(Touch* touch, Event* event);
    void onTouchEnded(Touch* touch, Event* event);
    void onTouchCancelled(Touch* touch, Event* event);
    // The topmost enabled, visible item under a world point, or null.
    MenuItem* itemForTouch(const Vec2& worldPoint) const;
    bool canReceiveTouches() const;
    void releaseSelection(bool activate, const Vec2& worldPoint);

    bool enabled_ = true;
    bool tracking_ = false;
    MenuItem* selectedItem_ = nullptr;                // retained while tracked
    EventListenerTouchOneByOne* listener_ = nullptr;  // retained
};

}  // namespace engine
