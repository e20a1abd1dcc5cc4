// LayerColor's drawing, kept with the renderers: one untextured rectangle over the content size.
// The layer's colour alpha is its opacity, so the drawn opacity already carries it.
#include "engine/render/Renderer.h"
#include "engine/scene/Layer.h"

namespace engine {

void LayerColor::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    if (displayedOpacity == 0 || contentSize_.width <= 0.f || contentSize_.height <= 0.f) return;
    const Color4B color(color_, displayedOpacity);
    const Vec2 corners[4] = {nodeToWorld.apply(Vec2(0, 0)), nodeToWorld.apply(Vec2(contentSize_.width, 0)),
                             nodeToWorld.apply(Vec2(0, contentSize_.height)),
                             nodeToWorld.apply(Vec2(contentSize_.width, contentSize_.height))};
    const Vertex v[6] = {{corners[0], color, {}}, {corners[1], color, {}}, {corners[2], color, {}},
                         {corners[2], color, {}}, {corners[1], color, {}}, {corners[3], color, {}}};
    if (displayedOpacity == 255)
        renderer.drawOpaqueTriangles(nullptr, v, 6);
    else
        renderer.drawTriangles(nullptr, v, 6);
}

}  // namespace engine
