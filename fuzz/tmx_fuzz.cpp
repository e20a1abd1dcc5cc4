// TMX maps: the map text, and after a NUL byte the text every external tileset reads as.
#include <optional>

#include "engine/tilemap/TmxReader.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = fuzz::asText(data, size);
    const auto [mapText, tilesetText] = fuzz::splitAtNul(text);
    const bool hasTileset = mapText.size() != text.size();
    const std::string tileset(tilesetText);
    const engine::TmxReader::FileLoader loader =
        [&](const std::string&) -> std::optional<std::string> {
        if (!hasTileset) return std::nullopt;
        return tileset;
    };
    const std::optional<engine::TmxMapData> map =
        engine::TmxReader::parse(mapText, "maps/fuzz.tmx", loader);
    if (!map) return 0;
    // What the map node and the stage read next: every gid's tileset, each group by name.
    for (const engine::TmxTileLayer& layer : map->layers)
        for (uint32_t gid : layer.gids) (void)map->tilesetForGid(gid);
    for (const engine::TmxObjectGroup& group : map->objectGroups) (void)map->getObjectGroup(group.name);
    (void)map->pixelWidth();
    (void)map->pixelHeight();
    return 0;
}
