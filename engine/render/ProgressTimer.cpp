/*
 * Draws a sprite cut down to a percentage of its size. The setters clamp their input, getShownRect
 * turns midpoint, change rate and percentage into a rectangle, and draw crops the sprite's quad to
 * it and sends the rest to the renderer.
 */
#include "engine/render/ProgressTimer.h"

#include <algorithm>

namespace engine {

ProgressTimer::ProgressTimer() {
    anchor_ = Vec2(0.5f, 0.5f);
}

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    return makeRef<ProgressTimer>([&](ProgressTimer* p) { return p->initWithSprite(sprite); });
}

bool ProgressTimer::initWithSprite(Sprite* sprite) {
    if (!init()) return false;
    setSprite(sprite);
    return true;
}

void ProgressTimer::setMidpoint(const Vec2& m) {
    midpoint_ = Vec2(std::clamp(m.x, 0.f, 1.f), std::clamp(m.y, 0.f, 1.f));
}

void ProgressTimer::setBarChangeRate(const Vec2& r) {
    barChangeRate_ = Vec2(std::clamp(r.x, 0.f, 1.f), std::clamp(r.y, 0.f, 1.f));
}

void ProgressTimer::setPercentage(float p) {
    percentage_ = std::clamp(p, 0.f, 100.f);
}

// The content size is taken from the sprite at this moment; a null sprite leaves it empty, and
// draw then shows nothing.
void ProgressTimer::setSprite(Sprite* sprite) {
    sprite_ = sprite;
    setContentSize(sprite ? sprite->getContentSize() : Size());
}

void ProgressTimer::setColor(const Color3B& color) {
    Node::setColor(color);
    if (sprite_) sprite_->setColor(color);
}

// With midpoint x 0.5, rate 1, 25 percent and width 200, f is 0.25 and the span runs from 75 to
// 125. With rate 0, f is 1 and the axis stays whole.
Rect ProgressTimer::getShownRect() const {
    const float alpha = percentage_ / 100.f;
    auto span = [&](float m, float rate, float size, float& lo, float& hi) {
        const float f = 1.f - rate * (1.f - alpha);
        lo = (m - m * f) * size;
        hi = (m + (1.f - m) * f) * size;
    };
    float x0, x1, y0, y1;
    span(midpoint_.x, barChangeRate_.x, contentSize_.width, x0, x1);
    span(midpoint_.y, barChangeRate_.y, contentSize_.height, y0, y1);
    return Rect(x0, y0, x1 - x0, y1 - y0);
}

void ProgressTimer::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    SpriteQuad quad;
    if (!sprite_ || !sprite_->getQuad(quad)) return;
    const Rect shown = getShownRect();
    if (shown.size.width <= 0.f || shown.size.height <= 0.f) return;
    const std::optional<SpriteQuad> cropped = cropQuad(quad, shown);
    if (!cropped) return;
    // Multiplies the two opacities as fractions of 255; adding 127 rounds to nearest, so 100 and
    // 101 give 40, not 39.
    const uint8_t opacity = uint8_t((unsigned(displayedOpacity) * sprite_->getOpacity() + 127) / 255);
    drawQuad(renderer, sprite_->getTexture(), *cropped, nodeToWorld, sprite_->drawColor(opacity));
}

}  // namespace engine
