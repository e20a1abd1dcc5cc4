#include "engine/render/Quad.h"

#include <algorithm>

#include "engine/render/Renderer.h"

namespace engine {

namespace {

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

}  // namespace

std::optional<SpriteQuad> cropQuad(const SpriteQuad& q, const Rect& r) {
    using C = SpriteQuad::Corner;
    float s0, s1, t0, t1;
    if (!paramRange(q.position[C::BL].x, q.position[C::BR].x, r.getMinX(), r.getMaxX(), s0, s1)) return std::nullopt;
    if (!paramRange(q.position[C::BL].y, q.position[C::TL].y, r.getMinY(), r.getMaxY(), t0, t1)) return std::nullopt;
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
              const Color4B& color) {
    using C = SpriteQuad::Corner;
    static constexpr int ORDER[6] = {C::BL, C::BR, C::TL, C::TL, C::BR, C::TR};
    Vertex v[6];
    for (int i = 0; i < 6; ++i) v[i] = Vertex{nodeToWorld.apply(q.position[ORDER[i]]), color, q.uv[ORDER[i]]};
    renderer.drawTriangles(texture, v, 6);
}

}  // namespace engine
