// The button of every screen: a sprite menu item built from sprite-frame names that, while
// pressed, tints itself with the selected colour and scales by the selected ratio, and springs
// back when released.
//
// Press effect: selected() captures the resting scale and colour — unless a press or release
// animation (the action tagged PRESS_ACTION_TAG) is still running, in which case the values
// captured before are kept, so a quick second press never takes a half-way scale for the
// resting one — then scales to ratio × resting over PRESS_DURATION and tints. unselected()
// animates back; activate() restores at once and then runs the callback. A disabled item
// switches images as the engine item does and otherwise does nothing.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/ui/MenuItem.h"

namespace morvek {

class MenuItemSpriteFrame : public engine::MenuItemSprite {
public:
    // Identifies the press and release scale actions so a new press or release can stop them.
    static constexpr int PRESS_ACTION_TAG = static_cast<int>(0xc0c05002u);
    static constexpr float PRESS_DURATION = 0.1f;

    // Each name is a frame of the sprite-frame cache; an empty name gives no image for that
    // state. Null when the normal image cannot be made.
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected,
                                       const std::string& disabled, Callback callback);
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected, Callback callback);
    // No callback yet (attached later with setCallback, or the item is a toggle's state).
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected,
                                       const std::string& disabled);
    // Target and member-function form: calls (target->*selector)(sender). The target is not
    // retained and must outlive the item (it is normally the layer that holds the menu).
    template <class T>
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected,
                                       const std::string& disabled, T* target, void (T::*selector)(engine::Ref*)) {
        return create(normal, selected, disabled, bind(target, selector));
    }
    template <class T>
    static MenuItemSpriteFrame* create(const std::string& normal, const std::string& selected, T* target,
                                       void (T::*selector)(engine::Ref*)) {
        return create(normal, selected, std::string(), bind(target, selector));
    }

    void setSelectedScaleRatio(float ratio) { selectedScaleRatio_ = ratio; }
    float getSelectedScaleRatio() const { return selectedScaleRatio_; }
    void setSelectedColor(const engine::Color3B& color) { selectedColor_ = color; }
    const engine::Color3B& getSelectedColor() const { return selectedColor_; }
    engine::Vec2 getRestingScale() const { return restingScale_; }
    const engine::Color3B& getRestingColor() const { return restingColor_; }

    void activate() override;
    void selected() override;
    void unselected() override;
    // The item draws nothing itself: its colour is carried to its images.
    void setColor(const engine::Color3B& color) override;

protected:
    MenuItemSpriteFrame() = default;
    template <class T, class I>
    friend T* engine::makeRef(I&&);

    template <class T>
    static Callback bind(T* target, void (T::*selector)(engine::Ref*)) {
        if (!target || !selector) return {};
        return [target, selector](engine::Ref* sender) { (target->*selector)(sender); };
    }
    void runScaleTo(float sx, float sy);

    float selectedScaleRatio_ = 1.f;
    engine::Vec2 restingScale_{1.f, 1.f};
    engine::Color3B restingColor_{255, 255, 255};
    engine::Color3B selectedColor_{255, 255, 255};
};

}  // namespace morvek
