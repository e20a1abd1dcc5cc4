// Reloads the running stage when one of its map files changes, so a map edited in the map editor
// shows in the running program (morvek --stage N --watch).
//
// Life cycle: made once the game is up (the search paths are set), which takes the first look at
// the files; then poll() every frame with the caller's clock — real seconds in a window, frames /
// 60 headless, so a headless run checks every 60 frames. A check that sees a map whose path,
// modification time or size changed (or that appeared or vanished) logs one line and replaces
// the running scene with a fresh game scene of the stage. A map that no longer reads is logged by
// the map reader and the running scene is kept; the next change is tried again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace desktop {

class StageWatcher {
public:
    // Seconds between two looks at the files.
    static constexpr double CHECK_INTERVAL = 1.0;
    // map<stage>_0.tmx .. map<stage>_<MAP_COUNT - 1>.tmx, as the stage reads them.
    static constexpr int MAP_COUNT = 11;

    struct Stamp {
        std::string path;      // empty: not found through the search paths
        int64_t modified = 0;  // file clock ticks
        uint64_t size = 0;
        bool operator==(const Stamp&) const = default;
    };

    explicit StageWatcher(int stage);

    // Looks at the files once CHECK_INTERVAL has passed on `now` since the last look (the first
    // call only starts the interval). True when the stage was reloaded.
    bool poll(double now);
    int getStage() const { return stage_; }

    static std::string mapFileName(int stage, int index);
    // The stage's map files as they are now, one stamp per index.
    static std::vector<Stamp> stampsOf(int stage);
    // Replaces the running scene with a fresh game scene of the stage when every map of it reads
    // and the new scene built its stage; otherwise keeps the running scene. True when replaced.
    static bool reloadStage(int stage);

private:
    int stage_;
    std::vector<Stamp> stamps_;
    bool started_ = false;
    double lastCheck_ = 0.0;
};

}  // namespace desktop
