/*
 * Turns sprite-frame names into the images of a menu item and animates its press. The shorter
 * create() forms fill in an empty name or callback and end in the longest one, which makes the
 * images. The press effect shares the resting scale and colour: selected() stores them,
 * unselected() and activate() read them back, so a press has to come before either.
 */
#include "screens/MenuItemSpriteFrame.h"

#include "engine/action/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace morvek {

namespace {

// Null for an empty name; a name missing from the cache is logged once here and gives no image.
engine::Node* imageFor(const std::string& frameName) {
    if (frameName.empty()) return nullptr;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) {
        ENGINE_WARN("MenuItemSpriteFrame: no sprite frame '%s' (is its sheet loaded?)", frameName.c_str());
        return nullptr;
    }
    return engine::Sprite::createWithSpriteFrame(frame);
}

}  // namespace

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normal, const std::string& selected,
                                                 const std::string& disabled, Callback callback) {
    engine::Node* normalImage = imageFor(normal);
    engine::Node* selectedImage = imageFor(selected);
    engine::Node* disabledImage = imageFor(disabled);
    // The selected and disabled images may be null; the item is still made without them.
    if (!normalImage) return nullptr;
    return engine::makeRef<MenuItemSpriteFrame>([&](MenuItemSpriteFrame* item) {
        return item->initWithNormalSprite(normalImage, selectedImage, disabledImage, std::move(callback));
    });
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normal, const std::string& selected,
                                                 Callback callback) {
    return create(normal, selected, std::string(), std::move(callback));
}

MenuItemSpriteFrame* MenuItemSpriteFrame::create(const std::string& normal, const std::string& selected,
                                                 const std::string& disabled) {
    return create(normal, selected, disabled, Callback());
}

void MenuItemSpriteFrame::runScaleTo(float sx, float sy) {
    engine::ScaleTo* scale = engine::ScaleTo::create(PRESS_DURATION, sx, sy);
    if (!scale) return;
    // The tag lets a later press, release or activation find and stop this action.
    scale->setTag(PRESS_ACTION_TAG);
    runAction(scale);
}

void MenuItemSpriteFrame::selected() {
    MenuItemSprite::selected();
    if (!isEnabled()) return;
    // With a resting scale of 1 and a ratio of 0.9, a press arriving at 0.95 during the release
    // still aims at 0.9, not 0.855.
    if (getActionByTag(PRESS_ACTION_TAG)) {
        stopActionByTag(PRESS_ACTION_TAG);
    } else {
        restingScale_ = engine::Vec2(getScaleX(), getScaleY());
        restingColor_ = getColor();
    }
    runScaleTo(selectedScaleRatio_ * restingScale_.x, selectedScaleRatio_ * restingScale_.y);
    setColor(selectedColor_);
}

void MenuItemSpriteFrame::unselected() {
    MenuItemSprite::unselected();
    if (!isEnabled()) return;
    stopActionByTag(PRESS_ACTION_TAG);
    runScaleTo(restingScale_.x, restingScale_.y);
    setColor(restingColor_);
}

void MenuItemSpriteFrame::activate() {
    if (!isEnabled()) return;
    // Stopped before the scale is set, or the running action would overwrite it on its next step.
    stopActionByTag(PRESS_ACTION_TAG);
    setScale(restingScale_.x, restingScale_.y);
    setColor(restingColor_);
    // Comes last because the callback may remove this item; no member is touched after it.
    MenuItemSprite::activate();
}

void MenuItemSpriteFrame::setColor(const engine::Color3B& color) {
    MenuItemSprite::setColor(color);
    for (engine::Node* image : {getNormalImage(), getSelectedImage(), getDisabledImage()}) {
        if (image) image->setColor(color);
    }
}

}  // namespace morvek
