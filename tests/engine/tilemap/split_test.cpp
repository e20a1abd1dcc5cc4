// The reader hands pugixml the map without its layer bodies and decodes those from the text
// itself. A body cut that belongs to no layer makes it read the whole text instead, so each map
// here is read both ways and the two records must agree, field by field.
#include <filesystem>

#include "TmxFixture.h"

#include "engine/tilemap/TmxReader.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// A layer body in a comment is cut like any other but no layer holds it: read whole.
const char* const WHOLE_MARK = "\n<!-- <data encoding=\"csv\">0</data> -->\n";

void expectSameMap(const TmxMapData& a, const TmxMapData& b) {
    EXPECT_EQ(a.version, b.version);
    EXPECT_EQ(a.orientation, b.orientation);
    EXPECT_EQ(a.width, b.width);
    EXPECT_EQ(a.height, b.height);
    EXPECT_EQ(a.tileWidth, b.tileWidth);
    EXPECT_EQ(a.properties, b.properties);
    ASSERT_EQ(a.tilesets.size(), b.tilesets.size());
    for (std::size_t i = 0; i < a.tilesets.size(); ++i) {
        EXPECT_EQ(a.tilesets[i].firstGid, b.tilesets[i].firstGid);
        EXPECT_EQ(a.tilesets[i].name, b.tilesets[i].name);
        EXPECT_EQ(a.tilesets[i].imagePath, b.tilesets[i].imagePath);
        EXPECT_EQ(a.tilesets[i].properties, b.tilesets[i].properties);
        EXPECT_EQ(a.tilesets[i].tileProperties, b.tilesets[i].tileProperties);
    }
    ASSERT_EQ(a.layers.size(), b.layers.size());
    for (std::size_t i = 0; i < a.layers.size(); ++i) {
        SCOPED_TRACE("layer " + a.layers[i].name);
        EXPECT_EQ(a.layers[i].name, b.layers[i].name);
        EXPECT_EQ(a.layers[i].gids, b.layers[i].gids);
        EXPECT_EQ(a.layers[i].offset, b.layers[i].offset);
        EXPECT_EQ(a.layers[i].opacity, b.layers[i].opacity);
        EXPECT_EQ(a.layers[i].visible, b.layers[i].visible);
        EXPECT_EQ(a.layers[i].properties, b.layers[i].properties);
    }
    ASSERT_EQ(a.objectGroups.size(), b.objectGroups.size());
    for (std::size_t i = 0; i < a.objectGroups.size(); ++i) {
        EXPECT_EQ(a.objectGroups[i].name, b.objectGroups[i].name);
        EXPECT_EQ(a.objectGroups[i].objects, b.objectGroups[i].objects);
        EXPECT_EQ(a.objectGroups[i].properties, b.objectGroups[i].properties);
    }
}

// Reads `text` split and whole; both must read, and alike. Returns the split reading.
std::optional<TmxMapData> readBothWays(const std::string& text, const std::string& fileName = "maps/m.tmx",
                                       const TmxReader::FileLoader& loader = {}) {
    LogLines log;
    std::optional<TmxMapData> split = TmxReader::parse(text, fileName, loader);
    const std::optional<TmxMapData> whole = TmxReader::parse(text + WHOLE_MARK, fileName, loader);
    EXPECT_EQ(split.has_value(), whole.has_value()) << (log.lines.empty() ? "" : log.lines.front());
    EXPECT_TRUE(split.has_value()) << (log.lines.empty() ? "" : log.lines.front());
    if (split && whole) expectSameMap(*split, *whole);
    return split;
}

