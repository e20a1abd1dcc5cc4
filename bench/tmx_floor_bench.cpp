// The floor under our map reading: the eleven map files of a shipped stage parsed by pugixml
// alone (the whole document, nothing interpreted), against engine::TmxReader reading them into
// map records. The ratio of the two is the reader's own cost. Argument: stage.
#include <benchmark/benchmark.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "bench/support/GameBench.h"
#include "engine/core/FileUtils.h"
#include "engine/tilemap/TmxReader.h"

namespace {

// The files' text, read once: both sides are timed from memory, so the disk is not measured.
std::vector<std::string> mapTexts(int stage) {
    std::vector<std::string> texts;
    for (int i = 0; i < bench::MAPS_PER_STAGE; ++i) {
        std::ifstream in(bench::mapPath(stage, i, false), std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        texts.push_back(s.str());
    }
    return texts;
}

void BM_MapsPugixmlAlone(benchmark::State& state) {
    const auto texts = mapTexts(int(state.range(0)));
    for (auto _ : state) {
        for (const std::string& text : texts) {
            pugi::xml_document doc;
            const auto result = doc.load_buffer(text.data(), text.size());
            benchmark::DoNotOptimize(result);
            benchmark::DoNotOptimize(doc.first_child());
        }
    }
}

void BM_MapsTmxReader(benchmark::State& state) {
    const int stage = int(state.range(0));
    const auto texts = mapTexts(stage);
    for (auto _ : state) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            auto map = engine::TmxReader::parse(texts[i], "map" + std::to_string(stage) + "_" +
                                                                   std::to_string(i) + ".tmx");
            if (!map) {
                state.SkipWithError("a shipped map could not be read");
                return;
            }
            benchmark::DoNotOptimize(map);
        }
    }
}

BENCHMARK(BM_MapsPugixmlAlone)->DenseRange(1, bench::SHIPPED_STAGES)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MapsTmxReader)->DenseRange(1, bench::SHIPPED_STAGES)->Unit(benchmark::kMillisecond);

}  // namespace
