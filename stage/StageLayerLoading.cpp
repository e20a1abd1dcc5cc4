// Opening and chaining the maps, queueing their objects, and the loading thread.
//
// Threading: the loading thread works on a LoadJob made on the main thread: its own list of the
// maps still pending (each held by a RefPtr, so the main thread may attach and release them
// meanwhile), their positions, the picture sizes it needs (measured here through the frame cache
// before the thread starts) and the load's fixed parameters. It touches nothing else of the
// layer but the four queues, always under mtx, and never the scene graph or a reference count:
// the job goes back to the main thread through the scheduler's main-thread queue, where its
// references are dropped and its picture state joins the layer's.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <system_error>
#include <thread>
#include <unordered_set>

#include "actors/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "engine/tilemap/TmxReader.h"
#include "stage/StageLayer.h"

namespace morvek {

std::mutex mtx;

struct StageLayer::LoadJob {
    engine::RefPtr<StageLayer> layer;  // kept alive until the job is back on the main thread
    engine::Scheduler* scheduler = nullptr;
    std::vector<MapSnapshot> maps;
    std::unordered_map<std::string, engine::Size> pictureSizes;
    LoadContext context;
    std::shared_ptr<LoadSync> sync;
};

namespace {

std::string stageMapFileName(int stage, int index) {
    char name[64];
    std::snprintf(name, sizeof name, "map%d_%d.tmx", stage, index);
    return name;
}

float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.f; }

// Order of the enemy and trigger queues: the map's place in the pending list, then map-local x.
bool objectBefore(const QueuedObject& a, const QueuedObject& b) {
    if (a.order != b.order) return a.order < b.order;
    return a.orderX < b.orderX;
}

void printThreadLine(const char* prefix) {
    std::lock_guard<std::mutex> lock(mtx);
    std::cout << prefix << std::this_thread::get_id() << '\n' << std::flush;
}

}  // namespace

void StageLayer::initStageCreate(int mapIndex) {
    const std::string file = stageMapFileName(stageNumber_, mapIndex);
    TiledMap* map = TiledMap::create(file);
    if (map) {
        const engine::Size content = map->getContentSize();
        if (mapIndex == 0) {
            const float visibleHeight = engine::Director::getInstance()->getVisibleSize().height;
            if (content.height > 0.f && visibleHeight > 0.f)
                stageScale_ = visibleHeight / content.height;
            else
                ENGINE_WARN("StageLayer: %s has no height (or there is no view); the stage scale stays %g",
                            file.c_str(), double(stageScale_));
        }
        map->setScale(stageScale_);
        const engine::Vec2 position(stageRect_.getMaxX(), stageRect_.getMinY());
        // Consecutive maps overlap by one unit.
        stageRect_.size.width += content.width * stageScale_ - 1.f;
        stageRect_.size.height = std::max(stageRect_.size.height, content.height * stageScale_);
        if (mapIndex == 1) startPos_ = position;
        map->setAnchorPoint(engine::Vec2(0.f, 0.f));
        map->setPosition(position);
        map->setName(file);
        map->setTag(mapIndex);
        pendingMaps.emplace_back(map);
        if (mapIndex == 0) addChild(map, Z_MAP);
    }
    ++initNextStageNo_;
}

void StageLayer::initStageData(int pendingPosition) {
    if (pendingPosition < 0 || std::size_t(pendingPosition) >= pendingMaps.size()) {
        ++initNextStageNo_;
        return;
    }
    LoadContext context = mainThreadContext();
    queueMapData(pendingPosition, snapshotOf(pendingMaps[std::size_t(pendingPosition)].get()), context);
    publishLoadContext(context);
}

StageLayer::LoadContext StageLayer::mainThreadContext() const {
    LoadContext context;
    context.stageNumber = stageNumber_;
    context.stageScale = stageScale_;
    const float contentScale = engine::Director::getInstance()->getContentScaleFactor();
    context.contentScale = contentScale > 0.f ? contentScale : 1.f;
    return context;
}

