/*
 * Turns each shape into triangles when it is requested and appends them to one vertex list in node
 * space. Dots and segments become a rim of points fanned around a centre, while rectangles and
 * triangles take the convex polygon path, fanned from its first point. Drawing works on a copy of
 * the list, so the stored shapes can be drawn again under another transform or opacity.
 */
#include "engine/render/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

constexpr float PI = 3.14159265f;
// Circles are polygons whose edges are at most this many points long, within these counts.
constexpr float MAX_ARC_EDGE = 3.f;
constexpr int MIN_CIRCLE_SEGMENTS = 12;
constexpr int MAX_CIRCLE_SEGMENTS = 128;

// Radius 10 gives 20.9, so 21 edges; radius 2 gives 5, raised to 12; radius 100 gives 210, cut to
// 128, where edges grow to about 4.9 points.
int circleSegments(float radius) {
    const int n = int(std::ceil(2.f * PI * radius / MAX_ARC_EDGE));
    return std::clamp(n, MIN_CIRCLE_SEGMENTS, MAX_CIRCLE_SEGMENTS);
}

}  // namespace

DrawNode* DrawNode::create() {
    return makeRef<DrawNode>([](DrawNode* n) { return n->init(); });
}

void DrawNode::fan(const Vec2& centre, const std::vector<Vec2>& rim, const Color4B& color) {
    const std::size_t n = rim.size();
    for (std::size_t i = 0; i < n; ++i) {
        vertices_.push_back(Vertex{centre, color, {}});
        vertices_.push_back(Vertex{rim[i], color, {}});
        // The modulo joins the last rim point to the first and closes the outline.
        vertices_.push_back(Vertex{rim[(i + 1) % n], color, {}});
    }
}

void DrawNode::drawDot(const Vec2& centre, float radius, const Color4F& color) {
    if (radius <= 0.f) return;
    const int n = circleSegments(radius);
    std::vector<Vec2> rim;
    rim.reserve(std::size_t(n));
    for (int i = 0; i < n; ++i) {
        const float a = 2.f * PI * float(i) / float(n);
        rim.push_back(centre + Vec2(std::cos(a), std::sin(a)) * radius);
    }
    fan(centre, rim, color.toColor4B());
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
    if (radius <= 0.f) return;
    const Vec2 delta = to - from;
    const float length = delta.length();
    // Equal ends have no direction, and the division below would be by zero.
    if (length == 0.f) {
        drawDot(from, radius, color);
        return;
    }
    // One convex outline (a capsule) so translucent colours do not double up where caps meet.
    const Vec2 dir = delta / length;
    const Vec2 normal(-dir.y, dir.x);
    const int half = std::max(circleSegments(radius) / 2, MIN_CIRCLE_SEGMENTS / 2);
    std::vector<Vec2> rim;
    rim.reserve(std::size_t(2 * (half + 1)));
    for (int i = 0; i <= half; ++i) {  // around `to`: +normal, +dir, -normal
        const float a = PI * float(i) / float(half);
        rim.push_back(to + (normal * std::cos(a) + dir * std::sin(a)) * radius);
    }
    // Starts where the first cap ended, on the -normal side, so the step from one cap to the other
    // forms a straight side; the wrap in fan() forms the opposite one.
    for (int i = 0; i <= half; ++i) {  // around `from`: -normal, -dir, +normal
        const float a = PI * float(i) / float(half);
        rim.push_back(from - (normal * std::cos(a) + dir * std::sin(a)) * radius);
    }
    fan((from + to) * 0.5f, rim, color.toColor4B());
}

void DrawNode::drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color) {
    drawSolidPoly({origin, Vec2(destination.x, origin.y), destination, Vec2(origin.x, destination.y)}, color);
}

void DrawNode::drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color) {
    if (points.size() < 3) return;
    const Color4B c = color.toColor4B();
    // n points give n - 2 triangles: a rectangle's 4 points become 2 triangles, 6 vertices.
    for (std::size_t i = 1; i + 1 < points.size(); ++i) {
        vertices_.push_back(Vertex{points[0], c, {}});
        vertices_.push_back(Vertex{points[i], c, {}});
        vertices_.push_back(Vertex{points[i + 1], c, {}});
    }
}

void DrawNode::drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color) {
    drawSolidPoly({a, b, c}, color);
}

void DrawNode::clear() {
    vertices_.clear();
}

void DrawNode::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    if (vertices_.empty() || displayedOpacity == 0) return;
    // Transforming vertices_ itself would apply the transform and the fade again at each draw.
    scratch_ = vertices_;
    for (Vertex& v : scratch_) {
        v.position = nodeToWorld.apply(v.position);
        // Adding 127 rounds to nearest: alpha 128 at opacity 127 is 63.75 and gives 64, where
        // plain division would give 63.
        v.color.a = uint8_t((unsigned(v.color.a) * displayedOpacity + 127) / 255);
    }
    renderer.drawTriangles(nullptr, scratch_.data(), int(scratch_.size()));
}

}  // namespace engine
