// The per-frame cost of a whole run of every shipped stage (its replay, or taps at fixed
// intervals until it has one), without drawing and with the headless software renderer at
// 640 × 960, on the shipped maps and on the dense variant. One run per case; the counters carry
// the frame statistics in microseconds. Arguments: stage, draw (0 or 1), dense (0 or 1).
#include <benchmark/benchmark.h>

#include "bench/support/GameBench.h"

namespace {

void BM_StageRunFrames(benchmark::State& state) {
    const int stage = int(state.range(0));
    const bool draw = state.range(1) != 0;
    const bool dense = state.range(2) != 0;
    bench::FrameStats stats;
    for (auto _ : state) stats = bench::runStage(stage, dense, draw);
    if (stats.frames == 0) {
        state.SkipWithError("the run did not start (script or stage missing)");
        return;
    }
    bool isReplay = false;
    bench::scriptFor(stage, isReplay);
    state.counters["mean_us"] = stats.meanUs;
    state.counters["p99_us"] = stats.p99Us;
    state.counters["max_us"] = stats.maxUs;
    state.counters["frames"] = double(stats.frames);
    state.counters["score"] = double(stats.score);
    state.counters["replay"] = isReplay ? 1 : 0;
}

void runArgs(benchmark::internal::Benchmark* b) {
    for (int draw = 0; draw <= 1; ++draw)
        for (int dense = 0; dense <= 1; ++dense)
            for (int stage = 1; stage <= bench::SHIPPED_STAGES; ++stage) b->Args({stage, draw, dense});
}

BENCHMARK(BM_StageRunFrames)->Apply(runArgs)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
