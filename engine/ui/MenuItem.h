// Menu items: the touchable children of a Menu.
//
// The menu drives an item through three calls: selected() when a touch begins on it (or moves
// onto it), unselected() when the touch leaves it or ends, and activate() when a touch ends on
// it. A subclass overriding any of them calls the base version (first, for selected/unselected,
// so the images are switched before it acts; activate calls the callback, so a subclass resets
// its own look before calling it).
//
// Every item has anchor (0.5, 0.5). Items hold no reference to their menu.
#pragma once

#include <functional>
#include <initializer_list>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"

namespace engine {

class MenuItem : public Node {
public:
    using Callback = std::function<void(Ref* sender)>;

    static MenuItem* create();
    static MenuItem* create(Callback callback);
    virtual bool initWithCallback(Callback callback);

    // Calls the callback with this item as sender, when enabled.
    virtual void activate();
    virtual void selected();
    virtual void unselected();
    virtual void setEnabled(bool enabled);
    virtual bool isEnabled() const { return enabled_; }
    virtual bool isSelected() const { return selected_; }

    void setCallback(Callback callback) { callback_ = std::move(callback); }
    const Callback& getCallback() const { return callback_; }

    // The item's content rectangle in its parent's space, unscaled (position − anchor offset).
    Rect rect() const;
    // Whether a point in world space lies on the item (its content box in its own space, so
    // scale and rotation count).
    bool containsWorldPoint(const Vec2& worldPoint) const;

protected:
    MenuItem();
    ~MenuItem() override;
    template <class T, class I>
    friend T* makeRef(I&&);

    bool enabled_ = true;
    bool selected_ = false;
    Callback callback_;
};

// An item showing one of up to three picture nodes: the selected picture while pressed, the
// disabled one while disabled (the normal one when there is none of either). The pictures are
// children placed at the item's origin with anchor (0, 0); the content size is the normal
// picture's.
class MenuItemSprite : public MenuItem {
public:
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled = nullptr);
    static MenuItemSprite* create(Node* normal, Node* selected, Callback callback);
    static MenuItemSprite* create(Node* normal, Node* selected, Node* disabled, Callback callback);
    // A null normal picture is refused (false + one log line).
    virtual bool initWithNormalSprite(Node* normal, Node* selected, Node* disabled, Callback callback);

    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    virtual void setNormalImage(Node* image);
    virtual void setSelectedImage(Node* image);
    virtual void setDisabledImage(Node* image);
    Node* getNormalImage() const { return normalImage_; }
    Node* getSelectedImage() const { return selectedImage_; }
    Node* getDisabledImage() const { return disabledImage_; }

protected:
    MenuItemSprite();
    ~MenuItemSprite() override;
    template <class T, class I>
    friend T* makeRef(I&&);

    void replaceImage(Node*& slot, Node* image, int z);
    void updateImagesVisibility();

    Node* normalImage_ = nullptr;  // children (owned by the child list)
    Node* selectedImage_ = nullptr;
    Node* disabledImage_ = nullptr;
};

// An item that cycles through sub-items, showing the current one. activate() first switches to
// the next sub-item (wrapping), then calls the callback, so the callback reads the new index.
class MenuItemToggle : public MenuItem {
public:
    // Null items in the list are skipped; an empty list is refused.
    static MenuItemToggle* createWithCallback(Callback callback, std::initializer_list<MenuItem*> items);
    template <class... Items>
    static MenuItemToggle* createWithCallback(Callback callback, Items*... items) {
        return createWithCallback(std::move(callback), {static_cast<MenuItem*>(items)...});
    }
    static MenuItemToggle* createWithCallback(Callback callback, const std::vector<MenuItem*>& items);
    virtual bool initWithCallback(Callback callback, const std::vector<MenuItem*>& items);

    void activate() override;
    void selected() override;
    void unselected() override;
    void setEnabled(bool enabled) override;

    void addSubItem(MenuItem* item);
    const std::vector<MenuItem*>& getSubItems() const { return subItems_; }
    unsigned getSelectedIndex() const { return selectedIndex_; }
    // Out-of-range indices are ignored.
    virtual void setSelectedIndex(unsigned index);
    MenuItem* getSelectedItem() const;

protected:
    MenuItemToggle();
    ~MenuItemToggle() override;
    template <class T, class I>
    friend T* makeRef(I&&);
    using MenuItem::initWithCallback;

    std::vector<MenuItem*> subItems_;  // retained
    unsigned selectedIndex_ = 0;
    MenuItem* shown_ = nullptr;  // the sub-item currently added as a child
};

}  // namespace engine
