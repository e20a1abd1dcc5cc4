// The per-frame cost of a whole run of every shipped stage (its replay, or taps at fixed
// intervals until it has one), without drawing and with the headless software renderer at
// 640 × 960, on the shipped maps and on the dense variant. The counters carry the frame
// statistics in microseconds. Arguments: stage, draw (0 or 1), dense (0 or 1).
//
// A run without drawing lasts a fraction of a second and its 99th percentile is a few dozen
// frames, which a busy machine moves by a third from one run to the next: those cases run
// RUNS_WITHOUT_DRAWING times and report the median of each figure. Drawn runs last seconds and
// run once.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "bench/support/GameBench.h"

namespace {

constexpr int RUNS_WITHOUT_DRAWING = 5;

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_StageRunFrames(benchmark::State& state) {
    const int stage = int(state.range(0));
    const bool draw = state.range(1) != 0;
    const bool dense = state.range(2) != 0;
    const int runs = draw ? 1 : RUNS_WITHOUT_DRAWING;
    std::vector<bench::FrameStats> all;
    for (auto _ : state)
        for (int run = 0; run < runs; ++run) all.push_back(bench::runStage(stage, dense, draw));
    bench::FrameStats stats = all.front();
    for (const bench::FrameStats& s : all) {
        if (s.frames == 0) {
            state.SkipWithError("the run did not start (script or stage missing)");
            return;
        }
        // Every run replays the same taps on a fresh save: any difference is a fault.
        if (s.frames != stats.frames || s.score != stats.score) {
            state.SkipWithError("runs of one case differ in frames or score (the game is not deterministic)");
            return;
        }
    }
    auto median = [&all](double bench::FrameStats::*field) {
        std::vector<double> values;
        for (const bench::FrameStats& s : all) values.push_back(s.*field);
        return medianOf(std::move(values));
    };
    stats.meanUs = median(&bench::FrameStats::meanUs);
    stats.p99Us = median(&bench::FrameStats::p99Us);
    stats.maxUs = median(&bench::FrameStats::maxUs);
    bool isReplay = false;
    bench::scriptFor(stage, isReplay);
    state.counters["mean_us"] = stats.meanUs;
    state.counters["p99_us"] = stats.p99Us;
    state.counters["max_us"] = stats.maxUs;
    state.counters["frames"] = double(stats.frames);
    state.counters["score"] = double(stats.score);
    state.counters["replay"] = isReplay ? 1 : 0;
    state.counters["runs"] = double(runs);
}

void runArgs(benchmark::internal::Benchmark* b) {
    for (int draw = 0; draw <= 1; ++draw)
        for (int dense = 0; dense <= 1; ++dense)
            for (int stage = 1; stage <= bench::SHIPPED_STAGES; ++stage) b->Args({stage, draw, dense});
}

BENCHMARK(BM_StageRunFrames)->Apply(runArgs)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
