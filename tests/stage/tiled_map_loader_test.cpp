// Property rules of the map objects and trigger lookup.
#include <gtest/gtest.h>

#include <string>

#include "engine/tilemap/TmxMap.h"
#include "stage/TiledMapLoader.h"

namespace {

using engine::Value;
using engine::PropertyMap;
using morvek::TiledMapLoader;

struct FloatCase {
    const char* text;  // nullptr: key missing
    float defaultValue;
    bool clamp;
    float expected;
};

TEST(TiledMapLoader, FloatPropertiesParseClampAndDefault) {
    const FloatCase cases[] = {
        {"-5", 0.f, true, 0.f},        // a negative width reads as 0
        {"-5", 0.f, false, -5.f},      // a negative x stays
        {"12.5", 0.f, false, 12.5f},
        {"", 0.5f, true, 0.5f},        // empty text gives the default
        {nullptr, 0.5f, true, 0.5f},   // so does a missing key
        {"abc", 0.5f, true, 0.5f},     // text that is not a number: the default
        {"3px", 7.f, false, 7.f},
        {"-0.25", 0.5f, true, 0.f},    // a negative anchor reads as 0, not as the default
    };
    for (const FloatCase& c : cases) {
        PropertyMap object;
        if (c.text) object["k"] = Value(std::string(c.text));
        EXPECT_FLOAT_EQ(TiledMapLoader::getObjectInfoValue(object, "k", c.defaultValue, c.clamp), c.expected)
            << (c.text ? c.text : "(missing)");
        // The lookup leaves the key in the object (as empty text when it was missing).
        EXPECT_EQ(object.count("k"), 1u);
    }
}

TEST(TiledMapLoader, IntegerPropertiesParseClampAndDefault) {
    const struct {
        const char* text;
        int defaultValue;
        bool clamp;
        int expected;
    } cases[] = {
        {"3", 0, false, 3}, {"-3", 0, false, -3}, {"-3", 0, true, 0}, {"", 9, false, 9}, {"x", 9, false, 9},
    };
    for (const auto& c : cases) {
        PropertyMap object{{"k", Value(std::string(c.text))}};
        EXPECT_EQ(TiledMapLoader::getObjectInfoValue(object, "k", c.defaultValue, c.clamp), c.expected) << c.text;
    }
}

TEST(TiledMapLoader, RectangleOriginIsTopLeftWhenYIsTheBottom) {
    PropertyMap object{{"x", Value("-5")}, {"y", Value("100")}, {"width", Value("-5")}, {"height", Value("20")}};
    const engine::Rect r = TiledMapLoader::getObjectRect(object);
    EXPECT_FLOAT_EQ(r.origin.x, -5.f);
    EXPECT_FLOAT_EQ(r.origin.y, 120.f);
    EXPECT_FLOAT_EQ(r.size.width, 0.f);
    EXPECT_FLOAT_EQ(r.size.height, 20.f);
}

TEST(TiledMapLoader, GidKeepsTheFlipBits) {
    PropertyMap object{{"gid", Value("2147483649")}};
    EXPECT_EQ(TiledMapLoader::getObjectGID(object), 0x80000001u);
    PropertyMap broken{{"gid", Value("-1")}};
    EXPECT_EQ(TiledMapLoader::getObjectGID(broken), 0u);
}

PropertyMap trigger(const char* type, const char* x, const char* y) {
    return {{"type", Value(type)}, {"x", Value(x)}, {"y", Value(y)}, {"width", Value("10")}, {"height", Value("20")}};
}

TEST(TiledMapLoader, TriggerLookupMatchesTheWholeTypeAndTakesTheFirst) {
    engine::TmxMapData data;
    data.width = data.height = 1;
    data.tileWidth = data.tileHeight = 32;
    engine::TmxObjectGroup group;
    group.name = "trigger";
    for (const PropertyMap& o : {trigger("player2", "1", "1"), trigger("play", "2", "2"), trigger("goal", "30", "40"),
                              trigger("goal", "50", "60"), trigger("star", "0", "0")})
        group.objects.emplace_back(o);
    data.objectGroups.push_back(group);
    engine::RefPtr<engine::TmxMap> map(engine::TmxMap::createWithData(data));
    ASSERT_TRUE(map);

    const struct {
        const char* type;
        bool centre;
        engine::Vec2 expected;
    } cases[] = {
        {"goal", false, {30.f, 60.f}},   // the earlier of two wins; origin y = y + height
        {"goal", true, {35.f, 70.f}},
        {"player", false, {0.f, 0.f}},   // "player2" and "play" are other types
        {"boss_op", false, {0.f, 0.f}},
    };
    for (const auto& c : cases) {
        const engine::Vec2 p = TiledMapLoader::getTypePositionFromTiledMap(map.get(), "trigger", c.type, c.centre);
        EXPECT_EQ(p, c.expected) << c.type << (c.centre ? " centre" : "");
    }
    EXPECT_EQ(TiledMapLoader::getTypePositionFromTiledMap(map.get(), "enemy", "goal", false), engine::Vec2());
    EXPECT_EQ(TiledMapLoader::getTypePositionFromTiledMap(nullptr, "trigger", "goal", false), engine::Vec2());
    // The lookup reads the map without writing into its objects.
    EXPECT_EQ(map->getObjectGroup("trigger")->objects[0].size(), 5u);
}

}  // namespace
