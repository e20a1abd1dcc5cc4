/*
 * Draws a sprite frame as one textured quad. Making a sprite from an image, a frame name or a
 * texture ends in setSpriteFrame(SpriteFrame*), which stores the frame and sizes the node; a whole
 * texture is first wrapped in a frame, so drawing only has to know frames. On each draw(),
 * getQuad() works out corners and texture coordinates from the frame, the content size and the
 * flips. The quad is then dropped if it lies outside the visible area, or passed to drawQuad()
 * with its colour and an opaque hint.
 */
#include "engine/render/Sprite.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {
const Vec2 CENTRE_ANCHOR(0.5f, 0.5f);
}  // namespace

Sprite::Sprite() {
    anchor_ = CENTRE_ANCHOR;
}
Sprite::~Sprite() = default;

Sprite* Sprite::create() {
    return makeRef<Sprite>([](Sprite* s) { return s->init(); });
}
Sprite* Sprite::create(const std::string& imageFile) {
    return makeRef<Sprite>([&](Sprite* s) { return s->initWithFile(imageFile); });
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& frameName) {
    return makeRef<Sprite>([&](Sprite* s) { return s->initWithSpriteFrameName(frameName); });
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    return makeRef<Sprite>([&](Sprite* s) { return s->initWithSpriteFrame(frame); });
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    return makeRef<Sprite>([&](Sprite* s) { return s->initWithTexture(texture); });
}

bool Sprite::init() {
    return Node::init();
}

bool Sprite::initWithFile(const std::string& imageFile) {
    Texture2D* texture = TextureCache::instance().addImage(imageFile);  // logs when missing
    return texture != nullptr && initWithTexture(texture);
}

bool Sprite::initWithSpriteFrameName(const std::string& frameName) {
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (frame == nullptr) {
        ENGINE_ERROR("sprite: no sprite frame named '%s' (load its sheet first)", frameName.c_str());
        return false;
    }
    return initWithSpriteFrame(frame);
}

// Null fails here before the node is set up, whereas setSpriteFrame() accepts null as a sprite
// that shows nothing.
bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (frame == nullptr || !init()) return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::initWithTexture(Texture2D* texture) {
    if (texture == nullptr || !init()) return false;
    setTexture(texture);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    frame_ = frame;
    // The untrimmed size is used, so frames trimmed differently from equal originals keep the same
    // content box. Null shrinks the box to zero.
    setContentSize(frame ? frame->getOriginalSize() : Size());
}

void Sprite::setSpriteFrame(const std::string& frameName) {
    if (SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName(frameName))
        setSpriteFrame(frame);
}

void Sprite::setTexture(Texture2D* texture) {
    // Each call wraps the texture in a new frame, so getSpriteFrame() differs afterwards even for
    // the same texture.
    setSpriteFrame(texture ? SpriteFrame::createWithTexture(texture) : nullptr);
}

Texture2D* Sprite::getTexture() const {
    return frame_ ? frame_->getTexture() : nullptr;
}

// On false, q is left unwritten, so callers must check the result before using it.
bool Sprite::getQuad(SpriteQuad& q) const {
    if (!frame_ || frame_->getTexture() == nullptr) return false;
    const Texture2D* texture = frame_->getTexture();
    const float texW = float(texture->getPixelsWide());
    const float texH = float(texture->getPixelsHigh());
    // Both sizes are divisors for the texture coordinates below.
    if (texW <= 0.f || texH <= 0.f) return false;

    // Node space: the trimmed rectangle sits at its offset from the centre of the content.
    const Rect rect = frame_->getRect();
    const Size shown = rect.size;
    // With a 100x80 content box, a 40x20 rectangle and offset (10, -5), the centre is (60, 35), so
    // the quad runs from 40 to 80 across and from 25 to 45 up.
    const Vec2 centre = Vec2(contentSize_.width, contentSize_.height) * 0.5f + frame_->getOffset();
    float left = centre.x - shown.width * 0.5f, right = centre.x + shown.width * 0.5f;
    float bottom = centre.y - shown.height * 0.5f, top = centre.y + shown.height * 0.5f;
    // Flipping mirrors the picture and its trim offset inside the content box.
    if (flippedX_) {
        // Continuing that example, left becomes 60 and right 20. Left now exceeds right on
        // purpose: the texture coordinates stay with their corners, so the picture comes out
        // mirrored.
        left = contentSize_.width - left;
        right = contentSize_.width - right;
    }
    if (flippedY_) {
        bottom = contentSize_.height - bottom;
        top = contentSize_.height - top;
    }
    using C = SpriteQuad::Corner;
    q.position[C::BL] = Vec2(left, bottom);
    q.position[C::BR] = Vec2(right, bottom);
    q.position[C::TL] = Vec2(left, top);
    q.position[C::TR] = Vec2(right, top);

    // Texture space (pixels, y down). A rotated frame is stored turned 90 degrees clockwise:
    // the shown bottom-left corner is the stored top-left, the shown top-left the stored top-right.
    const Rect px = frame_->getRectInPixels();
    const float x = px.origin.x, y = px.origin.y, w = px.size.width, h = px.size.height;
    // w and h are the upright size, so a turned frame covers h across and w down in the texture.
    // For a 40x30 frame at (10, 20) in a 100x100 texture, BL is (0.1, 0.2), BR (0.1, 0.6), TL
    // (0.4, 0.2) and TR (0.4, 0.6).
    if (frame_->isRotated()) {
        q.uv[C::BL] = Vec2(x / texW, y / texH);
        q.uv[C::BR] = Vec2(x / texW, (y + w) / texH);
        q.uv[C::TL] = Vec2((x + h) / texW, y / texH);
        q.uv[C::TR] = Vec2((x + h) / texW, (y + w) / texH);
    } else {
        // Node space runs up and the texture runs down, so the bottom corners take y + h: the same
        // frame unturned has BL (0.1, 0.5) and TR (0.5, 0.2).
        q.uv[C::BL] = Vec2(x / texW, (y + h) / texH);
        q.uv[C::BR] = Vec2((x + w) / texW, (y + h) / texH);
        q.uv[C::TL] = Vec2(x / texW, y / texH);
        q.uv[C::TR] = Vec2((x + w) / texW, y / texH);
    }
    return true;
}

void Sprite::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    SpriteQuad quad;
    if (!getQuad(quad)) return;
    // A picture wholly outside what the target shows costs the renderer a batch and a clip for
    // nothing. Touching the edge counts as seen.
    Rect visible;
    // When the renderer reports no visible rectangle, the sprite is drawn without this test.
    if (renderer.getVisibleWorldRect(visible)) {
        Vec2 lo = nodeToWorld.apply(quad.position[0]), hi = lo;
        // A rotation or mirroring can make any corner the outermost, so the upright box is built
        // from all four. It may be larger than a turned quad, and a sprite just out of view can
        // still pass.
        for (int i = 1; i < 4; ++i) {
            const Vec2 p = nodeToWorld.apply(quad.position[i]);
            lo = Vec2(std::min(lo.x, p.x), std::min(lo.y, p.y));
            hi = Vec2(std::max(hi.x, p.x), std::max(hi.y, p.y));
        }
        if (!Rect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y).intersectsRect(visible)) return;
    }
    // Opacity is tested first, so a faded sprite never triggers the texel scan that isOpaque() may
    // need.
    const bool opaque = displayedOpacity == 255 && frame_->isOpaque();
    drawQuad(renderer, frame_->getTexture(), quad, nodeToWorld, drawColor(displayedOpacity), opaque);
}

}  // namespace engine
