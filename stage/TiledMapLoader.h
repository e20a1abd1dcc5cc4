// The stage's conventions for reading map objects: groups by name, properties as numbers with
// defaults and an optional clamp at 0, tile ids, rectangles and trigger positions.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Types.h"
#include "engine/core/PropertyMap.h"
#include "engine/tilemap/TmxMap.h"

namespace morvek {

// The engine's map node and object group as the stage sees them.
using TiledMap = engine::TmxMap;
using TiledObjectGroup = engine::TmxObjectGroup;

class TiledMapLoader {
public:
    static TiledObjectGroup* getObjectGroup(TiledMap* map, const std::string& groupName);
    // A missing key is added with an empty value; empty text gives the default; negative results
    // become 0 when clamp is set. Text that is not a number reads as the default (logged once).
    static int getObjectInfoValue(engine::PropertyMap& object, const std::string& key, int defaultValue, bool clamp);
    static float getObjectInfoValue(engine::PropertyMap& object, const std::string& key, float defaultValue, bool clamp);
    // The same reading of a map that is not to be changed: a missing key reads as empty text.
    static int readObjectInfoValue(const engine::PropertyMap& object, const std::string& key, int defaultValue,
                                   bool clamp);
    static float readObjectInfoValue(const engine::PropertyMap& object, const std::string& key, float defaultValue,
                                     bool clamp);
    static uint32_t getObjectGID(engine::PropertyMap& object);
    // Origin (x, y + height), size (width, height): the top-left corner when y is the bottom edge.
    static engine::Rect getObjectRect(engine::PropertyMap& object);
    static engine::Vec2 getTypePositionFromTiledMap(TiledMap* map, const std::string& groupName,
                                                    const std::string& typeName, bool centre);
};

}  // namespace morvek
