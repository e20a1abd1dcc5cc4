// Reading maps: every layer encoding, objects and their properties as text in y-up units,
// external tilesets, and maps that differ between Tiled versions.
#include "TmxFixture.h"

#include "engine/tilemap/TmxReader.h"

namespace engine::test {
namespace {

// The full path is passed as the map's name, so tileset sources resolve next to the fixture and
// reach the loader as paths it can open. readText cannot tell a missing file from an empty one;
// the loader reports both as unreadable, and a missing map fixture is refused as empty text.
std::optional<TmxMapData> readFixture(const std::string& name) {
    const std::string path = fixturePath(name);
    return TmxReader::parse(readText(path), path, [](const std::string& p) -> std::optional<std::string> {
        std::string text = readText(p);
        if (text.empty()) return std::nullopt;
        return text;
    });
}

// Of an object's record or of a class property's members.
template <class Record>
std::string text(const Record& object, const std::string& key) {
    // The marker lets a table row demand that a key be absent, as for the gid of trigger[0], and
    // turns a lost key into a readable mismatch instead of an exception.
    const auto it = object.find(key);
    return it == object.end() ? std::string("<missing>") : it->second.asString();
}

// One object value a map must give, as text.
struct ObjectText {
    const char* group;
    // Position within the group, in file order.
    std::size_t index;
    const char* key;
    // Compared as text, not as a number: "1e+05" and "100000" would differ. "<missing>" means the
    // key must not be there.
    const char* value;
};

// Taking the array by reference keeps its length, so the rows need no separate count. The ASSERTs
// need a void function and leave only this helper; the calling test goes on after it.
template <std::size_t N>
void expectObjectTexts(const TmxMapData& map, const ObjectText (&cases)[N]) {
    for (const ObjectText& c : cases) {
        SCOPED_TRACE(std::string(c.group) + "[" + std::to_string(c.index) + "]." + c.key);
        const TmxObjectGroup* g = map.getObjectGroup(c.group);
        ASSERT_NE(g, nullptr);
        ASSERT_LT(c.index, g->objects.size());
        EXPECT_EQ(text(g->objects[c.index], c.key), c.value);
    }
}

TEST(TmxReader, EveryLayerEncodingGivesTheSameGidsWithFlagBitsKept) {
    // Flags sit in the top four bits: 0x80000003 is tile 3 flipped horizontally, 0x40000001 tile 1
    // flipped vertically, and 0xF0000002 tile 2 with all four set. The plain 0 is an empty cell
    // and must keep its place in the list.
    const TmxGids expected = {1, 2, 0x80000003u, 0, 0x40000001u, 0xF0000002u};
    for (const char* encoding : {"xml", "csv", "base64", "zlib", "gzip", "zstd"}) {
        SCOPED_TRACE(encoding);
        LogLines log;
        const auto map = readFixture(std::string("layers_") + encoding + ".tmx");
        // The reader's own log line becomes the failure message, which tells why this encoding was
        // refused.
        ASSERT_TRUE(map.has_value()) << (log.lines.empty() ? "" : log.lines.front());
        ASSERT_EQ(map->layers.size(), 1u);
        EXPECT_EQ(map->layers[0].gids, expected);
        EXPECT_EQ(map->layers[0].width, 3);
        // Tiled 1.0 wrote no columns: derived from the image.
        EXPECT_EQ(map->tilesets.at(0).columns, 2);
        EXPECT_TRUE(map->objectGroups.empty());
    }
}

TEST(TmxReader, FlagBitsAreClearedWhenFindingATilesTileset) {
    const auto map = readFixture("objects.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(tmxTileId(0xF0000002u), 2u);
    // As a plain number this gid is 4026531842, far above the first gid of either tileset, so the
    // flags must go before ranges are compared. Tile 2 then falls in the external tileset and tile
    // 5, below, in the inline one.
    EXPECT_EQ(map->tilesetForGid(0xF0000002u)->name, "enemies");
    EXPECT_EQ(map->tilesetForGid(0x80000005u)->name, "inline");
    EXPECT_EQ(map->tilesetForGid(0x80000000u), nullptr) << "gid 0 with a flag is still no tile";
}

// Gids stay whole as text: 2147483650 is 0x80000002, tile 2 with a flip, and 3221225475 is
// 0xC0000003, tile 3 with two. Offsets of nested groups add up: the background object's x is 0 + 8
// + 2 = 10, and its y loses the 4 because file offsets point down, 160 - 4 - 10 = 146.
TEST(TmxReader, ObjectsAreTextInFileOrderWithYUp) {
    const auto map = readFixture("objects.tmx");
    ASSERT_TRUE(map);
    // The map is 5 tiles of 32 high: 160 units.
    const ObjectText cases[] = {
        {"trigger", 0, "type", "player"},     {"trigger", 0, "name", "start"},
        {"trigger", 0, "x", "40"},            {"trigger", 0, "y", "30"},  // 160 - 100 - 30
        {"trigger", 0, "width", "20"},        {"trigger", 0, "height", "30"},
        {"trigger", 0, "id", "1"},            {"trigger", 0, "rotation", "0"},
        {"trigger", 0, "visible", "1"},       {"trigger", 0, "gid", "<missing>"},
        {"trigger", 1, "x", "-5"},            {"trigger", 1, "width", "-5"},  // as written; callers clamp
        {"trigger", 1, "y", "150"},           {"trigger", 2, "width", "0"},
        {"trigger", 2, "y", "150"},
        // A tile object keeps its bottom edge at y: 160 - 96.
        {"enemy", 0, "type", "main_enemy_1"},  // from "class"; a property named type does not replace it
        {"enemy", 0, "gid", "2147483650"},    {"enemy", 0, "y", "64"},
        {"enemy", 0, "rotation", "30"},
        {"enemy", 0, "anchor_x", "0.25"},     {"enemy", 0, "count", "-3"},
        {"enemy", 0, "custom_loop", "true"},  {"enemy", 0, "tint", "#ff102030"},
        {"enemy", 0, "sheet", "../pics/a.png"}, {"enemy", 0, "target", "1"},
        {"enemy", 0, "note", "two\nlines"},
        // Unsized tile objects take their tile's size (48 x 40 from the external tileset).
        {"enemy", 1, "gid", "3221225475"},    {"enemy", 1, "width", "48"},
        {"enemy", 1, "height", "40"},         {"enemy", 1, "y", "10"},
        {"enemy", 1, "visible", "0"},         {"enemy", 2, "y", "128"},
        // Group offsets (8, 4) and (2, 0) move objects, y down in the file.
        {"background", 0, "x", "10"},         {"background", 0, "y", "146"},
    };
    expectObjectTexts(*map, cases);
    // A class property holds a map of its own, which the flat rows above cannot reach, so its
    // member is looked up by hand.
    const engine::PropertyMap& enemy = map->getObjectGroup("enemy")->objects[0];
    EXPECT_EQ(text(enemy.at("motion").asValueMap(), "speed"), "1.5") << "class properties keep their members";
    // A group without objects is still found, with an empty list; only an unknown name gives null.
    ASSERT_NE(map->getObjectGroup("collision"), nullptr);
    EXPECT_TRUE(map->getObjectGroup("collision")->objects.empty());
    EXPECT_EQ(map->getObjectGroup("missing"), nullptr);
}

TEST(TmxReader, NumbersAreTextInTheirShortestFormWhateverTheFileWrote) {
    // 2 tiles of 10 high: y-up is 20 - y - height (0 here).
    const std::string mapText =
        "<map width=\"2\" height=\"2\" tilewidth=\"10\" tileheight=\"10\">\n"
        " <objectgroup name=\"g\">\n"
        "  <object id=\"0012\" x=\"007\" y=\"-0\" width=\"100000\" rotation=\"12.50\"/>\n"
        "  <object id=\"3\" gid=\"05\" x=\"99999\" y=\"1e1\" width=\"0\" height=\"0\"/>\n"
        " </objectgroup>\n"
        " <objectgroup name=\"moved\" offsetx=\"0.5\">\n"
        "  <object x=\"3\"/>\n"
        " </objectgroup>\n"
        "</map>\n";
    // Nothing is read from disk: the text is given directly, and the map refers to no other file.
    const auto map = TmxReader::parse(mapText, "numbers.tmx");
    ASSERT_TRUE(map);
    const ObjectText cases[] = {
        {"g", 0, "id", "12"},       {"g", 0, "x", "7"},          {"g", 0, "y", "20"},
        {"g", 0, "width", "1e+05"}, {"g", 0, "rotation", "12.5"}, {"g", 1, "gid", "5"},
        {"g", 1, "x", "99999"},     {"g", 1, "y", "10"},         {"g", 1, "width", "0"},
        {"moved", 0, "x", "3.5"},
    };
    // 100000 becomes "1e+05" because that is one character shorter, while 99999 stays as it is.
    // "1e1" is read as 10, and the tile object's y is 20 - 10 = 10. The group offset is added
    // before the text is made: 3 + 0.5 gives "3.5".
    expectObjectTexts(*map, cases);
}

TEST(TmxReader, MapAttributesTilesetsAndProperties) {
    const auto map = readFixture("objects.tmx");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->width, 10);
    EXPECT_EQ(map->height, 5);
    EXPECT_EQ(map->tileWidth, 32);
    // 5 rows of 32; this is the height that object positions are turned over with.
    EXPECT_EQ(map->pixelHeight(), 160.f);
    EXPECT_EQ(map->tiledVersion, "1.11.0");
    EXPECT_EQ(map->properties.at("stage").asString(), "2");
    EXPECT_EQ(map->properties.at("title").asString(), "Forest");
    // Stops here if a tileset is lost, as both are indexed below.
    ASSERT_EQ(map->tilesets.size(), 2u);
    const TmxTileset& external = map->tilesets[0];
    // `source` keeps the text written in the map, while the image path is joined to a folder.
    EXPECT_EQ(external.source, "tsx/enemies.tsx");
    EXPECT_EQ(external.name, "enemies");
    EXPECT_EQ(external.tileWidth, 48);
    // The ".." is expected to stay in the joined path, so a reader that tidied paths would fail
    // here although the file is the same.
    EXPECT_EQ(external.imagePath, fixturePath("tsx/../pics/enemies.png")) << "relative to the tileset's file";
    EXPECT_EQ(external.tileProperties.at(1).at("kind").asString(), "walker");
    EXPECT_EQ(map->tilesets[1].imagePath, fixturePath("inline.png")) << "relative to the map";
    ASSERT_EQ(map->layers.size(), 1u);
    EXPECT_FALSE(map->layers[0].visible);
    // Hidden affects drawing only: the layer's cells are decoded all the same.
    EXPECT_EQ(map->layers[0].gids.back(), 1u);
}

TEST(TmxReader, MapWithoutObjectGroups) {
    const auto map = readFixture("no_groups.tmx");
    ASSERT_TRUE(map);
    EXPECT_TRUE(map->objectGroups.empty());
    EXPECT_EQ(map->getObjectGroup("enemy"), nullptr);
    // Empty cells are stored as zeros, not dropped. The parentheses mean twelve gids of 0; braces
    // would mean the two gids 12 and 0.
    EXPECT_EQ(map->layers.at(0).gids, TmxGids(12, 0));
}

}  // namespace
}  // namespace engine::test
