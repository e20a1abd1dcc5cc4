// Drawing of a map's tile layers: one batch of triangles per tileset and layer.
#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/tilemap/TmxMap.h"

namespace engine {

namespace {

// Texture coordinates of a tile's four corners (in the order bottom-left, bottom-right,
// top-right, top-left of the cell) after Tiled's flips. Tiled flips diagonally first, then
// horizontally and vertically, so a destination corner is mapped back in the reverse order.
void cornerUvs(uint32_t gid, float u0, float v0, float u1, float v1, Vec2 out[4]) {
    // Corners in image space: x right, y down.
    const float corners[4][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        float x = corners[i][0], y = corners[i][1];
        if (gid & TMX_FLIPPED_VERTICALLY) y = 1 - y;
        if (gid & TMX_FLIPPED_HORIZONTALLY) x = 1 - x;
        if (gid & TMX_FLIPPED_DIAGONALLY) std::swap(x, y);
        out[i] = Vec2(u0 + x * (u1 - u0), v0 + y * (v1 - v0));
    }
}

// The cells [first, last] of one axis whose tile (a picture `extent` long standing at
// origin + index × step) may meet [lo, hi]. One cell of margin each side: the bounds only have
// to hold every visible tile, never to be tight.
void visibleCells(float lo, float hi, float origin, float step, float extent, int count, int& first, int& last) {
    const double a = std::floor((double(lo) - double(origin) - double(extent)) / double(step)) - 1.0;
    const double b = std::ceil((double(hi) - double(origin)) / double(step)) + 1.0;
    first = int(std::clamp(a, 0.0, double(count)));
    last = int(std::clamp(b, -1.0, double(count - 1)));
}

}  // namespace

void TmxMap::draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) {
    if (data_.orientation != "orthogonal") return;  // only orthogonal maps are drawn
    if (!texturesLoaded_) loadTextures();
    const float mapHeight = data_.pixelHeight();
    // The target's visible part in map units: tiles wholly outside it are not sent, so a long
    // map costs what one screen of it costs.
    Rect visible;
    bool cull = false;
    if (renderer.getVisibleWorldRect(visible) &&
        std::fabs(nodeToWorld.a * nodeToWorld.d - nodeToWorld.b * nodeToWorld.c) > 1e-12f) {
        visible = nodeToWorld.inverse().apply(visible);
        cull = std::isfinite(visible.getMinX()) && std::isfinite(visible.getMaxX()) &&
               std::isfinite(visible.getMinY()) && std::isfinite(visible.getMaxY());
    }
    std::vector<Vertex> batch;
    for (const TmxTileLayer& layer : data_.layers) {
        if (!layer.visible || layer.opacity <= 0.f) continue;
        if (layer.width <= 0 || layer.height <= 0 ||
            layer.gids.size() < std::size_t(layer.width) * std::size_t(layer.height))
            continue;  // hand-made data that does not hold the whole layer
        const Color4B color(color_, uint8_t(std::clamp(float(displayedOpacity) * layer.opacity, 0.f, 255.f)));
        for (std::size_t t = 0; t < data_.tilesets.size(); ++t) {
            const TmxTileset& ts = data_.tilesets[t];
            Texture2D* texture = textures_[t].get();
            if (!texture || ts.tileWidth <= 0 || ts.tileHeight <= 0) continue;
            const float imageW = float(ts.imageWidth > 0 ? ts.imageWidth : texture->getPixelsWide());
            const float imageH = float(ts.imageHeight > 0 ? ts.imageHeight : texture->getPixelsHigh());
            const int columns = ts.columns > 0 ? ts.columns : 1;
            const uint32_t lastGid = t + 1 < data_.tilesets.size() ? data_.tilesets[t + 1].firstGid : 0xFFFFFFFFu;
            batch.clear();
            int colFirst = 0, colLast = layer.width - 1, rowFirst = 0, rowLast = layer.height - 1;
            if (cull && data_.tileWidth > 0 && data_.tileHeight > 0) {
                visibleCells(visible.getMinX(), visible.getMaxX(), layer.offset.x + ts.tileOffset.x,
                             float(data_.tileWidth), float(ts.tileWidth), layer.width, colFirst, colLast);
                // Rows count down from the top: measured down from `top`, row r's picture spans
                // [(r + 1) × tileHeight − its height, (r + 1) × tileHeight].
                const float top = mapHeight - layer.offset.y - ts.tileOffset.y;
                visibleCells(top - visible.getMaxY(), top - visible.getMinY(),
                             float(data_.tileHeight) - float(ts.tileHeight), float(data_.tileHeight),
                             float(ts.tileHeight), layer.height, rowFirst, rowLast);
            }
            for (int row = rowFirst; row <= rowLast; ++row) {
                for (int col = colFirst; col <= colLast; ++col) {
                    const uint32_t gid = layer.gids[std::size_t(row) * std::size_t(layer.width) + std::size_t(col)];
                    const uint32_t id = tmxTileId(gid);
                    if (id == 0 || id < ts.firstGid || id >= lastGid) continue;
                    const uint32_t local = id - ts.firstGid;
                    if (ts.tileCount > 0 && local >= uint32_t(ts.tileCount)) continue;
                    // In float: a tileset without a tile count lets a gid reach far past the
                    // picture, and the pixel offset of such a tile does not fit an int.
                    const float sx = float(ts.margin) + float(local % uint32_t(columns)) *
                                                            (float(ts.tileWidth) + float(ts.spacing));
                    const float sy = float(ts.margin) + float(local / uint32_t(columns)) *
                                                            (float(ts.tileHeight) + float(ts.spacing));
                    Vec2 uv[4];
                    cornerUvs(gid, sx / imageW, sy / imageH, (sx + ts.tileWidth) / imageW,
                              (sy + ts.tileHeight) / imageH, uv);
                    // A tile's picture stands on the bottom-left corner of its cell (y up here).
                    const float x0 = float(col * data_.tileWidth) + layer.offset.x + ts.tileOffset.x;
                    const float y0 = mapHeight - float((row + 1) * data_.tileHeight) - layer.offset.y - ts.tileOffset.y;
                    const float x1 = x0 + float(ts.tileWidth), y1 = y0 + float(ts.tileHeight);
                    const Vec2 pos[4] = {nodeToWorld.apply(Vec2(x0, y0)), nodeToWorld.apply(Vec2(x1, y0)),
                                         nodeToWorld.apply(Vec2(x1, y1)), nodeToWorld.apply(Vec2(x0, y1))};
                    for (int k : {0, 1, 2, 0, 2, 3}) batch.push_back(Vertex{pos[k], color, uv[k]});
                }
            }
            if (!batch.empty()) renderer.drawTriangles(texture, batch.data(), int(batch.size()));
        }
    }
}

}  // namespace engine
