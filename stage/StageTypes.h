// Queue records of the stage: terrain rectangles and pictures waiting to be built.
#pragma once

#include <string>

#include "engine/core/Types.h"
#include "engine/core/PropertyMap.h"

namespace morvek {

// One terrain rectangle waiting to be built. Ordered by the rectangle's x.
struct structCollision {
    int mapIndex = 0;      // position of its map in the pending list when read
    engine::Rect rect;     // stage units
};

// One picture waiting to be built. Ordered by position x.
struct structImageBack {
    std::string fileName;  // frame name without the "level%d/" prefix
    int z = 0;
    engine::Vec2 position;  // stage units
    engine::Vec2 anchor;    // always (0, 0) as built by the stage
    float scale = 1.f;
    bool flippedX = false;
    std::string nodeName;
    engine::PropertyMap properties;  // only "background3" pictures carry their object's properties
    engine::Size size;            // measured size (transition pictures only)

    structImageBack() = default;
    structImageBack(const structImageBack&) = default;
    structImageBack(structImageBack&&) noexcept = default;
    structImageBack& operator=(const structImageBack&) = default;
    structImageBack& operator=(structImageBack&&) noexcept = default;
};

}  // namespace morvek
