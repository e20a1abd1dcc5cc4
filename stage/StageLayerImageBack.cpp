// The stage's pictures: records from the three background groups, repeated across their map where
// asked, ordered by x and built as scripted game objects when they come into reach.
#include <cstdio>
#include <set>

#include "actors/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/StringPool.h"
#include "stage/StageLayer.h"

namespace morvek {

namespace {

// Drawing depth by picture name; anything else is drawn at 0. All lie below the maps.
int depthOf(const std::string& picture) {
    static const std::unordered_map<std::string, int> depths = {
        {"main_back_sky.png", 1},      {"main_cloud.png", 2},          {"main_back_1_1.png", 3},
        {"main_back_1_2.png", 4},      {"main_back_1to2.png", 5},      {"main_back_2_1.png", 6},
        {"main_back_3_1.png", 7},      {"main_back_3_2.png", 8},       {"main_back_3to4_in.png", 9},
        {"main_back_3to4_out.png", 9}, {"main_back_4.png", 10},        {"main_back_5_1.png", 11},
        {"main_back_6.png", 12},       {"main_back_5to6.png", 13},     {"main_back_5_2.png", 14},
        {"main_castle.png", 15},
    };
    auto it = depths.find(picture);
    return it == depths.end() ? 0 : it->second;
}

std::string framePrefix(int stageNumber) {
    char prefix[32];
    // Stage 3 gives "level3/". initStageLoad builds the same prefix for the sizes it measures; the
    // two must stay alike, or measurePicture finds none of the names during a threaded load.
    std::snprintf(prefix, sizeof prefix, "level%d/", stageNumber);
    return prefix;
}

std::string textOf(const engine::PropertyMap& object, const char* key) {
    auto it = object.find(key);
    return it == object.end() ? std::string() : it->second.asString();
}

// A flag property: set when present with a text other than "0" and "false".
bool flagOf(const engine::PropertyMap& object, const char* key) {
    auto it = object.find(key);
    return it != object.end() && it->second.asBool();
}

// Three quarters of a source pixel, in stage units: consecutive copies overlap by this much so
// no seam shows.
float seamOverlap(float stageScale, float contentScale) { return 0.75f * stageScale / contentScale; }

// Where an object's picture starts: its rectangle origin (stage units) moved by its anchor share
// of the rectangle, plus the map's position.
engine::Vec2 basePosition(engine::PropertyMap& object, float scale, const engine::Vec2& mapPosition) {
    // With origin (100, 50), size 200 by 80, scale 2 and anchor (0.5, 0) the result is (400, 100)
    // plus the map's position. The readers may add missing keys to the object, so callers pass a
    // copy of the map's entry.
    const engine::Rect r = TiledMapLoader::getObjectRect(object);
    const engine::Vec2 anchor(TiledMapLoader::getObjectInfoValue(object, "anchor_x", 0.f, true),
                              TiledMapLoader::getObjectInfoValue(object, "anchor_y", 0.f, true));
    return r.origin * scale +
           engine::Vec2(r.size.width * scale * anchor.x, r.size.height * scale * anchor.y) + mapPosition;
}

// The kept names of one picture and its drawing depth, read once for all its copies.
struct PictureNames {
    std::string_view fileName;
    std::string_view frameName;
    int z = 0;
};

// Under mtx (the pool is the layer's).
PictureNames pictureNames(engine::StringPool& pool, const std::string& prefix, const std::string& picture) {
    // The joined name is a temporary, so the views have to come from the pool, whose text must
    // outlive the queued records.
    return {pool.intern(picture), pool.intern(prefix + picture), depthOf(picture)};
}

// Takes mtx itself, and std::mutex is not recursive: code that already holds it must call
// pictureNames instead.
PictureNames lockedPictureNames(engine::StringPool& pool, const std::string& prefix, const std::string& picture) {
    std::lock_guard<std::mutex> lock(mtx);
    return pictureNames(pool, prefix, picture);
}

structImageBack record(const PictureNames& names, float scale, const engine::Vec2& position,
                       std::string_view nodeName) {
    structImageBack r;
    r.fileName = names.fileName;
    r.frameName = names.frameName;
    r.z = names.z;
    // basePosition has already worked the anchor into the position, so the picture is placed by
    // its lower left corner.
    r.anchor = engine::Vec2(0.f, 0.f);
    r.scale = scale;
    r.position = position;
    r.flippedX = false;
    r.nodeName = nodeName;
    return r;
}

// Has its own mutex rather than mtx because createImageBack calls it while holding mtx; locking
// that again would deadlock.
void reportOnce(const std::string& what) {
    static std::mutex reportedMutex;  // the queueing steps run on the loading thread too
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(reportedMutex);
    if (reported.insert(what).second) ENGINE_WARN("StageLayer: %s", what.c_str());
}

}  // namespace

// Runs the queueing step on the calling thread. This context carries no table of sizes, so
// measurePicture asks the frame cache directly; publishing afterwards copies the last picture's
// name and position to the layer.
void StageLayer::initObjectImageBack(int k, TiledMap* map) {
    LoadContext context = mainThreadContext();
    queueImageBack(k, snapshotOf(map), context);
    publishLoadContext(context);
}

void StageLayer::initObjectImageBack2(int k, TiledMap* map) {
    LoadContext context = mainThreadContext();
    queueImageBack2(k, snapshotOf(map), context);
    publishLoadContext(context);
}

void StageLayer::initObjectImageBack3(int k, TiledMap* map) {
    LoadContext context = mainThreadContext();
    queueImageBack3(k, snapshotOf(map), context);
    publishLoadContext(context);
}

// Each object can give a transition picture, then its main picture, then copies of that up to the
// map's right edge. Records are appended in map order; sortQueues later orders them by x, which
// createImageBack relies on.
void StageLayer::queueImageBack(int k, const MapSnapshot& map, LoadContext& context) {
    const TiledObjectGroup* group = TiledMapLoader::getObjectGroup(map.map.get(), "background");
    if (!group) return;
    const float scale = context.stageScale;
    const float overlap = seamOverlap(scale, context.contentScale);
    const std::string prefix = framePrefix(context.stageNumber);
    for (const engine::PropertyMap& entry : group->objects) {
        engine::PropertyMap object = entry;
        engine::Vec2 base = basePosition(object, scale, map.position);

        const std::string change = textOf(object, "image_change");
        if (!change.empty()) {
            // A transition picture between two themes, placed before the main picture.
            engine::Size measured;
            if (measurePicture(context, prefix + change, measured)) {
                const engine::Size size = measured * scale;
                const float anchorPosX = TiledMapLoader::getObjectInfoValue(object, "anchor_pos_x", 0.f, false);
                // anchor_pos_x shifts the picture left by that share of its own width. A width of
                // 100 at scale 2 with share 1 starts at base.x - 200, and the 1.5 added next lets
                // its right edge reach 1.5 past the base, covering the seam.
                engine::Vec2 position = base - engine::Vec2(anchorPosX * size.width, 0.f);
                if (anchorPosX == 1.f) position.x += scale * 0.75f;
                char nodeName[48];
                std::snprintf(nodeName, sizeof nodeName, "background_imageback_%d", k);
                const bool flipped = flagOf(object, "custom_flipped_x");
                {
                    std::lock_guard<std::mutex> lock(mtx);
                    // nodeName is a stack buffer, so its text is interned; the pool is shared and
                    // needs the lock.
                    structImageBack r = record(pictureNames(imageBackNames_, prefix, change), scale, position,
                                               imageBackNames_.intern(nodeName));
                    r.flippedX = flipped;
                    r.size = size;
                    imageBackQueue.push_back(std::move(r));
                }
                // The main picture moves to the right end of the transition: with a size of 200
                // and an overlap of 1.5 it starts 198.5 further on. origin_pos keeps it at the
                // original base.
                if (!flagOf(object, "origin_pos")) base.x += size.width - overlap;
            } else {
                reportOnce("transition picture \"" + prefix + change + "\" is missing");
            }
            context.hasImageChangeBack = true;
            context.imageChangeBackFileName = change;
        }

        const std::string picture = textOf(object, "type");
        engine::Size measured;
        if (!measurePicture(context, prefix + picture, measured)) {
            reportOnce("picture \"" + prefix + picture + "\" is missing");
            continue;
        }
        const float advance = measured.width * scale - overlap;
        const PictureNames names = lockedPictureNames(imageBackNames_, prefix, picture);
        {
            std::lock_guard<std::mutex> lock(mtx);
            imageBackQueue.push_back(record(names, scale, base, "background"));
        }
        // With a base of 0, an advance of 198.5 and a right edge of 500, copies go to 198.5 and
        // 397, and x ends at 595.5. The lock is taken per copy, so the main thread can get in
        // between.
        float x = base.x + advance;
        // Copies cover the map up to its right edge (a picture narrower than the overlap is not
        // repeated).
        while (advance > 0.f && map.rightEdge > x) {
            std::lock_guard<std::mutex> lock(mtx);
            imageBackQueue.push_back(record(names, scale, engine::Vec2(x, base.y), "background"));
            x += advance;
        }
        context.hasImageBack = true;
        context.imageBackFileName = picture;
        // x is now where the next copy would have gone. Later objects overwrite these fields, so
        // the last one with a measured picture stands.
        context.imageBackPos = engine::Vec2(x, base.y);
    }
}

void StageLayer::queueImageBack2(int, const MapSnapshot& map, LoadContext& context) {
    const TiledObjectGroup* group = TiledMapLoader::getObjectGroup(map.map.get(), "background2");
    if (!group) return;
    const float scale = context.stageScale;
    const float overlap = seamOverlap(scale, context.contentScale);
    const std::string prefix = framePrefix(context.stageNumber);
    for (const engine::PropertyMap& entry : group->objects) {
        engine::PropertyMap object = entry;
        const engine::Vec2 base = basePosition(object, scale, map.position);
        const std::string picture = textOf(object, "type");
        // A picture that is not looped needs no width, so it is queued unmeasured; if its frame is
        // missing, that shows when createImageBack tries to build it.
        if (!flagOf(object, "custom_loop")) {
            std::lock_guard<std::mutex> lock(mtx);
            imageBackQueue.push_back(record(pictureNames(imageBackNames_, prefix, picture), scale, base, "background2"));
            continue;
        }
        engine::Size measured;
        if (!measurePicture(context, prefix + picture, measured)) {
            reportOnce("picture \"" + prefix + picture + "\" is missing");
            continue;
        }
        const float width = measured.width * scale;
        const PictureNames names = lockedPictureNames(imageBackNames_, prefix, picture);
        {
            std::lock_guard<std::mutex> lock(mtx);
            imageBackQueue.push_back(record(names, scale, base, "background2"));
        }
        // The first copy starts one unit before the picture's end, later ones follow at width
        // minus overlap. For width 200 and overlap 1.5 from base 0 that is 199, 397.5, 596. Unlike
        // in queueImageBack, a copy starting exactly on the right edge is still queued.
        float x = base.x + width - 1.f;
        const float advance = width - overlap;
        while (advance > 0.f && map.rightEdge >= x) {
            std::lock_guard<std::mutex> lock(mtx);
            imageBackQueue.push_back(record(names, scale, engine::Vec2(x, base.y), "background2"));
            x += advance;
        }
        context.hasImageBack = true;
        context.imageBackFileName = picture;
        context.imageBackPos = engine::Vec2(x, base.y);
    }
}

// Queues one record per object, with no measuring and no copies, and leaves the context's picture
// fields as they were.
void StageLayer::queueImageBack3(int, const MapSnapshot& map, LoadContext& context) {
    const TiledObjectGroup* group = TiledMapLoader::getObjectGroup(map.map.get(), "background3");
    if (!group) return;
    const float scale = context.stageScale;
    const std::string prefix = framePrefix(context.stageNumber);
    for (const engine::PropertyMap& original : group->objects) {
        engine::PropertyMap object = original;
        const std::string picture = textOf(object, "type");
        const engine::Vec2 position = basePosition(object, scale, map.position);
        // These pictures move by the actions written in their own properties, read here once.
        std::shared_ptr<const ObjectProperties> properties = ObjectProperties::make(original);
        // Locked after the properties are built, so the other thread is not held up by that work.
        // They come from the untouched entry, not from the copy basePosition may have added keys
        // to.
        std::lock_guard<std::mutex> lock(mtx);
        structImageBack r = record(pictureNames(imageBackNames_, prefix, picture), scale, position, "background3");
        r.properties = std::move(properties);
        imageBackQueue.push_back(std::move(r));
    }
}

engine::RefPtr<engine::Node> StageLayer::makeImageBack(const structImageBack& r) {
    GameObject* picture = GameObject::createWithSpriteFrameName(stageScale_, r.frameName);
    if (!picture) return {};
    picture->setObjectProperties(r.properties);
    picture->setScale(r.scale);
    picture->setAnchorPoint(r.anchor);
    picture->setPosition(r.position);
    // Transition pictures are shown as they were measured, mirrored when the map says so.
    picture->setFlippedX(r.flippedX);
    picture->setName(std::string(r.nodeName));
    return picture;
}

void StageLayer::createImageBack() {
    std::lock_guard<std::mutex> lock(mtx);
    dropAheadIfResorted();
    const float horizon = spawnHorizon();
    // The queue is sorted by x, so the walk can stop at the first record not yet within the
    // horizon; one exactly on it waits. mtx is held for the whole walk, so nothing called here,
    // doAction included, may lock it.
    while (!imageBackQueue.empty()) {
        const structImageBack& r = imageBackQueue.front();
        if (!(toView(r.position).x < horizon)) break;
        // Position 0 stands for the front record. A node built beforehand is used when there is
        // one, otherwise it is built now.
        engine::RefPtr<engine::Node> made = takeAhead(aheadImageBacks_, 0);
        if (!made) made = makeImageBack(r);
        if (auto* picture = static_cast<GameObject*>(made.get())) {
            addChild(picture, r.z);
            picture->doAction();
        } else {
            // A missing frame does not appear later: the record is dropped so the walk goes on.
            reportOnce("picture \"" + std::string(r.frameName) + "\" cannot be built; skipped");
        }
        // Comes last because r refers into the queue and is used until here.
        imageBackQueue.pop_front();
    }
}

}  // namespace morvek
