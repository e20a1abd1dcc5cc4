// Tile layers drawn through a target that shows only part of the world: every tile that meets
// the visible part is still drawn (placement, scale, rotation, tiles taller than their cells),
// and a long map sends about one screen of tiles, not all of them.
#include "TmxFixture.h"

#include <set>
#include <utility>

#include "engine/core/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/tilemap/TmxMap.h"

namespace engine::test {
namespace {

class WindowRenderer : public Renderer {
public:
    void drawTriangles(Texture2D*, const Vertex* v, int count) override { vertices.insert(vertices.end(), v, v + count); }
    void clear(const Color4B&) override {}
    void present() override {}
    AffineTransform getDesignToTarget() const override { return AffineTransform::IDENTITY; }
    bool getVisibleWorldRect(Rect& out) const override {
        if (!window) return false;
        out = *window;
        return true;
    }
    const Rect* window = nullptr;
    std::vector<Vertex> vertices;
};

// A 60 × 20 map of `cell`-point cells, every cell holding tile 1 of a tileset of `tileW` × `tileH`.
std::string mapText(int cell, int tileW, int tileH) {
    std::string s = "<map version=\"1.0\" orientation=\"orthogonal\" width=\"60\" height=\"20\" tilewidth=\"" +
                    std::to_string(cell) + "\" tileheight=\"" + std::to_string(cell) +
                    "\">\n <tileset firstgid=\"1\" name=\"t\" tilewidth=\"" + std::to_string(tileW) +
                    "\" tileheight=\"" + std::to_string(tileH) +
                    "\" tilecount=\"1\" columns=\"1\">\n  <image source=\"tiles.png\" width=\"32\" height=\"32\"/>\n"
                    " </tileset>\n <layer name=\"g\" width=\"60\" height=\"20\"><data encoding=\"csv\">";
    for (int i = 0; i < 60 * 20; ++i) s += i ? ",1" : "1";
    return s + "</data></layer>\n</map>\n";
}

// Each drawn tile as the bounds of its six vertices.
std::vector<Rect> tiles(const std::vector<Vertex>& v) {
    std::vector<Rect> out;
    for (std::size_t i = 0; i + 6 <= v.size(); i += 6) {
        Rect r(v[i].position, Size(0, 0));
        for (std::size_t k = i; k < i + 6; ++k) r = r.unionWithRect(Rect(v[k].position, Size(0, 0)));
        out.push_back(r);
    }
    return out;
}

class TmxMapCull : public TmxNodeFixture {};

TEST_F(TmxMapCull, DrawsEveryTileThatMeetsTheVisiblePart) {
    struct Case {
        const char* what;
        int cell, tileW, tileH;
        Vec2 position;
        float scale, rotation;
        Rect window;
    };
    const Case cases[] = {
        {"plain, window inside the map", 16, 16, 16, {0, 0}, 1.f, 0.f, {200, 100, 120, 90}},
        {"moved and scaled", 16, 16, 16, {-300, 40}, 2.f, 0.f, {10, 60, 320, 240}},
        {"turned a quarter", 16, 16, 16, {400, -100}, 1.f, 90.f, {300, 0, 200, 150}},
        {"tiles twice as tall as their cells", 16, 16, 32, {0, 0}, 1.f, 0.f, {100, 10, 80, 60}},
        {"window past the map's end", 16, 16, 16, {0, 0}, 1.f, 0.f, {900, -50, 400, 100}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto data = TmxReader::parse(mapText(c.cell, c.tileW, c.tileH), "big.tmx");
        ASSERT_TRUE(data.has_value());
        TmxMap* map = TmxMap::createWithData(std::move(*data));
        ASSERT_NE(map, nullptr);
        map->setPosition(c.position);
        map->setScale(c.scale);
        map->setRotation(c.rotation);
        const AffineTransform toWorld = map->getNodeToWorldTransform();

        WindowRenderer all;
        map->draw(all, toWorld, 255);
        ASSERT_EQ(all.vertices.size(), 60u * 20u * 6u);
        WindowRenderer culled;
        culled.window = &c.window;
        map->draw(culled, toWorld, 255);

        std::set<std::pair<float, float>> drawn;
        for (const Rect& r : tiles(culled.vertices)) drawn.insert({r.getMinX(), r.getMinY()});
        std::size_t seen = 0;
        for (const Rect& r : tiles(all.vertices)) {
            if (!r.intersectsRect(c.window)) continue;
            ++seen;
            EXPECT_TRUE(drawn.count({r.getMinX(), r.getMinY()})) << "a visible tile at " << r.getMinX() << ", "
                                                                 << r.getMinY() << " was not drawn";
        }
        // About the visible tiles, never the whole layer.
        EXPECT_LE(drawn.size(), seen + 4 * 60u);
        EXPECT_LT(drawn.size(), 60u * 20u / 2);
    }
}

}  // namespace
}  // namespace engine::test