StageLayer::MapSnapshot StageLayer::snapshotOf(TiledMap* map) const {
    MapSnapshot snapshot;
    if (!map) return snapshot;
    snapshot.map = map;
    snapshot.position = map->getPosition();
    snapshot.rightEdge = map->getBoundingBox().getMaxX();
    return snapshot;
}

void StageLayer::publishLoadContext(const LoadContext& context) {
    if (context.hasImageBack) {
        imageBackFileName_ = context.imageBackFileName;
        imageBackPos_ = context.imageBackPos;
    }
    if (context.hasImageChangeBack) imageChangeBackFileName_ = context.imageChangeBackFileName;
    initNextStageNo_ += context.loadSteps;
}

void StageLayer::queueMapData(int k, const MapSnapshot& map, LoadContext& context) {
    queueEnemies(k, map);
    queueTriggers(k, map);
    queueCollisions(k, map, context);
    queueImageBack(k, map, context);
    queueImageBack2(k, map, context);
    queueImageBack3(k, map, context);
    ++context.loadSteps;
}

bool StageLayer::initObjectEnemy(int k, TiledMap* map) { return queueEnemies(k, snapshotOf(map)); }

void StageLayer::initObjectTrigger(int k, TiledMap* map) { queueTriggers(k, snapshotOf(map)); }

bool StageLayer::initObjectCollision(int k, TiledMap* map, bool) {
    return queueCollisions(k, snapshotOf(map), mainThreadContext());
}

namespace {

// Number of keys queueEnemies / queueTriggers add to each copied map object (indexTiled and
// tiledMapPositionX/Y): the copy is made with room for them so adding them never reallocates.
constexpr std::size_t PLACEMENT_KEYS = 3;

engine::PropertyMap withPlacementRoom(const engine::PropertyMap& entry) {
    engine::PropertyMap object;
    object.reserve(entry.size() + PLACEMENT_KEYS);
    object = entry;  // assignment keeps the reserved storage: it is large enough
    return object;
}

// A queued object's placement, read once from its properties (with the placement keys). The
// readings are TiledMapLoader's, without adding the keys they do not find.
QueuedObject queuedObject(engine::PropertyMap object, bool enemy) {
    QueuedObject queued;
    auto text = [&object](const char* key) {
        auto it = object.find(key);
        return it == object.end() ? std::string() : it->second.asString();
    };
    auto floatOf = [&object](const char* key) {
        auto it = object.find(key);
        return it == object.end() ? 0.f : it->second.asFloat();
    };
    auto number = [&object](const char* key, float defaultValue, bool clamp) {
        return TiledMapLoader::readObjectInfoValue(object, key, defaultValue, clamp);
    };
    queued.type = text("type");
    const float x = number("x", 0.f, false);
    const float y = number("y", 0.f, false);
    const float width = number("width", 0.f, true);
    const float height = number("height", 0.f, true);
    queued.rect = engine::Rect(x, y + height, width, height);
    queued.mapPosition = engine::Vec2(floatOf("tiledMapPositionX"), floatOf("tiledMapPositionY"));
    if (auto it = object.find("indexTiled"); it != object.end()) queued.order = it->second.asInt();
    if (auto it = object.find("x"); it != object.end()) queued.orderX = finiteOrZero(it->second.asFloat());
    if (enemy) {
        if (!text("gid").empty()) {
            const uint32_t gid = TiledMapLoader::getObjectGID(object);  // present: nothing is added
            queued.flippedX = (gid & engine::TMX_FLIPPED_HORIZONTALLY) != 0;
            queued.flippedY = (gid & engine::TMX_FLIPPED_VERTICALLY) != 0;
        }
        queued.anchor = engine::Vec2(number("anchor_x", 0.5f, true), number("anchor_y", 0.5f, true));
        queued.rotation = number("custom_rotation", 0.f, false);
        queued.indexTiled = TiledMapLoader::readObjectInfoValue(object, "indexTiled", 0, false);
    }
    queued.properties = ObjectProperties::make(std::move(object));
    return queued;
}

}  // namespace

const engine::PropertyMap& QueuedObject::map() const {
    return (properties ? properties : ObjectProperties::none())->map;
}

