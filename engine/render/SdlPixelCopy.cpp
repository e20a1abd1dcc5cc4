#include "engine/render/SdlPixelCopy.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// How far (in texels or pixels) a texture coordinate × size or a quad's width may lie from a
// whole number and still count as one: float round-off of the view's mapping, not a real offset.
constexpr float WHOLE_TOLERANCE = 0.01f;

// Corners of the rectangle as two bits: bit 0 = right edge, bit 1 = bottom edge (target y down).
constexpr int CORNERS = 4;

bool sameColor(const Color4B& a, const Color4B& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool samePoint(const Vec2& a, const Vec2& b) {
    return a.x == b.x && a.y == b.y;
}

// The whole number `value` stands for, or false when it is not near one.
bool wholeNumber(float value, int& out) {
    const float r = std::round(value);
    if (std::fabs(value - r) > WHOLE_TOLERANCE || std::fabs(r) > float(1 << 30)) return false;
    out = int(r);
    return true;
}

// The three corners of one triangle as a bit set; 0 unless they are three different corners.
int cornerSet(const int* corner) {
    const int set = (1 << corner[0]) | (1 << corner[1]) | (1 << corner[2]);
    return (corner[0] != corner[1] && corner[1] != corner[2] && corner[0] != corner[2]) ? set : 0;
}

}  // namespace

bool findPixelCopy(const Vertex* v, int texW, int texH, PixelCopy& out) {
    for (int i = 1; i < 6; ++i)
        if (!sameColor(v[i].color, v[0].color)) return false;
    float x0 = v[0].position.x, x1 = x0, y0 = v[0].position.y, y1 = y0;
    for (int i = 1; i < 6; ++i) {
        x0 = std::min(x0, v[i].position.x);
        x1 = std::max(x1, v[i].position.x);
        y0 = std::min(y0, v[i].position.y);
        y1 = std::max(y1, v[i].position.y);
    }
    if (!(x1 > x0 && y1 > y0)) return false;  // also rejects NaN

    int corner[6];
    for (int i = 0; i < 6; ++i) {
        const Vec2& p = v[i].position;
        if ((p.x != x0 && p.x != x1) || (p.y != y0 && p.y != y1)) return false;
        corner[i] = (p.x == x1 ? 1 : 0) | (p.y == y1 ? 2 : 0);
    }
    // Each triangle holds three corners and misses the opposite one of the other's: together
    // they cover the rectangle once, split along one diagonal.
    const int first = cornerSet(corner), second = cornerSet(corner + 3);
    if (first == 0 || second == 0 || ((first ^ second) != 0b1001 && (first ^ second) != 0b0110)) return false;

    out.dst = PixelRect{int(std::floor(x0)), int(std::floor(y0)), 0, 0};
    out.dst.w = int(std::floor(x1)) - out.dst.x;
    out.dst.h = int(std::floor(y1)) - out.dst.y;
    out.color = v[0].color;
    out.flipX = out.flipY = false;
    out.src = PixelRect{};
    if (out.dst.w <= 0 || out.dst.h <= 0) return false;
    if (texW <= 0 || texH <= 0) return true;

    // One texture coordinate per corner; u may follow x only and v y only.
    const Vec2* uv[CORNERS] = {nullptr, nullptr, nullptr, nullptr};
    for (int i = 0; i < 6; ++i) {
        const Vec2*& seen = uv[corner[i]];
        if (seen == nullptr)
            seen = &v[i].uv;
        else if (!samePoint(*seen, v[i].uv))
            return false;
    }
    if (uv[0]->x != uv[2]->x || uv[1]->x != uv[3]->x || uv[0]->y != uv[1]->y || uv[2]->y != uv[3]->y)
        return false;
    const float uLeft = uv[0]->x * float(texW), uRight = uv[1]->x * float(texW);
    const float vTop = uv[0]->y * float(texH), vBottom = uv[2]->y * float(texH);
    int sx0, sx1, sy0, sy1;
    if (!wholeNumber(std::min(uLeft, uRight), sx0) || !wholeNumber(std::max(uLeft, uRight), sx1) ||
        !wholeNumber(std::min(vTop, vBottom), sy0) || !wholeNumber(std::max(vTop, vBottom), sy1))
        return false;
    if (sx0 < 0 || sy0 < 0 || sx1 > texW || sy1 > texH) return false;
    const int sw = sx1 - sx0, sh = sy1 - sy0;
    if (sw <= 0 || sh <= 0) return false;
    out.src = PixelRect{sx0, sy0, sw, sh};
    out.flipX = uRight < uLeft;
    out.flipY = vBottom < vTop;
    return true;
}

}  // namespace engine
