// A node that draws solid shapes given in its own space: dots, round-capped thick segments,
// rectangles and convex polygons. Shapes accumulate until clear(). Colours are straight alpha;
// the drawn alpha is the shape's alpha × the node's drawn opacity.
#pragma once

#include <vector>

#include "engine/render/Renderer.h"
#include "engine/scene/Node.h"

namespace engine {

class DrawNode : public Node {
public:
    static DrawNode* create();

    void drawDot(const Vec2& centre, float radius, const Color4F& color);
    // A segment `radius` thick on each side with half-disc caps at both ends.
    void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
    // Axis-aligned rectangle between two opposite corners.
    void drawSolidRect(const Vec2& origin, const Vec2& destination, const Color4F& color);
    // Points of a convex polygon in order (either winding); fewer than 3 draw nothing.
    void drawSolidPoly(const std::vector<Vec2>& points, const Color4F& color);
    void drawTriangle(const Vec2& a, const Vec2& b, const Vec2& c, const Color4F& color);
    void clear();

    // Triangle vertices held (3 per triangle), node space.
    const std::vector<Vertex>& getVertices() const { return vertices_; }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    DrawNode() = default;
    template <class T, class I>
    friend T* makeRef(I&&);

private:
    void fan(const Vec2& centre, const std::vector<Vec2>& rim, const Color4B& color);
    std::vector<Vertex> vertices_;
    std::vector<Vertex> scratch_;  // per-draw transformed copy, kept to avoid reallocations
};

}  // namespace engine
