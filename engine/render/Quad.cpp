#include "engine/render/Quad.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

// Design points; far below a pixel at any view scale the game uses.
constexpr float UPRIGHT_TOLERANCE = 1e-3f;

// Parameter range [lo, hi] (0..1 along from -> to) whose coordinate lies in [minV, maxV].
bool paramRange(float from, float to, float minV, float maxV, float& lo, float& hi) {
    const float span = to - from;
    if (span == 0.f) {
        lo = 0.f;
        hi = 1.f;
        return from >= minV && from <= maxV;
    }
    float a = (minV - from) / span;
    float b = (maxV - from) / span;
    if (a > b) std::swap(a, b);
    lo = std::max(a, 0.f);
    hi = std::min(b, 1.f);
    return lo < hi;
}

// A quad turned by a multiple of 90 degrees comes out of the float transform a hair off upright;
// make it exactly upright, so SDL's software renderer draws it as a copy (exact) instead of
// through its triangle filler (which misplaces texels of small magnified pictures).
void snapUpright(Vec2* w) {
    using C = SpriteQuad::Corner;
    auto close = [](float a, float b) { return std::fabs(a - b) < UPRIGHT_TOLERANCE; };
    auto same = [](float& a, float& b) { a = b = (a + b) * 0.5f; };
    if (close(w[C::BL].y, w[C::BR].y) && close(w[C::TL].y, w[C::TR].y) && close(w[C::BL].x, w[C::TL].x) &&
        close(w[C::BR].x, w[C::TR].x)) {
        same(w[C::BL].y, w[C::BR].y);
        same(w[C::TL].y, w[C::TR].y);
        same(w[C::BL].x, w[C::TL].x);
        same(w[C::BR].x, w[C::TR].x);
    } else if (close(w[C::BL].x, w[C::BR].x) && close(w[C::TL].x, w[C::TR].x) &&
               close(w[C::BL].y, w[C::TL].y) && close(w[C::BR].y, w[C::TR].y)) {
        same(w[C::BL].x, w[C::BR].x);
        same(w[C::TL].x, w[C::TR].x);
        same(w[C::BL].y, w[C::TL].y);
        same(w[C::BR].y, w[C::TR].y);
    }
}

bool isUpright(const Vec2* w) {
    using C = SpriteQuad::Corner;
    return (w[C::BL].y == w[C::BR].y && w[C::TL].y == w[C::TR].y && w[C::BL].x == w[C::TL].x &&
            w[C::BR].x == w[C::TR].x) ||
           (w[C::BL].x == w[C::BR].x && w[C::TL].x == w[C::TR].x && w[C::BL].y == w[C::TL].y &&
            w[C::BR].y == w[C::TR].y);
}

}  // namespace

std::optional<SpriteQuad> cropQuad(const SpriteQuad& q, const Rect& r) {
    using C = SpriteQuad::Corner;
    float s0, s1, t0, t1;
    if (!paramRange(q.position[C::BL].x, q.position[C::BR].x, r.getMinX(), r.getMaxX(), s0, s1))
        return std::nullopt;
    if (!paramRange(q.position[C::BL].y, q.position[C::TL].y, r.getMinY(), r.getMaxY(), t0, t1))
        return std::nullopt;
    auto at = [&](const Vec2* v, float s, float t) {
        return v[C::BL] + (v[C::BR] - v[C::BL]) * s + (v[C::TL] - v[C::BL]) * t;
    };
    SpriteQuad out;
    const float ss[4] = {s0, s1, s0, s1};
    const float ts[4] = {t0, t0, t1, t1};
    for (int i = 0; i < 4; ++i) {
        out.position[i] = at(q.position, ss[i], ts[i]);
        out.uv[i] = at(q.uv, ss[i], ts[i]);
    }
    return out;
}

void drawQuad(Renderer& renderer, Texture2D* texture, const SpriteQuad& q, const AffineTransform& nodeToWorld,
              const Color4B& color, bool opaque) {
    using C = SpriteQuad::Corner;
    Vec2 world[4];
    for (int i = 0; i < 4; ++i) world[i] = nodeToWorld.apply(q.position[i]);
    snapUpright(world);
    // SDL's software renderer draws two triangles that make an upright rectangle as a plain
    // (possibly mirrored) copy, which cannot show a picture turned by 90 degrees. A quad whose
    // texture axes are swapped against the screen's therefore draws from the transposed
    // texture, where they are not.
    Vec2 uv[4] = {q.uv[0], q.uv[1], q.uv[2], q.uv[3]};
    const Vec2 edge = world[C::BR] - world[C::BL];
    const Vec2 uvEdge = uv[C::BR] - uv[C::BL];
    const bool alongX = std::fabs(edge.x) >= std::fabs(edge.y);
    if (texture != nullptr && (alongX ? uvEdge.y != 0.f : uvEdge.x != 0.f)) {
        texture = texture->getTransposed();
        for (Vec2& t : uv) t = Vec2(t.y, t.x);
    }
    // Split along the diagonal from the target's top-left to its bottom-right corner: the
    // software renderer only recognises a rectangle whose second triangle holds both.
    int diagonal[2] = {C::TL, C::BR};
    int others[2] = {C::BL, C::TR};
    if (isUpright(world)) {
        const AffineTransform toTarget = renderer.getDesignToTarget();
        int topLeft = 0;
        float best = 0.f;
        for (int i = 0; i < 4; ++i) {
            const Vec2 t = toTarget.apply(world[i]);
            if (i == 0 || t.x + t.y < best) {
                best = t.x + t.y;
                topLeft = i;
            }
        }
        if (topLeft == C::BL || topLeft == C::TR) {
            diagonal[0] = C::BL, diagonal[1] = C::TR;
            others[0] = C::BR, others[1] = C::TL;
        }
    }
    const int order[6] = {others[0], diagonal[0], diagonal[1], diagonal[0], diagonal[1], others[1]};
    Vertex v[6];
    for (int i = 0; i < 6; ++i) v[i] = Vertex{world[order[i]], color, uv[order[i]]};
    if (opaque && color.a == 255)
        renderer.drawOpaqueTriangles(texture, v, 6);
    else
        renderer.drawTriangles(texture, v, 6);
}

}  // namespace engine
