// Whole programs, as a player's device runs them: the morvek program is started as a child
// process and measured from outside.
//  - BM_ProcessStageRun/N/D: `morvek --headless --stage N --script ...` on a fresh save (the
//    opening plays, as when the replays were recorded), its peak memory and the simulated
//    seconds it ran per wall second, start-up included. The peak is the one the program reports
//    (its own VmHWM); the child's ru_maxrss from wait4 is kept beside it, but over posix_spawn
//    Linux carries the parent's high-water mark into it, so it over-counts after big benchmarks.
//    D = 1 draws every frame (--draw-every-frame), as a device does: that run's peak is the
//    memory figure; D = 0 is the simulation speed without drawing.
//  - BM_ProcessFirstTitleFrame: from the start of the process to the first title frame written
//    (the frame drawn at time 0 and saved; the file's modification time ends the measure).
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "bench/support/GameBench.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct ChildResult {
    int status = -1;
    double wallSeconds = 0.0;
    double maxRssMb = 0.0;
};

// Runs the program with `args`, its output thrown away; waits for it.
ChildResult runChild(const std::vector<std::string>& args) {
    ChildResult r;
    std::vector<std::string> all = {bench::programPath(), "--headless", "--window",
                                    std::to_string(bench::FRAME_WIDTH) + "x" + std::to_string(bench::FRAME_HEIGHT)};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const auto t0 = std::chrono::steady_clock::now();
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        posix_spawn_file_actions_destroy(&actions);
        return r;
    }
    posix_spawn_file_actions_destroy(&actions);
    struct rusage usage {};
    int status = 0;
    if (wait4(pid, &status, 0, &usage) != pid) return r;
    r.wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.maxRssMb = double(usage.ru_maxrss) / 1024.0;  // Linux reports kilobytes
    return r;
}

// Arguments: stage, draw (1: --draw-every-frame, as a device draws; 0: frames drawn only for shots).
void BM_ProcessStageRun(benchmark::State& state) {
    const int stage = int(state.range(0));
    const bool draw = state.range(1) != 0;
    bool isReplay = false;
    const std::string script = bench::scriptFor(stage, isReplay);
    const std::string work = bench::workDir();
    const std::string save = work + "/save_process" + std::to_string(stage);
    const std::string report = work + "/process" + std::to_string(stage) + ".json";
    const std::vector<std::string> common = {"--stage", std::to_string(stage), "--save-dir", save, "--seed", "1"};
    ChildResult r;
    uint64_t frames = 0;
    double peakMb = 0.0;
    for (auto _ : state) {
        fs::remove_all(save);  // a first start, as the replays were recorded
        std::vector<std::string> run = common;
        run.insert(run.end(), {"--script", script, "--report", report});
        if (draw) run.push_back("--draw-every-frame");
        r = runChild(run);
        std::ifstream in(report);
        const auto json = nlohmann::json::parse(in, nullptr, false);
        frames = json.is_object() ? json.value("frames", uint64_t(0)) : 0;
        peakMb = json.is_object() ? json.value("peak_memory_mb", 0.0) : 0.0;
        state.SetIterationTime(r.wallSeconds);
    }
    if (r.status != 0 || frames == 0) {
        state.SkipWithError("the program failed or reported no frames");
        return;
    }
    const double simulated = double(frames) / 60.0;
    state.counters["maxrss_mb"] = r.maxRssMb;
    state.counters["peak_mb"] = peakMb;
    state.counters["sim_s"] = simulated;
    state.counters["wall_s"] = r.wallSeconds;
    state.counters["sim_per_wall"] = simulated / r.wallSeconds;
    state.counters["replay"] = isReplay ? 1 : 0;
}
BENCHMARK(BM_ProcessStageRun)
    ->ArgsProduct({benchmark::CreateDenseRange(1, bench::SHIPPED_STAGES, 1), {0, 1}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

void BM_ProcessFirstTitleFrame(benchmark::State& state) {
    const std::string work = bench::workDir();
    const std::string shot = work + "/title_frame.png";
    const std::string script = work + "/title_frame.script";
    std::ofstream(script) << "at 0 shot " << shot << "\nat 0.02 quit\n";
    for (auto _ : state) {
        fs::remove(shot);
        struct timespec start {};
        clock_gettime(CLOCK_REALTIME, &start);
        const ChildResult r = runChild({"--script", script, "--save-dir", work + "/save_title"});
        struct stat st {};
        if (r.status != 0 || stat(shot.c_str(), &st) != 0) {
            state.SkipWithError("the title frame was not written");
            return;
        }
        const double seconds =
            double(st.st_mtim.tv_sec - start.tv_sec) + double(st.st_mtim.tv_nsec - start.tv_nsec) * 1e-9;
        state.SetIterationTime(seconds);
        state.counters["process_s"] = r.wallSeconds;
        state.counters["maxrss_mb"] = r.maxRssMb;
    }
}
BENCHMARK(BM_ProcessFirstTitleFrame)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
