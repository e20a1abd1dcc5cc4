// Shared set-up of the game benchmarks: where the assets and the generated dense stages are, the
// engine configured as the program configures it, the replay script of a stage, and one run of a
// stage driven frame by frame with each frame timed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// Stages the game ships (each of eleven maps).
inline constexpr int SHIPPED_STAGES = 3;
inline constexpr int MAPS_PER_STAGE = 11;
// The frame size the phone draws at.
inline constexpr int FRAME_WIDTH = 640;
inline constexpr int FRAME_HEIGHT = 960;
// Objects per map in the dense variant, against the shipped maps.
inline constexpr int DENSE_FACTOR = 10;

// Resource roots of a normal run (generated assets, then the source assets).
std::vector<std::string> gameRoots();
// The same with the dense variant's folder first, so its stage/*.tmx shadow the shipped maps.
std::vector<std::string> denseRoots();
std::vector<std::string> roots(bool dense);
// Full path of a stage map in the shipped or the dense set.
std::string mapPath(int stage, int map, bool dense);
// The morvek program built beside the benchmarks.
std::string programPath();
// A writable scratch folder for saves, scripts and reports (created).
std::string workDir();

// The replay of a stage at the bench's frame size: assets/replays/640x960/stageN.script when it
// exists, else a run with taps at fixed intervals (written into workDir). `isReplay` says which.
std::string scriptFor(int stage, bool& isReplay);

// Director, view (640 × 960), host services and the engine configured as AppDelegate does, on
// the given roots and writable folder. With `draw` a headless software renderer is attached.
void setUpEngine(const std::vector<std::string>& roots, const std::string& saveDir, bool draw);
void tearDownEngine();

struct FrameStats {
    double meanUs = 0.0, p99Us = 0.0, maxUs = 0.0;
    // The mean of every frame but the worst: without drawing the worst is the end-of-game
    // capture (~100 ms, nothing uploaded yet), which alone is most of a shipped run's mean.
    double meanButWorstUs = 0.0;
    // Time spent before frames, untimed, waiting for the stage's loading thread (see runStage).
    double loadWaitUs = 0.0;
    uint64_t frames = 0;
    int64_t score = 0;
};
FrameStats summarise(std::vector<double> frameUs);

// One run of a stage in this process as `morvek --headless --stage N --script S` runs it on a
// fresh save (a first start, opening included, as the replays were recorded): the script's
// taps are replayed and every mainLoop is timed, until the script quits or two seconds after
// the run ends. Frames run here some thousand times faster than real time, so the frames between
// the stage's loading thread starting and the tap that starts the run (seven in the replays,
// 0.12 s on a device, where the thread is done within a frame or two) pass in microseconds, and
// the run's first step would wait for nearly the whole load. So before each frame the loading
// thread, when out, is waited for outside the frame's time; loadWaitUs is that wait, and the
// load's own cost is the background-load figure.
FrameStats runStage(int stage, bool dense, bool draw);

}  // namespace bench
