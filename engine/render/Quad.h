// A textured rectangle in node space, as sprites and their relatives draw it: corners in the
// order bottom-left, bottom-right, top-left, top-right of the picture as shown (after flips the
// "left" corner may lie right of the "right" one), each with its texture coordinate (0..1, v down).
#pragma once

#include <optional>

#include "engine/core/Types.h"

namespace engine {

class Renderer;
class Texture2D;

struct SpriteQuad {
    enum Corner { BL = 0, BR = 1, TL = 2, TR = 3 };
    Vec2 position[4];
    Vec2 uv[4];
};

// The part of an axis-aligned quad inside `nodeRect` (node space), texture coordinates
// interpolated; nullopt when nothing is left.
std::optional<SpriteQuad> cropQuad(const SpriteQuad& quad, const Rect& nodeRect);

// Two triangles through nodeToWorld, every vertex of one colour. `opaque`: the texels shown and
// the colour's alpha are all 255, so the renderer may write instead of blend.
void drawQuad(Renderer& renderer, Texture2D* texture, const SpriteQuad& quad,
              const AffineTransform& nodeToWorld, const Color4B& color, bool opaque = false);

}  // namespace engine
