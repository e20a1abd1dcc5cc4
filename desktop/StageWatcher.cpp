#include "desktop/StageWatcher.h"

#include <cstdio>
#include <filesystem>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/tilemap/TmxReader.h"
#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "stage/StageLayer.h"

namespace desktop {
namespace {
// A headless clock counts frames / 60, which may land a hair short of a whole second.
constexpr double CLOCK_SLACK = 1e-9;
}  // namespace

static_assert(StageWatcher::MAP_COUNT == morvek::StageLayer::TILEDMAP_COUNT,
              "the watcher must look at every map the stage reads: make MAP_COUNT follow TILEDMAP_COUNT");

StageWatcher::StageWatcher(int stage) : stage_(stage), stamps_(stampsOf(stage)) {}

std::string StageWatcher::mapFileName(int stage, int index) {
    char name[64];
    std::snprintf(name, sizeof name, "map%d_%d.tmx", stage, index);
    return name;
}

std::vector<StageWatcher::Stamp> StageWatcher::stampsOf(int stage) {
    namespace fs = std::filesystem;
    auto& files = engine::FileUtils::instance();
    // A map added below an earlier root, or removed, must be seen: the path cache is dropped.
    files.purgeCachedEntries();
    std::vector<Stamp> stamps(MAP_COUNT);
    for (int i = 0; i < MAP_COUNT; ++i) {
        Stamp& s = stamps[std::size_t(i)];
        s.path = files.fullPathForFilename(mapFileName(stage, i));
        if (s.path.empty()) continue;
        std::error_code ec;
        const auto time = fs::last_write_time(s.path, ec);
        const auto size = fs::file_size(s.path, ec);
        if (ec) {
            s = Stamp{};  // gone between the lookup and now
            continue;
        }
        s.modified = int64_t(time.time_since_epoch().count());
        s.size = uint64_t(size);
    }
    return stamps;
}

bool StageWatcher::reloadStage(int stage) {
    for (int i = 0; i < MAP_COUNT; ++i) {
        const std::string name = mapFileName(stage, i);
        if (!engine::FileUtils::instance().isFileExist(name)) continue;
        // The reader has logged the file and the place.
        if (!engine::TmxReader::readFile(name)) {
            ENGINE_WARN("watch: %s does not read; stage %d keeps running as it was", name.c_str(), stage);
            return false;
        }
    }
    auto* scene = morvek::GameScene::sceneWithGameMode(morvek::Normal, stage);
    morvek::GameLayer* layer = scene ? scene->getGameLayer() : nullptr;
    if (!layer || !layer->getStageLayer()) {
        ENGINE_WARN("watch: stage %d did not build; it keeps running as it was", stage);
        return false;
    }
    auto* director = engine::Director::getInstance();
    director->replaceScene(scene);
    // A reload from the pause screen starts the fresh stage at its tap-to-start screen, not paused.
    if (director->isPaused()) director->resume();
    return true;
}

bool StageWatcher::poll(double now) {
    if (!started_) {
        started_ = true;
        lastCheck_ = now;
        return false;
    }
    if (now - lastCheck_ < CHECK_INTERVAL - CLOCK_SLACK) return false;
    lastCheck_ = now;
    std::vector<Stamp> current = stampsOf(stage_);
    if (current == stamps_) return false;
    stamps_ = std::move(current);
    ENGINE_LOG("watch: map changed, reloading stage %d", stage_);
    return reloadStage(stage_);
}

}  // namespace desktop
