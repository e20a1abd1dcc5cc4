/*
 * Describes a rectangle of a texture in pixels and reports it in points. The getters divide by the
 * Director's content scale factor on each call, so a change of scale needs no update here. clone()
 * and createWithTexture() build on create(). isOpaque() scans the texels once and keeps the answer
 * until the texture's generation changes.
 */
#include "engine/render/SpriteFrame.h"

#include <algorithm>
#include <cmath>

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
    // Comes straight from new rather than through makeRef(), so the caller takes charge of the
    // object.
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
    // Zero offset and an original size equal to the rectangle mean that nothing was trimmed.
    return create(texture, Rect(0, 0, px.width, px.height), false, Vec2(), px);
}

SpriteFrame* SpriteFrame::clone() const {
    return create(texture_.get(), rect_, rotated_, offset_, originalSize_);
}

Rect SpriteFrame::getRect() const {
    const float s = contentScale();
    // At scale 2, a 64x32 pixel rectangle at (10, 20) becomes 32x16 points at (5, 10).
    return Rect(rect_.origin.x / s, rect_.origin.y / s, rect_.size.width / s, rect_.size.height / s);
}

Vec2 SpriteFrame::getOffset() const {
    return offset_ / contentScale();
}

bool SpriteFrame::isOpaque() const {
    if (texture_ == nullptr) return false;
    // The stored answer holds only for the pixels it was computed from, hence the generation
    // check.
    if (opaqueKnown_ && opaqueGeneration_ == texture_->getGeneration()) return opaque_;
    opaqueKnown_ = true;
    opaqueGeneration_ = texture_->getGeneration();
    opaque_ = false;
    // The texels a draw may sample: the rectangle widened to whole texels (turned frames lie
    // size.height x size.width in the texture).
    const float w = rotated_ ? rect_.size.height : rect_.size.width;
    const float h = rotated_ ? rect_.size.width : rect_.size.height;
    // Rounded outwards and cut to the texture: x 10.5 with width 20 gives 10 to 31, so
    // half-covered texels at both edges are tested too.
    const int x0 = std::max(0, int(std::floor(rect_.origin.x)));
    const int y0 = std::max(0, int(std::floor(rect_.origin.y)));
    const int x1 = std::min(texture_->getPixelsWide(), int(std::ceil(rect_.origin.x + w)));
    const int y1 = std::min(texture_->getPixelsHigh(), int(std::ceil(rect_.origin.y + h)));
    opaque_ = texture_->isOpaqueRect(x0, y0, x1, y1);
    return opaque_;
}

Size SpriteFrame::getOriginalSize() const {
    const float s = contentScale();
    return Size(originalSize_.width / s, originalSize_.height / s);
}

}  // namespace engine
