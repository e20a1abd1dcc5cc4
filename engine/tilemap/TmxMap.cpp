/*
 * Builds a map node from parsed TMX data and answers lookups by name. Both factories end in
 * initWithData, which stores the data and sizes the node. Textures wait for the first draw, which
 * calls loadTextures and then pairs textures_ with data_.tilesets by index.
 */
#include "engine/tilemap/TmxMap.h"

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

TmxMap::~TmxMap() = default;

TmxMap* TmxMap::create(const std::string& file) {
    return makeRef<TmxMap>([&](TmxMap* m) { return m->initWithFile(file); });
}

TmxMap* TmxMap::createWithData(TmxMapData data) {
    return makeRef<TmxMap>([&](TmxMap* m) { return m->initWithData(std::move(data)); });
}

bool TmxMap::initWithFile(const std::string& file) {
    std::optional<TmxMapData> data = TmxReader::readFile(file);
    return data && initWithData(std::move(*data));
}

bool TmxMap::initWithData(TmxMapData data) {
    if (!Node::init()) return false;
    data_ = std::move(data);
    setContentSize(Size(data_.pixelWidth(), data_.pixelHeight()));
    // Reset together, so a second init cannot leave draw pairing the new tilesets with the old
    // textures.
    textures_.clear();
    texturesLoaded_ = false;
    return true;
}

// The pointer aims into data_, so another initWithData invalidates it.
TmxObjectGroup* TmxMap::getObjectGroup(const std::string& name) {
    for (TmxObjectGroup& g : data_.objectGroups)
        if (g.name == name) return &g;
    return nullptr;
}

const TmxObjectGroup* TmxMap::getObjectGroup(const std::string& name) const { return data_.getObjectGroup(name); }

Value TmxMap::getProperty(const std::string& name) const {
    const auto it = data_.properties.find(name);
    return it == data_.properties.end() ? Value() : it->second;
}

void TmxMap::loadTextures() {
    // Set before loading, so a missing picture is not tried again on each draw.
    texturesLoaded_ = true;
    textures_.clear();
    for (const TmxTileset& ts : data_.tilesets) {
        Texture2D* texture = nullptr;
        if (!ts.imagePath.empty()) {
            // Beside the map first (as Tiled sees it); then by its name through the search paths,
            // since generated tileset pictures live in another resource root than the maps.
            std::string error;
            texture = TextureCache::instance().addImage(ts.imagePath, error);
            // For "maps/a.tmx" naming "t.png", "maps/t.png" is tried, then "t.png"; equal paths
            // skip the repeat.
            if (!texture && ts.image != ts.imagePath) texture = TextureCache::instance().addImage(ts.image, error);
            if (!texture) ENGINE_WARN("TMX tileset picture %s: %s", ts.imagePath.c_str(), error.c_str());
        }
        // Null is stored too, keeping indices aligned; draw skips it.
        textures_.emplace_back(texture);
    }
}

}  // namespace engine