bool StageLayer::queueEnemies(int k, const MapSnapshot& map) {
    const TiledObjectGroup* group = TiledMapLoader::getObjectGroup(map.map.get(), "enemy");
    if (!group) return false;
    for (const engine::PropertyMap& entry : group->objects) {
        engine::PropertyMap object = withPlacementRoom(entry);
        object["indexTiled"] = engine::Value(k);
        object["tiledMapPositionX"] = engine::Value(map.position.x);
        object["tiledMapPositionY"] = engine::Value(map.position.y);
        QueuedObject queued = queuedObject(std::move(object), true);
        std::lock_guard<std::mutex> lock(mtx);
        enemyQueue.push_back(std::move(queued));
    }
    return true;
}

void StageLayer::queueTriggers(int k, const MapSnapshot& map) {
    const TiledObjectGroup* group = TiledMapLoader::getObjectGroup(map.map.get(), "trigger");
    if (!group) return;
    for (const engine::PropertyMap& entry : group->objects) {
        engine::PropertyMap object = withPlacementRoom(entry);
        object["indexTiled"] = engine::Value(k);
        object["tiledMapPositionX"] = engine::Value(map.position.x);
        object["tiledMapPositionY"] = engine::Value(map.position.y);
        QueuedObject queued = queuedObject(std::move(object), false);
        std::lock_guard<std::mutex> lock(mtx);
        triggerQueue.push_back(std::move(queued));
    }
}

bool StageLayer::queueCollisions(int k, const MapSnapshot& map, const LoadContext& context) {
    const TiledObjectGroup* group = TiledMapLoader::getObjectGroup(map.map.get(), "collision");
    if (!group) return false;
    const float s = context.stageScale;
    for (const engine::PropertyMap& entry : group->objects) {
        engine::PropertyMap object = entry;
        // The rectangle as the map gives it: y is its bottom edge.
        const float x = TiledMapLoader::getObjectInfoValue(object, "x", 0.f, false);
        const float y = TiledMapLoader::getObjectInfoValue(object, "y", 0.f, false);
        const float w = TiledMapLoader::getObjectInfoValue(object, "width", 0.f, true);
        const float h = TiledMapLoader::getObjectInfoValue(object, "height", 0.f, true);
        structCollision record;
        record.mapIndex = k;
        record.rect = engine::Rect(x * s + map.position.x, y * s + map.position.y, w * s, h * s);
        std::lock_guard<std::mutex> lock(mtx);
        collisionQueue.push_back(record);
    }
    return true;
}

void StageLayer::sortQueues() {
    {
        std::lock_guard<std::mutex> lock(mtx);
        ++queueOrder_;
        std::sort(enemyQueue.begin(), enemyQueue.end(), objectBefore);
    }
    {
        std::lock_guard<std::mutex> lock(mtx);
        ++queueOrder_;
        std::sort(triggerQueue.begin(), triggerQueue.end(), objectBefore);
    }
    {
        std::lock_guard<std::mutex> lock(mtx);
        ++queueOrder_;
        std::sort(imageBackQueue.begin(), imageBackQueue.end(), [](const structImageBack& a, const structImageBack& b) {
            return finiteOrZero(a.position.x) < finiteOrZero(b.position.x);
        });
    }
    {
        std::lock_guard<std::mutex> lock(mtx);
        ++queueOrder_;
        std::sort(collisionQueue.begin(), collisionQueue.end(), [](const structCollision& a, const structCollision& b) {
            return finiteOrZero(a.rect.origin.x) < finiteOrZero(b.rect.origin.x);
        });
    }
}

bool StageLayer::measurePicture(const LoadContext& context, const std::string& frameName, engine::Size& out) {
    if (context.pictureSizes) {
        auto it = context.pictureSizes->find(frameName);
        if (it == context.pictureSizes->end()) return false;
        out = it->second;
        return true;
    }
    engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) return false;
    out = frame->getOriginalSize();
    return true;
}

void StageLayer::runLoadJob(LoadJob& job) {
    for (std::size_t k = 0; k < job.maps.size(); ++k) {
        queueMapData(int(k), job.maps[k], job.context);
        sortQueues();
    }
}

