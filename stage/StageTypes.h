// Queue records of the stage: objects, terrain rectangles and pictures waiting to be built.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/core/Types.h"
#include "engine/core/PropertyMap.h"

namespace morvek {

struct ObjectProperties;  // actors/GameObject.h

// One enemy or trigger waiting to be built: its map object's properties (with the placement keys
// the queueing step adds) and what building it reads of them, all read once when it is queued,
// so the walks that run every frame and the building of the node parse no text. The properties
// are shared, read-only, with the enemy built from it. Ordered by (order, orderX).
struct QueuedObject {
    std::shared_ptr<const ObjectProperties> properties;  // never null in a queue
    std::string type;
    engine::Rect rect;         // as TiledMapLoader::getObjectRect reads it: map units, top-left origin
    engine::Vec2 mapPosition;  // its map's position, stage units
    // Read for enemies only.
    engine::Vec2 anchor;       // anchor_x, anchor_y (0.5 when not given)
    float rotation = 0.f;      // custom_rotation, degrees
    int indexTiled = 0;        // the node's tag
    bool flippedX = false;     // from the tile id's flags
    bool flippedY = false;
    // The sort keys: the map's place in the pending list, then the map-local x.
    int order = 0;
    float orderX = 0.f;

    // The properties as queued (snapshots for tests and tools read the queue as maps).
    const engine::PropertyMap& map() const;
};

// One terrain rectangle waiting to be built. Ordered by the rectangle's x.
struct structCollision {
    int mapIndex = 0;      // position of its map in the pending list when read
    engine::Rect rect;     // stage units
};

// One picture waiting to be built. Ordered by position x. Its names are views of texts kept by
// the stage layer that queued it (a few dozen distinct names among thousands of records), valid
// as long as that layer lives.
struct structImageBack {
    std::string_view fileName;   // frame name without the "level%d/" prefix
    std::string_view frameName;  // the full frame name, with the prefix
    int z = 0;
    engine::Vec2 position;  // stage units
    engine::Vec2 anchor;    // always (0, 0) as built by the stage
    float scale = 1.f;
    bool flippedX = false;
    std::string_view nodeName;
    // Only "background3" pictures carry their object's properties (null: none); shared, read-only,
    // with the picture built from the record.
    std::shared_ptr<const ObjectProperties> properties;
    engine::Size size;            // measured size (transition pictures only)

    structImageBack() = default;
    structImageBack(const structImageBack&) = default;
    structImageBack(structImageBack&&) noexcept = default;
    structImageBack& operator=(const structImageBack&) = default;
    structImageBack& operator=(structImageBack&&) noexcept = default;
};

}  // namespace morvek
