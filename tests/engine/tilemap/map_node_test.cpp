// The map as a node: opened through the search paths, sized in map units, and its tile layers
// drawn with Tiled's flips.
#include "TmxFixture.h"

#include "engine/core/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/tilemap/TmxMap.h"

namespace engine::test {
namespace {

class RecordingRenderer : public Renderer {
public:
    void drawTriangles(Texture2D* texture, const Vertex* vertices, int count) override {
        textures.push_back(texture);
        this->vertices.insert(this->vertices.end(), vertices, vertices + count);
    }
    void clear(const Color4B&) override {}
    void present() override {}
    AffineTransform getDesignToTarget() const override { return AffineTransform::IDENTITY; }
    std::vector<Texture2D*> textures;
    std::vector<Vertex> vertices;
};

class TmxMapNode : public TmxNodeFixture {};

TEST_F(TmxMapNode, OpensThroughTheSearchPathsAndKeepsGroupsAndProperties) {
    TmxMap* map = TmxMap::create("objects.tmx");
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->getContentSize(), Size(320, 160));
    EXPECT_EQ(map->getMapSize(), Size(10, 5));
    EXPECT_EQ(map->getTileSize(), Size(32, 32));
    EXPECT_EQ(map->getProperty("title").asString(), "Forest");
    EXPECT_TRUE(map->getProperty("nothing").isNull());
    ASSERT_NE(map->getObjectGroup("enemy"), nullptr);
    EXPECT_EQ(map->getObjectGroup("enemy")->objects.size(), 3u);
    EXPECT_EQ(map->getObjectGroup("none"), nullptr);
    EXPECT_EQ(map->getObjectGroups().size(), 4u);

    TmxMap* bare = TmxMap::create("no_groups.tmx");
    ASSERT_NE(bare, nullptr);
    EXPECT_TRUE(bare->getObjectGroups().empty());

    LogLines log;
    EXPECT_EQ(TmxMap::create("missing.tmx"), nullptr);
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(TmxMapNode, DrawsEachTileFromItsTilesetWithFlips) {
    TmxMap* map = TmxMap::create("layers_csv.tmx");
    ASSERT_NE(map, nullptr);
    map->setPosition(100, 50);
    RecordingRenderer renderer;
    map->draw(renderer, map->getNodeToWorldTransform(), 255);
    // Gids 1, 2, H|3, 0, V|1, HVD|2 on a 3 x 2 map of 16-point tiles: five tiles, one batch.
    ASSERT_EQ(renderer.textures.size(), 1u);
    ASSERT_NE(renderer.textures[0], nullptr);
    ASSERT_EQ(renderer.vertices.size(), 5u * 6u);
    struct Case {
        const char* what;
        int tile;  // drawing order of the tile
        Vec2 bottomLeft, uvAtBottomLeft, uvAtTopRight;
    };
    // The tileset is 2 x 2 tiles: tile 1 at uv (0..0.5, 0..0.5), 2 right of it, 3 below 1.
    const Case cases[] = {
        {"top-left cell, plain", 0, {100, 66}, {0, 0.5f}, {0.5f, 0}},
        {"top row, third cell, flipped horizontally", 2, {132, 66}, {0.5f, 1}, {0, 0.5f}},
        {"bottom row, second cell, flipped vertically", 3, {116, 50}, {0, 0}, {0.5f, 0.5f}},
        // H, V and D together mirror over the anti-diagonal: the corners on it stay.
        {"bottom row, third cell, all flips", 4, {132, 50}, {0.5f, 0.5f}, {1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Vertex& bl = renderer.vertices[std::size_t(c.tile) * 6];
        const Vertex& tr = renderer.vertices[std::size_t(c.tile) * 6 + 2];
        EXPECT_EQ(bl.position, c.bottomLeft);
        EXPECT_EQ(tr.position, c.bottomLeft + Vec2(16, 16));
        EXPECT_EQ(bl.uv, c.uvAtBottomLeft);
        EXPECT_EQ(tr.uv, c.uvAtTopRight);
    }
}

TEST_F(TmxMapNode, HiddenLayersAndMissingImagesDrawNothing) {
    RecordingRenderer renderer;
    TmxMap* map = TmxMap::create("objects.tmx");  // its only layer is hidden
    ASSERT_NE(map, nullptr);
    map->draw(renderer, AffineTransform::IDENTITY, 255);
    TmxMapData data = map->getData();
    data.layers[0].visible = true;  // its tileset's picture does not exist
    LogLines log;
    TmxMap* shown = TmxMap::createWithData(data);
    shown->draw(renderer, AffineTransform::IDENTITY, 255);
    data.layers[0].gids.resize(3);  // inconsistent hand-made data
    TmxMap::createWithData(data)->draw(renderer, AffineTransform::IDENTITY, 255);
    EXPECT_TRUE(renderer.vertices.empty());
}

}  // namespace
}  // namespace engine::test
