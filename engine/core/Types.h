// Plain geometry and colour types shared by every engine module.
// Units: design points unless a function says otherwise; y grows upwards.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>

namespace engine {

// Whether two floats have the very same bits (so -0 differs from +0, and a NaN equals itself).
constexpr bool sameBits(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }

// A point or an offset, held by value and zero by default. The same type serves both, so the
// caller must pick the matching transform call: AffineTransform::apply() for points,
// applyToVector() for offsets.
struct Vec2 {
    float x = 0.f;
    float y = 0.f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    // The divisor is not checked: with IEEE floats a zero s yields infinities or NaN instead of an
    // error.
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(const Vec2& o) { x += o.x; y += o.y; return *this; }
    Vec2& operator-=(const Vec2& o) { x -= o.x; y -= o.y; return *this; }
    Vec2& operator*=(float s) { x *= s; y *= s; return *this; }
    // Exact comparison with no tolerance. Unlike sameBits(), it treats -0 and +0 as equal and a
    // NaN as different from itself.
    constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
    constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }

    float length() const { return std::sqrt(x * x + y * y); }
    float distance(const Vec2& o) const { return (*this - o).length(); }
    // Exact test: a component of 0.0001 left over from arithmetic makes this false.
    bool isZero() const { return x == 0.f && y == 0.f; }
};

struct Size {
    float width = 0.f;
    float height = 0.f;

    constexpr Size() = default;
    constexpr Size(float w, float h) : width(w), height(h) {}
    constexpr Size operator*(float s) const { return {width * s, height * s}; }
    constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
    constexpr bool operator!=(const Size& o) const { return !(*this == o); }
};

constexpr bool sameBits(const Vec2& a, const Vec2& b) { return sameBits(a.x, b.x) && sameBits(a.y, b.y); }
constexpr bool sameBits(const Size& a, const Size& b) { return sameBits(a.width, b.width) && sameBits(a.height, b.height); }

// Stored as the minimum corner plus a size, with the maximum edges computed on demand. The methods
// expect sizes that are not negative: with x 0 and width -10, getMaxX() is -10, below getMinX(),
// and containsPoint() rejects every point.
struct Rect {
    Vec2 origin;
    Size size;

    constexpr Rect() = default;
    constexpr Rect(float x, float y, float w, float h) : origin(x, y), size(w, h) {}
    constexpr Rect(Vec2 o, Size s) : origin(o), size(s) {}

    constexpr float getMinX() const { return origin.x; }
    constexpr float getMidX() const { return origin.x + size.width * 0.5f; }
    constexpr float getMaxX() const { return origin.x + size.width; }
    constexpr float getMinY() const { return origin.y; }
    constexpr float getMidY() const { return origin.y + size.height * 0.5f; }
    constexpr float getMaxY() const { return origin.y + size.height; }
    constexpr bool operator==(const Rect& o) const { return origin == o.origin && size == o.size; }

    // Edges count as inside, so a point on the border is contained.
    bool containsPoint(const Vec2& p) const {
        return p.x >= getMinX() && p.x <= getMaxX() && p.y >= getMinY() && p.y <= getMaxY();
    }
    // Rectangles that only share an edge do not intersect.
    bool intersectsRect(const Rect& r) const {
        return !(getMaxX() < r.getMinX() || r.getMaxX() < getMinX() || getMaxY() < r.getMinY() ||
                 r.getMaxY() < getMinY());
    }
    // Smallest rectangle covering both, including any gap between them; an empty rectangle is not
    // skipped, so do not start an accumulation from a default Rect unless the origin belongs in
    // the result.
    Rect unionWithRect(const Rect& r) const;
};

// Opaque 8-bit colour, white by default. Alpha is supplied separately when a Color4B is built from
// it.
struct Color3B {
    uint8_t r = 255, g = 255, b = 255;
    constexpr Color3B() = default;
    constexpr Color3B(uint8_t r_, uint8_t g_, uint8_t b_) : r(r_), g(g_), b(b_) {}
    constexpr bool operator==(const Color3B& o) const { return r == o.r && g == o.g && b == o.b; }
    constexpr bool operator!=(const Color3B& o) const { return !(*this == o); }

    // Declared here and defined in the source file, because the class is still incomplete inside
    // its own body and cannot hold an initialised constant of its own type.
    static const Color3B WHITE;
    static const Color3B BLACK;
    static const Color3B GRAY;  // (166, 166, 166): the pressed-button tint used everywhere
};

struct Color4B {
    uint8_t r = 255, g = 255, b = 255, a = 255;
    constexpr Color4B() = default;
    constexpr Color4B(uint8_t r_, uint8_t g_, uint8_t b_, uint8_t a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr Color4B(Color3B c, uint8_t a_) : r(c.r), g(c.g), b(c.b), a(a_) {}
    constexpr bool operator==(const Color4B& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

// Channels are nominally 0 to 1 but are not limited here, so arithmetic may leave that range;
// toColor4B() clamps when converting to bytes.
struct Color4F {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    constexpr Color4F() = default;
    constexpr Color4F(float r_, float g_, float b_, float a_) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color4F& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
    Color4B toColor4B() const;
};

// 2-D affine transform: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct AffineTransform {
    // The defaults form the identity, so a default-constructed transform leaves points where they
    // are. A quarter turn counter-clockwise is a 0, b 1, c -1, d 0: it takes (1, 0) to (0, 1).
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;

    static const AffineTransform IDENTITY;

    // For points, translation included: with scale 2 and tx 10, (3, 0) goes to (16, 0), whereas
    // applyToVector() gives (6, 0).
    constexpr Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Vector form: no translation.
    constexpr Vec2 applyToVector(const Vec2& v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
    Rect apply(const Rect& r) const;  // axis-aligned bounds of the transformed rectangle
    // (*this) then (other): result.apply(p) == other.apply(this->apply(p)).
    AffineTransform then(const AffineTransform& other) const;
    // Returns IDENTITY when the determinant is exactly zero, for example when one axis is scaled
    // to 0. A caller that must tell this case apart has to check the determinant itself.
    AffineTransform inverse() const;
    bool operator==(const AffineTransform& o) const {
        return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
    }
};

// Multiply degrees by this to get radians: 90 gives about 1.5708. Both factors are rounded floats,
// so converting there and back may differ in the last digits.
constexpr float DEG_TO_RAD = 0.017453292f;
constexpr float RAD_TO_DEG = 57.29578f;

}  // namespace engine
