// MenuItem and MenuItemSprite.
#include "engine/ui/MenuItem.h"

#include "engine/core/Log.h"

namespace engine {

// ---- MenuItem -------------------------------------------------------------------------------

MenuItem::MenuItem() {
    // With a centred anchor an item's position names its middle, which rect() below and the
    // toggle's placement of its sub-items both count on.
    anchor_ = Vec2(0.5f, 0.5f);
}
MenuItem::~MenuItem() = default;

MenuItem* MenuItem::create() {
    return create(Callback());
}

MenuItem* MenuItem::create(Callback callback) {
    return makeRef<MenuItem>([&](MenuItem* m) { return m->initWithCallback(std::move(callback)); });
}

bool MenuItem::initWithCallback(Callback callback) {
    if (!Node::init()) return false;
    callback_ = std::move(callback);
    return true;
}

void MenuItem::activate() {
    // Calling an empty std::function throws std::bad_function_call, so an item without a callback
    // has to return here just like a disabled one.
    if (!enabled_ || !callback_) return;
    // The callback may remove this item (or its whole menu); keep it alive until it returns.
    RefPtr<MenuItem> keep(this);
    Callback callback = callback_;  // the callback may also replace itself
    callback(this);
}

void MenuItem::selected() {
    selected_ = true;
}
void MenuItem::unselected() {
    selected_ = false;
}
void MenuItem::setEnabled(bool enabled) {
    enabled_ = enabled;
}

// For example, an item of 40 x 20 at position (100, 50) with anchor (0.5, 0.5) gives a rectangle
// with origin (80, 40).
Rect MenuItem::rect() const {
    return Rect(position_.x - contentSize_.width * anchor_.x, position_.y - contentSize_.height * anchor_.y,
                contentSize_.width, contentSize_.height);
}

// Converting the point into the item's own space undoes position, scale and rotation, so the test
// is against a plain box from (0, 0). A 40 x 20 item at scale 2 is hit across 80 x 40 points of
// its parent, which rect() would not report.
bool MenuItem::containsWorldPoint(const Vec2& worldPoint) const {
    const Vec2 local = convertToNodeSpace(worldPoint);
    return Rect(Vec2(), contentSize_).containsPoint(local);
}

// ---- MenuItemSprite -------------------------------------------------------------------------

MenuItemSprite::MenuItemSprite() = default;
MenuItemSprite::~MenuItemSprite() = default;

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled) {
    return create(normal, selected, disabled, Callback());
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Callback callback) {
    return create(normal, selected, nullptr, std::move(callback));
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled, Callback callback) {
    return makeRef<MenuItemSprite>([&](MenuItemSprite* m) {
        return m->initWithNormalSprite(normal, selected, disabled, std::move(callback));
    });
}

bool MenuItemSprite::initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback) {
    if (!normal) {
        ENGINE_ERROR("MenuItemSprite: no normal image (was its sprite frame or file found?)");
        return false;
    }
    if (!MenuItem::initWithCallback(std::move(callback))) return false;
    // The normal picture also sets the content size. All three share z 0 and overlap, so
    // visibility alone decides which one is seen.
    setNormalImage(normal);
    setSelectedImage(selected);
    setDisabledImage(disabled);
    return true;
}

void MenuItemSprite::replaceImage(Node*& slot, Node* image, int z) {
    // The slot doesn't own its node, the child list does. Without this return, setting the same
    // picture again would remove it, perhaps dropping its last reference, before adding it back.
    if (slot == image) return;
    if (slot) removeChild(slot, true);
    slot = image;
    if (image) {
        addChild(image, z);
        image->setAnchorPoint(Vec2(0.f, 0.f));
        image->setPosition(Vec2(0.f, 0.f));
    }
    // Needed for a null image too: once the selected picture is gone, the normal one may have to
    // show in its place.
    updateImagesVisibility();
}

void MenuItemSprite::setNormalImage(Node* image) {
    replaceImage(normalImage_, image, 0);
    // A null image empties the slot but leaves the former content size, so the touch area stays as
    // it was.
    if (image) setContentSize(image->getContentSize());
}

void MenuItemSprite::setSelectedImage(Node* image) {
    replaceImage(selectedImage_, image, 0);
}
void MenuItemSprite::setDisabledImage(Node* image) {
    replaceImage(disabledImage_, image, 0);
}

void MenuItemSprite::selected() {
    // The base call comes first because updateImagesVisibility() reads the flag it sets.
    MenuItem::selected();
    updateImagesVisibility();
}

void MenuItemSprite::unselected() {
    MenuItem::unselected();
    updateImagesVisibility();
}

void MenuItemSprite::setEnabled(bool enabled) {
    MenuItem::setEnabled(enabled);
    updateImagesVisibility();
}

void MenuItemSprite::updateImagesVisibility() {
    // Exactly one picture shows: disabled (when there is one) beats selected beats normal.
    const bool showDisabled = !enabled_ && disabledImage_;
    // A state without a picture of its own falls back to the normal one. Disabling doesn't clear
    // selected_, so an item enabled again while still selected shows its selected picture.
    const bool showSelected = enabled_ && selected_ && selectedImage_;
    if (normalImage_) normalImage_->setVisible(!showDisabled && !showSelected);
    if (selectedImage_) selectedImage_->setVisible(showSelected);
    if (disabledImage_) disabledImage_->setVisible(showDisabled);
}

}  // namespace engine
