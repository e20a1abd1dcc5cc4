/*
 * Keeps a list of sub-items and swaps the current one in as the toggle's child, so that one is
 * drawn. Index changes go through setSelectedIndex(), which also gives the toggle the size of the
 * sub-item shown. A touch arrives as selected() and unselected(), passed on to the current
 * sub-item, and then activate(), which advances the index before running the callback.
 */
#include "engine/core/Log.h"
#include "engine/ui/MenuItem.h"

namespace engine {

MenuItemToggle::MenuItemToggle() = default;

MenuItemToggle::~MenuItemToggle() {
    // Gives back the reference that addSubItem() took for each entry.
    for (MenuItem* item : subItems_) item->release();
}

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback,
                                                   std::initializer_list<MenuItem*> items) {
    return createWithCallback(std::move(callback), std::vector<MenuItem*>(items));
}

MenuItemToggle* MenuItemToggle::createWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    return makeRef<MenuItemToggle>(
        [&](MenuItemToggle* t) { return t->initWithCallback(std::move(callback), items); });
}

bool MenuItemToggle::initWithCallback(Callback callback, const std::vector<MenuItem*>& items) {
    if (!MenuItem::initWithCallback(std::move(callback))) return false;
    for (MenuItem* item : items)
        if (item) addSubItem(item);
    // Tested after the loop, so a list holding only null pointers is refused as well.
    if (subItems_.empty()) {
        ENGINE_ERROR("MenuItemToggle: no sub-items (were their images found?)");
        return false;
    }
    setSelectedIndex(0);
    return true;
}

void MenuItemToggle::addSubItem(MenuItem* item) {
    if (!item) return;
    item->retain();
    subItems_.push_back(item);
    // The first sub-item is shown at once, which gives the toggle a content size.
    if (subItems_.size() == 1) setSelectedIndex(0);
}

MenuItem* MenuItemToggle::getSelectedItem() const {
    return selectedIndex_ < subItems_.size() ? subItems_[selectedIndex_] : nullptr;
}

void MenuItemToggle::setSelectedIndex(unsigned index) {
    if (index >= subItems_.size()) return;
    selectedIndex_ = index;
    MenuItem* item = subItems_[index];
    // With the same node listed twice the index still moves on, but the node is already a child
    // and must not be added again.
    if (shown_ == item) return;
    // Sub-items are retained by the list, so leaving the child list does not free them; no
    // clean-up, so an item keeps its own actions for when it shows again.
    if (shown_) removeChild(shown_, false);
    shown_ = item;
    addChild(item);
    const Size s = item->getContentSize();
    setContentSize(s);
    // Sub-items are anchored at their centre, so half the size lines both boxes up: a 60 x 20 item
    // goes to (30, 10).
    item->setPosition(Vec2(s.width * 0.5f, s.height * 0.5f));
}

void MenuItemToggle::activate() {
    // The base version checks this too, but only after the index would have moved. With three
    // sub-items, index 2 advances to (2 + 1) % 3 = 0.
    if (!enabled_) return;
    // The state changes before the callback, which reads the new index.
    setSelectedIndex(unsigned((selectedIndex_ + 1) % subItems_.size()));
    MenuItem::activate();
}

void MenuItemToggle::selected() {
    MenuItem::selected();
    if (MenuItem* item = getSelectedItem()) item->selected();
}

void MenuItemToggle::unselected() {
    MenuItem::unselected();
    if (MenuItem* item = getSelectedItem()) item->unselected();
}

void MenuItemToggle::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    // Hidden sub-items are updated as well, since setSelectedIndex() doesn't adjust the state of
    // the one it brings in.
    for (MenuItem* item : subItems_) item->setEnabled(enabled);
}

}  // namespace engine