TEST(TmxSplit, ShippedMapsFixturesAndFuzzSeedsReadAlike) {
    std::vector<fs::path> files;
    for (const char* dir : {"/assets/stage", "/fuzz/seeds/tmx"})
        for (const auto& entry : fs::directory_iterator(std::string(MORVEK_SOURCE_DIR) + dir)) files.push_back(entry.path());
    for (const auto& entry : fs::directory_iterator(std::string(MORVEK_TEST_DIR) + "/fixtures"))
        if (entry.path().extension() == ".tmx") files.push_back(entry.path());
    ASSERT_GT(files.size(), 20u);
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        // A fuzz seed is the map, a NUL, then the text every external tileset reads as; other
        // maps find their tilesets beside them.
        const std::string text = readText(file.string());
        const std::size_t nul = text.find('\0');
        const std::string tileset = nul == std::string::npos ? std::string() : text.substr(nul + 1);
        readBothWays(text.substr(0, nul), file.string(), [&](const std::string& path) -> std::optional<std::string> {
            std::string found = nul == std::string::npos ? readText(path) : tileset;
            if (found.empty()) return std::nullopt;
            return found;
        });
    }
}

// Text a plain scan of the markup could misread, in a one-layer map as wide as its gids.
TEST(TmxSplit, BodiesThatNeedTheXmlReaderReadAsWritten) {
    struct Case {
        const char* what;
        std::string layer;  // the <layer> element
        TmxGids gids;
    };
    const Case cases[] = {
        {"CRLF rows", "<layer name=\"l\"><data encoding=\"csv\">\r\n1,2,\r\n3,4\r\n</data></layer>", {1, 2, 3, 4}},
        {"an entity in the csv", "<layer name=\"l\"><data encoding=\"csv\">1,&#50;,3,4</data></layer>", {1, 2, 3, 4}},
        {"markup in attribute values",
         "<layer name=\"a&gt;b<data>9,9,9,9</data>'\"><data encoding='csv' x=\"/>\">5,6,7,8</data></layer>",
         {5, 6, 7, 8}},
        {"a layer in a comment", "<!-- <layer><data encoding=\"csv\">9,9,9,9</data></layer> -->\n"
         "<layer name=\"l\"><data encoding=\"csv\">1,2,3,4</data></layer>", {1, 2, 3, 4}},
        {"a layer's text in a property's CDATA",
         "<layer name=\"l\"><properties><property name=\"p\"><![CDATA[<data encoding=\"csv\">9</data>]]></property>"
         "</properties><data encoding=\"csv\">1,2,3,4</data></layer>", {1, 2, 3, 4}},
        {"an end tag with a space", "<layer name=\"l\"><data encoding=\"csv\">1,2,3,4</data ></layer>", {1, 2, 3, 4}},
        {"tiles as elements",
         "<layer name=\"l\"><data>\n<tile gid=\"1\"/><tile/><tile gid=\"3\"/><tile gid=\"4\"/></data></layer>",
         {1, 0, 3, 4}},
        {"long numbers and spaces among runs of one-digit cells",
         "<layer name=\"l\"><data encoding=\"csv\">0,0,0,0,0,0,0,0,0,2147483651 , 7,0,0,0,0,0,0,0,0,0,1</data></layer>",
         {0, 0, 0, 0, 0, 0, 0, 0, 0, 2147483651u, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}},
        {"runs of two-digit cells broken by longer ones",
         "<layer name=\"l\"><data encoding=\"csv\">26,26,26,26,26,26,26,260,26,26,26,26,26,26,4,26,26,26,26,26,26</data></layer>",
         {26, 26, 26, 26, 26, 26, 26, 260, 26, 26, 26, 26, 26, 26, 4, 26, 26, 26, 26, 26, 26}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string text = "<?xml version=\"1.0\"?>\n<map width=\"" + std::to_string(c.gids.size()) +
                                 "\" height=\"1\" tilewidth=\"8\" tileheight=\"8\">\n" + c.layer + "\n</map>\n";
        const std::optional<TmxMapData> map = readBothWays(text);
        ASSERT_TRUE(map);
        ASSERT_EQ(map->layers.size(), 1u);
        EXPECT_EQ(map->layers[0].gids, c.gids);
        const auto property = map->layers[0].properties.find("p");
        if (property != map->layers[0].properties.end()) {
            EXPECT_EQ(property->second.asString(), "<data encoding=\"csv\">9</data>");
        }
    }
}

}  // namespace
}  // namespace engine::test
