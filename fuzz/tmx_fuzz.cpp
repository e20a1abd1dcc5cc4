// TMX maps: the map text, and after a NUL byte the text every external tileset reads as. A map
// that reads becomes a map node and is drawn, every tileset's picture standing in as a small
// texture, so the drawing's tile arithmetic sees the fuzzed numbers too.
#include <optional>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/tilemap/TmxMap.h"
#include "engine/tilemap/TmxReader.h"
#include "fuzz/FuzzInput.h"

namespace {

class CountingRenderer : public engine::Renderer {
public:
    void drawTriangles(engine::Texture2D*, const engine::Vertex* vertices, int count) override {
        for (int i = 0; i < count; ++i) sum_ += vertices[i].position.x + vertices[i].uv.y;
    }
    void clear(const engine::Color4B&) override {}
    void present() override {}
    engine::AffineTransform getDesignToTarget() const override { return engine::AffineTransform::IDENTITY; }

private:
    float sum_ = 0.f;
};

constexpr int PICTURE_PX = 16;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::asText(data, size);
    const auto [mapText, tilesetText] = fuzz::splitAtNul(text);
    const bool hasTileset = mapText.size() != text.size();
    const std::string tileset(tilesetText);
    const engine::TmxReader::FileLoader loader = [&](const std::string&) -> std::optional<std::string> {
        if (!hasTileset) return std::nullopt;
        return tileset;
    };
    std::optional<engine::TmxMapData> map = engine::TmxReader::parse(mapText, "maps/fuzz.tmx", loader);
    if (!map) return 0;
    // What the stage reads next: every gid's tileset, each group by name.
    for (const engine::TmxTileLayer& layer : map->layers)
        for (uint32_t gid : layer.gids) (void)map->tilesetForGid(gid);
    for (const engine::TmxObjectGroup& group : map->objectGroups) (void)map->getObjectGroup(group.name);

    engine::TextureCache& textures = engine::TextureCache::instance();
    for (const engine::TmxTileset& ts : map->tilesets) {
        if (ts.imagePath.empty() || textures.getTextureForKey(ts.imagePath) != nullptr) continue;
        engine::Texture2D* picture = engine::Texture2D::createWithPixels(
            std::vector<uint8_t>(std::size_t(PICTURE_PX * PICTURE_PX * 4), 255), PICTURE_PX, PICTURE_PX);
        textures.addTexture(ts.imagePath, picture);
    }
    if (engine::TmxMap* node = engine::TmxMap::createWithData(std::move(*map))) {
        CountingRenderer renderer;
        node->draw(renderer, engine::AffineTransform::IDENTITY, 255);
    }
    engine::AutoreleasePool::instance().clear();
    textures.removeAllTextures();
    return 0;
}
