// Opening and reading a stage's eleven maps, as the stage does when it is built. The maps are
// generated (a few hundred objects with properties each, a csv tile layer) into a temporary
// folder, so the benchmark does not depend on the game's assets.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/core/FileUtils.h"
#include "engine/tilemap/TmxReader.h"

namespace {

// Used both for writing the files and for reading them back, so the reader asks for exactly the
// maps that exist.
constexpr int MAP_COUNT = 11;
// Split evenly over the four groups, 75 in each. Keep it a multiple of four, or the integer
// division drops the remainder.
constexpr int OBJECTS_PER_MAP = 300;
// The map text below spells out 60 and 15 as well, so a change of size must be made in both
// places.
constexpr int MAP_WIDTH = 60, MAP_HEIGHT = 15;

std::string generatedMap(int index) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<map version=\"1.10\" tiledversion=\"1.11.0\" "
                    "orientation=\"orthogonal\" renderorder=\"right-down\" width=\"60\" height=\"15\" "
                    "tilewidth=\"32\" tileheight=\"32\" infinite=\"0\">\n"
                    " <tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"4\" columns=\"2\">\n"
                    "  <image source=\"t.png\" width=\"64\" height=\"64\"/>\n </tileset>\n"
                    " <layer id=\"1\" name=\"ground\" width=\"60\" height=\"15\">\n  <data encoding=\"csv\">\n";
    for (int i = 0; i < MAP_WIDTH * MAP_HEIGHT; ++i) {
        // Yields 0 to 4: an empty cell or one of the four tiles, whose numbers start at 1. Map 0
        // begins 0, 2, 4, 1, 3, and the index shifts the pattern for the others.
        s += std::to_string((i * 7 + index) % 5);
        s += i + 1 < MAP_WIDTH * MAP_HEIGHT ? "," : "\n";
    }
    s += "</data>\n </layer>\n";
    const char* groups[] = {"trigger", "enemy", "collision", "background"};
    int id = 1;
    for (int g = 0; g < 4; ++g) {
        s += std::string(" <objectgroup name=\"") + groups[g] + "\">\n";
        // The id is stepped along with the object but not reset per group, so ids run from 1 to
        // 300 through the map.
        for (int o = 0; o < OBJECTS_PER_MAP / 4; ++o, ++id) {
            // Spreads objects without randomness, so the text is the same on each run. The
            // remainders keep them inside the 1920 by 480 map: object 40 of map 0 has 2120 and
            // 1160, which both wrap to 200.
            const int x = (o * 53 + index * 11) % (MAP_WIDTH * 32), y = (o * 29) % (MAP_HEIGHT * 32);
            s += "  <object id=\"" + std::to_string(id) + "\" type=\"main_enemy_" + std::to_string(o % 10) +
                 "\" x=\"" + std::to_string(x) + ".5\" y=\"" + std::to_string(y) + "\" width=\"48\" height=\"40\"";
            // Enemy objects also carry a tile number, 1 to 3, with the top bit set, which TMX uses
            // for a horizontal flip. The printed value, from 2147483649 up, does not fit a signed
            // 32-bit integer, so that case is read too.
            if (g == 1) s += " gid=\"" + std::to_string(0x80000001u + unsigned(o % 3)) + "\"";
            s += ">\n   <properties>\n"
                 "    <property name=\"anchor_x\" type=\"float\" value=\"0.5\"/>\n"
                 "    <property name=\"custom_rotation\" type=\"float\" value=\"" + std::to_string(o % 360) + "\"/>\n"
                 "    <property name=\"action\" value=\"move_by,120,0,2.5\"/>\n"
                 "   </properties>\n  </object>\n";
        }
        s += " </objectgroup>\n";
    }
    return s + "</map>\n";
}

// The folder is filled on the first call and only its path is returned afterwards.
const std::string& mapFolder() {
    static const std::string folder = [] {
        const std::filesystem::path dir = std::filesystem::temp_directory_path() / "morvek_bench_maps";
        std::filesystem::create_directories(dir);
        for (int i = 0; i < MAP_COUNT; ++i) std::ofstream(dir / ("map1_" + std::to_string(i) + ".tmx")) << generatedMap(i);
        return dir.string();
    }();
    return folder;
}

void BM_ReadElevenMaps(benchmark::State& state) {
    // Calling mapFolder() here writes the maps before timing starts. Inside the loop the files are
    // opened again on each pass, so file access is part of the figure.
    engine::FileUtils::instance().setResourceRoots({mapFolder()});
    engine::FileUtils::instance().setSearchPaths({});
    std::size_t objects = 0;
    for (auto _ : state) {
        // Cleared on each pass, so the counter shows the objects of one reading, 11 * 300 = 3300,
        // and not a total that grows with the iterations.
        objects = 0;
        for (int i = 0; i < MAP_COUNT; ++i) {
            auto map = engine::TmxReader::readFile("map1_" + std::to_string(i) + ".tmx");
            if (!map) {
                state.SkipWithError("a generated map could not be read");
                return;
            }
            for (const auto& g : map->objectGroups) objects += g.objects.size();
            // Keeps the compiler from dropping work whose result is otherwise hardly used.
            benchmark::DoNotOptimize(map);
        }
    }
    state.counters["objects"] = double(objects);
}
BENCHMARK(BM_ReadElevenMaps)->Unit(benchmark::kMillisecond);

}  // namespace
