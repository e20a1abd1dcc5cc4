// Building a shipped stage (its eleven maps opened and chained, map 0's objects built) and the
// background load of maps 1 to 10 (the loading thread's work, run here on the calling thread),
// for every shipped stage and for its dense variant (ten times the objects per map).
// Arguments: stage, dense (0 or 1).
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/support/GameBench.h"
#include "engine/core/Ref.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "stage/StageLayer.h"

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// One stage layer in a fresh physics scene; `constructSeconds` and `loadSeconds` time the two
// phases.
bool buildOnce(int stage, double& constructSeconds, double& loadSeconds) {
    auto* director = engine::Director::getInstance();
    engine::Scene* scene = engine::Scene::createWithPhysics();
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    auto t0 = Clock::now();
    morvek::StageLayer* layer = morvek::StageLayer::create(stage);
    constructSeconds = secondsSince(t0);
    if (!layer) return false;
    scene->addChild(layer);
    t0 = Clock::now();
    layer->initStageLoadSync();
    loadSeconds = secondsSince(t0);
    scene->removeChild(layer);
    engine::AutoreleasePool::instance().clear();
    return true;
}

void runPhase(benchmark::State& state, bool load) {
    const int stage = int(state.range(0));
    const bool dense = state.range(1) != 0;
    bench::setUpEngine(bench::roots(dense), bench::workDir() + "/save_build", false);
    for (auto _ : state) {
        double construct = 0.0, background = 0.0;
        if (!buildOnce(stage, construct, background)) {
            state.SkipWithError("the stage could not be built");
            break;
        }
        state.SetIterationTime(load ? background : construct);
    }
    bench::tearDownEngine();
}

void BM_StageConstruct(benchmark::State& state) { runPhase(state, false); }
void BM_StageBackgroundLoad(benchmark::State& state) { runPhase(state, true); }

void stageArgs(benchmark::internal::Benchmark* b) {
    for (int dense = 0; dense <= 1; ++dense)
        for (int stage = 1; stage <= bench::SHIPPED_STAGES; ++stage) b->Args({stage, dense});
}

BENCHMARK(BM_StageConstruct)->Apply(stageArgs)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StageBackgroundLoad)->Apply(stageArgs)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
