// Recognising, among triangles already mapped to target pixels, the quads SDL can draw as a
// plain rectangle copy (internal to the SDL renderer's software path).
//
// SDL's software renderer rasterises textured triangles pixel by pixel with a texture
// coordinate interpolated per pixel, and turns some quads into scaled copies on its own (a
// scaling pass into a fresh surface for each copy that is partly off the target). A quad that is
// upright, of one colour and shows a texel-aligned rectangle of its texture can instead be drawn
// by SDL_RenderCopy from a texture holding just those texels at the quad's pixel size, which
// runs SDL's surface blitters 1:1 (a row copy for opaque draws, its alpha blitters otherwise).
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
};

struct PixelCopy {
    PixelRect src;  // texels; empty for a solid colour
    PixelRect dst;  // target pixels
    bool flipX = false, flipY = false;
    Color4B color;
};

// Whether the two triangles v[0..2], v[3..5] (positions already in target pixels, y down;
// texture coordinates 0..1) fill one upright rectangle exactly once, in one colour, and — with a texture of
// texW × texH texels — show a texel-aligned rectangle of it, upright or mirrored. Solid quads
// (texW or texH 0) need only the rectangle and the colour. The rectangle's edges land on whole
// pixels as SDL's triangle path puts them (the pixel holding each corner, rounded down), so the
// copy covers the pixels the triangles would and quads that meet on an edge leave no gap.
bool findPixelCopy(const Vertex* v, int texW, int texH, PixelCopy& out);

}  // namespace engine
