// A TMX map as a node: its content size is the map's size in map units (tiles × tile size,
// points), its object groups and properties are kept as read, and its visible tile layers are
// drawn from their tilesets' images.
//
// Life cycle: TmxMap::create(file) reads the file through FileUtils (TmxReader) and returns
// null, after the reader's one log line, when it cannot. The data never changes afterwards;
// textures are loaded through TextureCache on the first draw.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Node.h"
#include "engine/tilemap/TmxReader.h"

namespace engine {

class Texture2D;

class TmxMap : public Node {
public:
    static TmxMap* create(const std::string& file);
    static TmxMap* createWithData(TmxMapData data);
    bool initWithFile(const std::string& file);
    bool initWithData(TmxMapData data);

    const TmxMapData& getData() const { return data_; }
    // The group of that name (the first, when several share it), or null.
    TmxObjectGroup* getObjectGroup(const std::string& name);
    const TmxObjectGroup* getObjectGroup(const std::string& name) const;
    const std::vector<TmxObjectGroup>& getObjectGroups() const { return data_.objectGroups; }
    // Tiles across and down.
    Size getMapSize() const { return Size(float(data_.width), float(data_.height)); }
    // Map units (points) per tile.
    Size getTileSize() const { return Size(float(data_.tileWidth), float(data_.tileHeight)); }
    const ValueMap& getProperties() const { return data_.properties; }
    // The map property of that name, or a null value.
    Value getProperty(const std::string& name) const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    TmxMap() = default;
    ~TmxMap() override;
    template <class T, class I>
    friend T* makeRef(I&&);

    void loadTextures();

    TmxMapData data_;
    std::vector<RefPtr<Texture2D>> textures_;  // per tileset, null where the image is missing
    bool texturesLoaded_ = false;
};

}  // namespace engine
