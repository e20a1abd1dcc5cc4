#include "actors/GameCollision.h"

#include <cmath>
#include <string>

#include "actors/SpriteFrameMemo.h"
#include "engine/render/SpriteFrame.h"

namespace morvek {

using engine::Rect;

namespace {
// The piece is drawn invisible; any small frame gives it a content size to stretch.
constexpr const char* FRAME_NAME = "main_frame_pause.png";
}  // namespace

GameCollision* GameCollision::create() {
    return engine::makeRef<GameCollision>([](GameCollision* c) { return c->init(); });
}

bool GameCollision::init() {
    if (!engine::Sprite::init()) return false;
    // Not initWithSpriteFrameName, which calls back into this init(). A missing frame still
    // gives a usable (empty) sprite.
    static const std::string frameName = FRAME_NAME;  // looked up for every piece: named once
    static SpriteFrameMemo frames;                      // main thread only
    if (engine::SpriteFrame* frame = frames.find(frameName)) {
        setSpriteFrame(frame);
    }
    return true;
}

GameCollision::ContactSide GameCollision::classifyContact(const Rect& p, const Rect& c, float v) {
    const float w = p.size.width;
    const float h = p.size.height;
    const float inner = 1.f - 2.f * PROBE_INSET;  // the probes' long side: 0.7 of the hero
    // Hero quarters against the matching bands of the piece, each band one hero size deep.
    const Rect head(p.getMinX() + PROBE_INSET * w, p.getMinY() + (1.f - PROBE_DEPTH) * h, inner * w, PROBE_DEPTH * h);
    const Rect headBand(c.getMinX(), c.getMinY(), c.size.width, h);
    const Rect feet(p.getMinX() + PROBE_INSET * w, p.getMinY(), inner * w, PROBE_DEPTH * h);
    const Rect feetBand(c.getMinX(), c.getMaxY() - h, c.size.width, h);
    const Rect front(p.getMinX() + (1.f - PROBE_DEPTH) * w, p.getMinY() + PROBE_INSET * h, PROBE_DEPTH * w, inner * h);
    const Rect frontBand(c.getMinX(), c.getMinY(), w, c.size.height);

    const bool headHit = head.intersectsRect(headBand);
    const bool feetHit = feet.intersectsRect(feetBand);
    const bool frontHit = front.intersectsRect(frontBand);

    ContactSide out;
    out.dTop = headBand.getMinY() - head.getMaxY();
    out.dBottom = feetBand.getMaxY() - feet.getMinY();
    out.dFront = frontBand.getMinX() - front.getMaxX();
    const float top = std::fabs(out.dTop);
    const float bottom = std::fabs(out.dBottom);
    const float fwd = std::fabs(out.dFront);
    // Standing still counts as landing only this close to the surface.
    const bool restingOnTop = v == 0.f && bottom < PROBE_INSET * h;

    if (headHit && v > 0.f) {
        out.side = CollisionTop;
    } else if (feetHit && !frontHit) {
        out.side = v <= 0.f ? CollisionBottom : CollisionNone;
    } else if (frontHit && !feetHit) {
        out.side = CollisionFront;
    } else if (top < bottom && top < fwd) {
        out.side = v > 0.f ? CollisionTop : CollisionNone;
    } else if (bottom < fwd) {
        out.side = ((v < 0.f && bottom < h) || restingOnTop) ? CollisionBottom : CollisionNone;
    } else if (restingOnTop) {
        out.side = CollisionBottom;
    } else {
        out.side = fwd < PROBE_DEPTH * w ? CollisionFront : CollisionNone;
    }
    return out;
}

}  // namespace morvek
