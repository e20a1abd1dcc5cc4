// Decoding of a tile layer's <data> element. Private to engine/tilemap.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <pugixml.hpp>

#include "engine/tilemap/TmxReader.h"

namespace engine::tmx {

// Decodes exactly `expected` gids from a <data> element (XML tiles, csv, or base64 with no,
// zlib, gzip or zstd compression) whose text is `text` (its child value, or its body taken out
// of the map text, CRs and all). Returns an empty text on success, else what is wrong.
std::string decodeLayerData(const pugi::xml_node& data, std::string_view text, std::size_t expected,
                            TmxGids& out);

// Base64 (whitespace ignored); false on any other character or bad padding.
bool decodeBase64(std::string_view text, std::vector<uint8_t>& out);

}  // namespace engine::tmx
