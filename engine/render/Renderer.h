// The drawing interface nodes draw through. Coordinates handed in are design points in world
// space; the renderer maps them to its target's pixels (the view for the screen, 1:1 × content
// scale for an off-screen target). Implementations batch consecutive draws of one texture.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Types.h"

namespace engine {

class Texture2D;

struct Vertex {
    Vec2 position;  // design points, world space
    Color4B color;
    Vec2 uv;        // 0..1 in the texture
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // Triangles (every 3 vertices one); texture null = solid colour.
    virtual void drawTriangles(Texture2D* texture, const Vertex* vertices, int count) = 0;
    // As drawTriangles, for triangles the caller knows cover the target completely: every texel
    // they show (or the solid colour) and every vertex colour has alpha 255. A renderer may then
    // write instead of blend, which shows the same pixels. By default they are blended.
    virtual void drawOpaqueTriangles(Texture2D* texture, const Vertex* vertices, int count) {
        drawTriangles(texture, vertices, count);
    }
    // Begin a frame on the current target, clearing it to the colour.
    virtual void clear(const Color4B& color) = 0;
    // Present the frame (window) — a no-op for off-screen targets.
    virtual void present() = 0;
    // Design-space to target-pixel transform used for the current target.
    virtual AffineTransform getDesignToTarget() const = 0;
    // The part of world space (design points) the current target shows; a node of many parts
    // (a tile map) skips those wholly outside. By default everything counts as seen.
    virtual bool getVisibleWorldRect(Rect& out) const {
        (void)out;
        return false;
    }
};

}  // namespace engine
