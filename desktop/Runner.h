// Runs the game in the desktop program: sets up the engine (assets, writable folder, seed,
// view, renderer, audio), launches the game through hooks, steps it at exactly 1/60 s a frame —
// as fast as possible when headless, paced to real time in a window — replays a script, and
// writes the JSON report at exit. A window may record what it fed the game as a script
// (--record, see Recorder.h); --watch reloads the stage when its maps change (StageWatcher.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "desktop/Options.h"
#include "desktop/Script.h"

namespace desktop {

// What the game plugs into the runner.
struct GameHooks {
    std::function<void()> launch;            // runs once the engine is up
    std::function<void()> enterBackground;   // the window lost focus / script "background"
    std::function<void()> enterForeground;
    std::function<void()> pausePressed;      // Escape
    // Adds the game's own fields ("score", "best_scores", ...) to the report.
    std::function<void(nlohmann::json&)> fillReport;
};

// "--assets a:b:c": the roots in order, made absolute; empty parts are skipped.
std::vector<std::string> splitResourceRoots(const std::string& list);

enum class ExitReason { Quit, MaxSeconds, Error };
const char* exitReasonName(ExitReason reason);

class Runner {
public:
    Runner(Options options, GameHooks hooks);
    ~Runner();
    // The whole run; returns the process exit status (0, or 1 after an error).
    int run();

    // Called at the start of every frame with its number, before the frame's window events or
    // script commands: where tests push synthetic SDL events or change files. Set before run().
    void setFrameHook(std::function<void(uint64_t frame)> hook);
    // A window waits for real time between frames unless told not to (tests run it flat out).
    void setPacedToRealTime(bool paced);

    // Where the assets are looked for without --assets, from the program's own path: an installed
    // program's <exe dir>/../share/morvek, else (still in its build tree) the generated and the
    // source assets; empty anywhere else.
    static std::vector<std::string> defaultResourceRoots(const std::string& executablePath);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace desktop
