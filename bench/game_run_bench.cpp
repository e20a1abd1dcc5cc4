// The per-frame cost of a whole run of every shipped stage (its replay, or taps at fixed
// intervals until it has one), without drawing and with the headless software renderer at
// 640 × 960, on the shipped maps and on the dense variant. The counters carry the frame
// statistics in microseconds.
//
// A run without drawing lasts a fraction of a second and its 99th percentile is a few dozen
// frames, which a busy machine moves by a third from one run to the next: those cases run
// RUNS_WITHOUT_DRAWING times and report the median of each figure. Drawn runs last seconds and
// run once. The dense/shipped ratios come from BM_StageDenseRatio, which alternates the two
// runs so that both see the same machine. The time waited for the stage's loading thread
// before frames (not part of any frame, see bench::runStage) is a counter of its own.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>
#include <vector>

#include "bench/support/GameBench.h"

namespace {

constexpr int RUNS_WITHOUT_DRAWING = 5;

double medianOf(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of each figure over runs of one case, or an error text when a run did not start
// or the runs differ (every run replays the same taps on a fresh save: a difference is a fault).
bool medianStats(const std::vector<bench::FrameStats>& runs, bench::FrameStats& out, std::string& error) {
    out = runs.front();
    for (const bench::FrameStats& s : runs) {
        if (s.frames == 0) {
            error = "the run did not start (script or stage missing)";
            return false;
        }
        if (s.frames != out.frames || s.score != out.score) {
            error = "runs of one case differ in frames or score (the game is not deterministic)";
            return false;
        }
    }
    auto median = [&runs](double bench::FrameStats::*field) {
        std::vector<double> values;
        for (const bench::FrameStats& s : runs) values.push_back(s.*field);
        return medianOf(std::move(values));
    };
    out.meanUs = median(&bench::FrameStats::meanUs);
    out.p99Us = median(&bench::FrameStats::p99Us);
    out.maxUs = median(&bench::FrameStats::maxUs);
    out.meanButWorstUs = median(&bench::FrameStats::meanButWorstUs);
    out.loadWaitUs = median(&bench::FrameStats::loadWaitUs);
    return true;
}

// Arguments: stage, draw (0 or 1), dense (0 or 1).
void BM_StageRunFrames(benchmark::State& state) {
    const int stage = int(state.range(0));
    const bool draw = state.range(1) != 0;
    const bool dense = state.range(2) != 0;
    const int runs = draw ? 1 : RUNS_WITHOUT_DRAWING;
    std::vector<bench::FrameStats> all;
    for (auto _ : state)
        for (int run = 0; run < runs; ++run) all.push_back(bench::runStage(stage, dense, draw));
    bench::FrameStats stats;
    std::string error;
    if (!medianStats(all, stats, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    bool isReplay = false;
    bench::scriptFor(stage, isReplay);
    state.counters["mean_us"] = stats.meanUs;
    state.counters["p99_us"] = stats.p99Us;
    state.counters["max_us"] = stats.maxUs;
    state.counters["load_wait_us"] = stats.loadWaitUs;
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

// Shipped and dense runs of a stage without drawing, one after the other RUNS_WITHOUT_DRAWING
// times; the medians of each and their ratios (dense over shipped). Argument: stage.
void BM_StageDenseRatio(benchmark::State& state) {
    const int stage = int(state.range(0));
    std::vector<bench::FrameStats> shipped, dense;
    for (auto _ : state)
        for (int run = 0; run < RUNS_WITHOUT_DRAWING; ++run) {
            shipped.push_back(bench::runStage(stage, false, false));
            dense.push_back(bench::runStage(stage, true, false));
        }
    bench::FrameStats a, d;
    std::string error;
    if (!medianStats(shipped, a, error) || !medianStats(dense, d, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    state.counters["shipped_mean_us"] = a.meanUs;
    state.counters["dense_mean_us"] = d.meanUs;
    state.counters["shipped_p99_us"] = a.p99Us;
    state.counters["dense_p99_us"] = d.p99Us;
    state.counters["mean_ratio"] = a.meanUs > 0 ? d.meanUs / a.meanUs : 0.0;
    state.counters["p99_ratio"] = a.p99Us > 0 ? d.p99Us / a.p99Us : 0.0;
    state.counters["shipped_mean_but_worst_us"] = a.meanButWorstUs;
    state.counters["dense_mean_but_worst_us"] = d.meanButWorstUs;
    state.counters["mean_but_worst_ratio"] = a.meanButWorstUs > 0 ? d.meanButWorstUs / a.meanButWorstUs : 0.0;
    state.counters["shipped_load_wait_us"] = a.loadWaitUs;
    state.counters["dense_load_wait_us"] = d.loadWaitUs;
    state.counters["dense_score"] = double(d.score);
    state.counters["runs"] = double(RUNS_WITHOUT_DRAWING);
}

BENCHMARK(BM_StageDenseRatio)->DenseRange(1, bench::SHIPPED_STAGES)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
