#include "engine/render/SpriteFrame.h"

#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
float contentScale() {
    return Director::getInstance()->getContentScaleFactor();
}
}  // namespace

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                 const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    return makeRef<SpriteFrame>([&](SpriteFrame* f) {
        f->texture_ = texture;
        f->rect_ = rectInPixels;
        f->rotated_ = rotated;
        f->offset_ = offsetInPixels;
        f->originalSize_ = originalSizeInPixels;
        return true;
    });
}

SpriteFrame* SpriteFrame::createOwned(Texture2D* texture, const Rect& rectInPixels, bool rotated,
                                      const Vec2& offsetInPixels, const Size& originalSizeInPixels) {
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    f->rect_ = rectInPixels;
    f->rotated_ = rotated;
    f->offset_ = offsetInPixels;
    f->originalSize_ = originalSizeInPixels;
    return f;
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    if (texture == nullptr) return nullptr;
    const Size px = texture->getContentSizeInPixels();
    return create(texture, Rect(0, 0, px.width, px.height), false, Vec2(), px);
}

SpriteFrame* SpriteFrame::clone() const {
    return create(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

Rect SpriteFrame::getRect() const {
    const float s = contentScale();
    return Rect(rect_.origin.x / s, rect_.origin.y / s, rect_.size.width / s, rect_.size.height / s);
}

Vec2 SpriteFrame::getOffset() const {
    return offset_ / contentScale();
}

Size SpriteFrame::getOriginalSize() const {
    const float s = contentScale();
    return Size(originalSize_.width / s, originalSize_.height / s);
}

}  // namespace engine
