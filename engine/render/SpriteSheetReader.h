// Interpretation of a texture-packer sprite sheet's property list into plain frame records,
// without touching textures or the frame cache (SpriteFrameCache builds frames from these).
//
// Formats 1 and 2 (keys frame / offset / rotated / sourceSize, geometry as "{{x,y},{w,h}}" text)
// and 3 (textureRect / spriteOffset / textureRotated / spriteSourceSize, plus aliases).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/Types.h"
#include "engine/core/Value.h"

namespace engine {

struct SpriteSheetFrame {
    std::string name;
    Rect rect;  // pixels in the texture; width/height as unrotated
    bool rotated = false;
    Vec2 offset;
    Size originalSize;
    std::vector<std::string> aliases;
};

struct SpriteSheetData {
    int format = 0;
    std::vector<SpriteSheetFrame> frames;  // in no particular order (the plist dictionary's)
    std::string textureName;               // from the metadata; empty when it names none
};

// Reads the root of a parsed sheet. A missing or unsupported format, a missing 'frames'
// dictionary or a frame with bad geometry gives nullopt and one error line naming `fileForLog`.
std::optional<SpriteSheetData> readSpriteSheet(const Value& root, const std::string& fileForLog);

}  // namespace engine
