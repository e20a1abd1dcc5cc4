/*
 * Groups MenuItem children and turns touches into their selected, unselected and activate calls.
 * onEnter registers a listener, which onExit or the destructor removes. In between, onTouchBegan
 * picks the item under the finger, onTouchMoved follows the finger from item to item, and
 * releaseSelection ends the touch with or without activation. tracking_ stays true during a
 * claimed touch even while the finger is over no item; selectedItem_ is null or holds a retained
 * reference.
 */
#include "engine/ui/Menu.h"

#include <utility>

#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace engine {

Menu::Menu() = default;

Menu::~Menu() {
    if (selectedItem_) selectedItem_->release();
    // The listener's callbacks capture this, so it has to leave the dispatcher before the menu is
    // gone.
    if (listener_) {
        if (listener_->isRegistered())
            Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
}

Menu* Menu::create() {
    return createWithArray({});
}

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
    return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
    return makeRef<Menu>([&](Menu* m) { return m->initWithArray(items); });
}

bool Menu::init() {
    return initWithArray({});
}

bool Menu::initWithArray(const std::vector<MenuItem*>& items) {
    if (!Layer::init()) return false;
    const Size win = Director::getInstance()->getWinSize();
    setPosition(Vec2(win.width * 0.5f, win.height * 0.5f));
    int z = 0;
    for (MenuItem* item : items)
        if (item) addChild(item, z++);
    return true;
}

void Menu::alignItemsHorizontallyWithPadding(float padding) {
    // Starts at -padding because each item adds one padding but n items have n - 1 gaps. Widths
    // 100 and 60 with padding 10 give 170: x starts at -85 and the centres land at -35 and 55.
    float width = -padding;
    for (Node* child : getChildren())
        if (dynamic_cast<MenuItem*>(child))
            width += child->getContentSize().width * child->getScaleX() + padding;
    float x = -width * 0.5f;
    for (Node* child : getChildren()) {
        if (!dynamic_cast<MenuItem*>(child)) continue;
        const float w = child->getContentSize().width * child->getScaleX();
        child->setPosition(Vec2(x + w * 0.5f, 0.f));
        x += w + padding;
    }
}

void Menu::alignItemsVerticallyWithPadding(float padding) {
    float height = -padding;
    for (Node* child : getChildren())
        if (dynamic_cast<MenuItem*>(child))
            height += child->getContentSize().height * child->getScaleY() + padding;
    // Works downwards from the top, so the first item is highest: heights 40 and 20 with padding
    // 10 give centres at 15 and -25.
    float y = height * 0.5f;
    for (Node* child : getChildren()) {
        if (!dynamic_cast<MenuItem*>(child)) continue;
        const float h = child->getContentSize().height * child->getScaleY();
        child->setPosition(Vec2(0.f, y - h * 0.5f));
        y -= h + padding;
    }
}

void Menu::setEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (!enabled_) releaseSelection(false, Vec2());
}

void Menu::onEnter() {
    Layer::onEnter();
    if (listener_) return;
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(true);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener_, this);
}

void Menu::onExit() {
    releaseSelection(false, Vec2());
    if (listener_) {
        Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        std::exchange(listener_, nullptr)->release();
    }
    Layer::onExit();
}

bool Menu::canReceiveTouches() const {
    if (!enabled_ || !running_) return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible()) return false;
    return true;
}

MenuItem* Menu::itemForTouch(const Vec2& worldPoint) const {
    const std::vector<Node*>& children = getChildren();
    // Searched backwards, so where items overlap the last child wins.
    for (auto it = children.rbegin(); it != children.rend(); ++it) {
        auto* item = dynamic_cast<MenuItem*>(*it);
        if (item && item->isVisible() && item->isEnabled() && item->containsWorldPoint(worldPoint))
            return item;
    }
    return nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
    // One touch at a time: a second finger is refused until releaseSelection clears tracking_.
    if (tracking_ || !canReceiveTouches()) return false;
    MenuItem* item = itemForTouch(touch->getLocation());
    if (!item) return false;
    tracking_ = true;
    item->retain();
    selectedItem_ = item;
    item->selected();
    return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
    if (!tracking_) return;
    MenuItem* item = canReceiveTouches() ? itemForTouch(touch->getLocation()) : nullptr;
    if (item == selectedItem_) return;
    // The item calls below may drop the last other reference to the menu; this one keeps its
    // members valid until the method ends.
    RefPtr<Menu> keep(this);
    if (MenuItem* old = std::exchange(selectedItem_, nullptr)) {
        old->unselected();
        old->release();
    }
    if (item) {
        item->retain();
        selectedItem_ = item;
        item->selected();
    }
}

void Menu::onTouchEnded(Touch* touch, Event*) {
    releaseSelection(true, touch->getLocation());
}

void Menu::onTouchCancelled(Touch*, Event*) {
    releaseSelection(false, Vec2());
}

void Menu::releaseSelection(bool activate, const Vec2& worldPoint) {
    tracking_ = false;
    // Emptied before any item call, so a nested releaseSelection, such as from onExit when the
    // callback removes the menu, finds null and does not release the item twice.
    MenuItem* item = std::exchange(selectedItem_, nullptr);
    if (!item) return;
    // The item's callback may remove the menu and the item; both stay alive until it returns.
    RefPtr<Menu> keep(this);
    item->unselected();
    // Tested after unselected, which may have removed, hidden or disabled the item. A finger
    // lifted outside the item only unselects it.
    if (activate && item->getParent() == this && canReceiveTouches() && item->isVisible() &&
        item->isEnabled() && item->containsWorldPoint(worldPoint))
        item->activate();
    item->release();
}

}  // namespace engine
