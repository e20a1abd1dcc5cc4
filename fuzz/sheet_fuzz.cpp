// Sprite-sheet property lists: the plist reader, then the sheet's frame records.
#include <optional>

#include "engine/render/PlistReader.h"
#include "engine/render/SpriteSheetReader.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<engine::Value> root = engine::parsePlist(fuzz::asText(data, size), "fuzz.plist");
    if (!root) return 0;
    (void)engine::readSpriteSheet(*root, "fuzz.plist");
    return 0;
}
