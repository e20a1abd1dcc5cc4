// Reader of Tiled's TMX maps (and their external .tsx tilesets) into plain records.
//
// Covers the maps Tiled 1.0 to 1.11 writes: map attributes, embedded and external tilesets,
// tile layers in XML, csv or base64 (uncompressed, zlib, gzip, zstd), layer groups (flattened,
// their offsets, opacity and visibility folded into the layers they hold), object groups and
// custom properties. Everything is read as text and bounded; a file that does not fit the
// format gives no map and one log line naming the file and the line where it broke.
//
// Coordinates: objects are converted to y-up map units (points). A rectangle's y becomes
// mapHeightPx − y − height; a tile object (one with a gid), whose y Tiled gives at its bottom
// edge, becomes mapHeightPx − y so its bottom stays its y.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/PropertyMap.h"
#include "engine/core/Types.h"
#include "engine/core/Value.h"

namespace engine {

// Tiled's flag bits in a gid; the tile id is what is left when all four are cleared.
constexpr uint32_t TMX_FLIPPED_HORIZONTALLY = 0x80000000u;
constexpr uint32_t TMX_FLIPPED_VERTICALLY = 0x40000000u;
constexpr uint32_t TMX_FLIPPED_DIAGONALLY = 0x20000000u;
constexpr uint32_t TMX_ROTATED_HEXAGONAL_120 = 0x10000000u;
constexpr uint32_t TMX_FLAG_BITS = 0xF0000000u;
inline uint32_t tmxTileId(uint32_t gid) { return gid & ~TMX_FLAG_BITS; }

// The allocator of gid arrays: cells a resize adds are left uninitialised (the decoders write
// every cell they keep, and a layer of a few hundred thousand cells is not worth zeroing first).
// So resize an array only to shrink it, or write the cells it adds.
template <class T>
class TmxNoInitAllocator : public std::allocator<T> {
public:
    template <class U>
    struct rebind {
        using other = TmxNoInitAllocator<U>;
    };
    TmxNoInitAllocator() noexcept = default;
    template <class U>
    TmxNoInitAllocator(const TmxNoInitAllocator<U>&) noexcept {}
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args>
    void construct(U* p, Args&&... args) {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};
using TmxGids = std::vector<uint32_t, TmxNoInitAllocator<uint32_t>>;

struct TmxTileset {
    uint32_t firstGid = 1;
    std::string name;
    std::string source;  // the .tsx file as written in the map, empty for an embedded tileset
    int tileWidth = 0, tileHeight = 0;
    int spacing = 0, margin = 0;
    int tileCount = 0, columns = 0;
    Vec2 tileOffset;           // Tiled's drawing offset, x right and y DOWN, in pixels
    std::string image;         // image path as written (relative to the tileset's file)
    std::string imagePath;     // the same, joined to the folder of the file that named it
    int imageWidth = 0, imageHeight = 0;
    ValueMap properties;
    std::map<uint32_t, ValueMap> tileProperties;  // by local tile id
};

struct TmxTileLayer {
    std::string name;
    int id = 0;
    int width = 0, height = 0;  // tiles
    bool visible = true;
    float opacity = 1.f;
    Vec2 offset;                // pixels, x right and y DOWN (as Tiled writes it)
    TmxGids gids;               // width × height, rows from the top, flag bits kept
    ValueMap properties;
};

struct TmxObjectGroup {
    std::string name;
    std::vector<PropertyMap> objects;  // in file order, every value text
    ValueMap properties;
};

struct TmxMapData {
    std::string version, tiledVersion;
    std::string orientation = "orthogonal";
    std::string renderOrder = "right-down";
    int width = 0, height = 0;          // tiles
    int tileWidth = 0, tileHeight = 0;  // map units (points) per tile
    std::string backgroundColor;
    ValueMap properties;
    std::vector<TmxTileset> tilesets;   // ordered by firstGid
    std::vector<TmxTileLayer> layers;   // drawing order
    std::vector<TmxObjectGroup> objectGroups;

    float pixelWidth() const { return float(width) * float(tileWidth); }
    float pixelHeight() const { return float(height) * float(tileHeight); }
    const TmxObjectGroup* getObjectGroup(const std::string& name) const;
    // The tileset a gid's tile belongs to (flag bits ignored), or null for gid 0 / no tileset.
    const TmxTileset* tilesetForGid(uint32_t gid) const;
};

class TmxReader {
public:
    // Largest map or layer accepted, in tiles; larger ones are refused as corrupt.
    static constexpr long long MAX_TILES = 4LL * 1024 * 1024;
    static constexpr int MAX_TILE_SIZE = 4096;
    static constexpr int MAX_DIMENSION = 65536;

    // Text of an external tileset by its path (already joined to the map's folder), or nullopt.
    using FileLoader = std::function<std::optional<std::string>(const std::string& path)>;

    // Parses map text. `fileName` names the map in the log line and is the folder base for
    // external tilesets and images. Without a loader, external tilesets cannot be read.
    static std::optional<TmxMapData> parse(std::string_view text, const std::string& fileName,
                                           const FileLoader& loader = FileLoader());
    // Reads a map through FileUtils' search paths (tilesets next to it, by the same means).
    static std::optional<TmxMapData> readFile(const std::string& name);
};

// Joins a relative path to the folder of `file` ("maps/a.tmx" + "t.tsx" -> "maps/t.tsx").
std::string tmxJoinPath(const std::string& file, const std::string& relative);

}  // namespace engine