bool StageLayer::startLoadingThread(std::function<void()> body) {
    try {
        std::thread(std::move(body)).detach();
        return true;
    } catch (const std::system_error& e) {
        ENGINE_WARN("StageLayer: the loading thread of stage %d could not start (%s); reading its maps now",
                    stageNumber_, e.what());
        return false;
    }
}

void StageLayer::initStageLoad() {
    if (loadStarted_) return;  // one load per layer
    loadStarted_ = true;
    printThreadLine("thread is: ");

    auto job = std::make_shared<LoadJob>();
    job->layer = this;
    job->scheduler = engine::Director::getInstance()->getScheduler();
    job->context = mainThreadContext();
    {
        std::lock_guard<std::mutex> lock(mtx);
        for (const auto& map : pendingMaps) job->maps.push_back(snapshotOf(map.get()));
    }
    // Measured here, where the frame cache and the content scale are the main thread's.
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "level%d/", stageNumber_);
    const LoadContext live = mainThreadContext();
    // Each picture is named by many objects (a crowded map repeats a few pictures): a name is
    // built and measured once, on its first sighting, so the frame that starts the load pays per
    // distinct picture rather than per object.
    std::unordered_set<std::string> seen;
    for (const MapSnapshot& map : job->maps) {
        for (const char* groupName : {"background", "background2"}) {
            const TiledObjectGroup* group = TiledMapLoader::getObjectGroup(map.map.get(), groupName);
            if (!group) continue;
            for (const engine::PropertyMap& object : group->objects) {
                for (const char* key : {"type", "image_change"}) {
                    auto it = object.find(key);
                    if (it == object.end()) continue;
                    std::string text = it->second.asString();
                    if (text.empty()) continue;
                    if (!seen.insert(std::move(text)).second) continue;
                    const std::string name = prefix + it->second.asString();
                    engine::Size size;
                    if (measurePicture(live, name, size)) job->pictureSizes.emplace(name, size);
                }
            }
        }
    }
    job->context.pictureSizes = &job->pictureSizes;
    loadSync_ = std::make_shared<LoadSync>();
    job->sync = loadSync_;

    auto finish = [](const std::shared_ptr<LoadJob>& done) {
        std::lock_guard<std::mutex> lock(done->sync->mutex);
        done->sync->finished = true;
        done->sync->done.notify_all();
    };
    const bool started = startLoadingThread([job]() mutable {
        printThreadLine("thread is: ");
        job->layer->runLoadJob(*job);
        std::shared_ptr<LoadSync> sync = job->sync;
        engine::Scheduler* scheduler = job->scheduler;
        // The job (and with it every reference it holds) is dropped on the main thread.
        scheduler->runOnMainThread([job = std::move(job)]() {
            StageLayer* layer = job->layer.get();
            layer->publishLoadContext(job->context);
            layer->dispatchThreadCallbacks();
        });
        std::lock_guard<std::mutex> lock(sync->mutex);
        sync->finished = true;
        sync->done.notify_all();
    });
    if (!started) {
        runLoadJob(*job);
        publishLoadContext(job->context);
        dispatchThreadCallbacks();
        finish(job);
    }
}

void StageLayer::initStageLoadSync() {
    if (loadStarted_) return;
    loadStarted_ = true;
    auto job = std::make_shared<LoadJob>();
    job->context = mainThreadContext();
    for (const auto& map : pendingMaps) job->maps.push_back(snapshotOf(map.get()));
    loadSync_ = std::make_shared<LoadSync>();
    runLoadJob(*job);
    publishLoadContext(job->context);
    dispatchThreadCallbacks();
    std::lock_guard<std::mutex> lock(loadSync_->mutex);
    loadSync_->finished = true;
}

bool StageLayer::waitForStageLoad(double seconds) const {
    if (!loadSync_) return false;
    std::unique_lock<std::mutex> lock(loadSync_->mutex);
    return loadSync_->done.wait_for(lock, std::chrono::duration<double>(seconds),
                                    [this] { return loadSync_->finished; });
}

void StageLayer::dispatchThreadCallbacks() { printThreadLine("dispatchThreadCallbacks thread is: "); }

}  // namespace morvek
