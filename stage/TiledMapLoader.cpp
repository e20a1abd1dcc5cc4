/*
 * Turns the text properties of map objects into ints, floats, tile ids, rectangles and positions.
 * An int or float read has two steps: propertyText or propertyTextOf fetches the text, then
 * intFromText or floatFromText parses it, falls back to the default and clamps. The getters that
 * take a mutable map may insert the key they look for, while the read variants leave the map
 * unchanged. The set of keys already reported, guarded by a mutex, is the only state kept between
 * calls.
 */
#include "stage/TiledMapLoader.h"

#include <mutex>
#include <set>

#include "engine/core/Log.h"

namespace morvek {

namespace {

// A property text that is not a number is a stage-file mistake; it is reported once per key so a
// map full of them does not flood the log (the loading thread reads through here too).
void reportNotANumber(const std::string& key, const std::string& text) {
    static std::mutex reportedMutex;
    static std::set<std::string> reported;
    std::lock_guard<std::mutex> lock(reportedMutex);
    // insert() gives false for a key already in the set, so a second bad "width" stays silent even
    // when it comes from another object or holds another text.
    if (!reported.insert(key).second) return;
    ENGINE_WARN("TiledMapLoader: property \"%s\" holds \"%s\", not a number; the default is used (fix the map)",
                key.c_str(), text.c_str());
}

// The text of a property; a missing key is added with an empty value, as the callers expect.
std::string propertyText(engine::PropertyMap& object, const std::string& key) {
    auto it = object.find(key);
    // emplace returns the new entry's iterator, so both paths reach the return with a valid one.
    // This insertion is why the map parameter cannot be const.
    if (it == object.end()) it = object.emplace(key, engine::Value(std::string())).first;
    // A null value reads as empty text, which the parsers turn into the default without a report.
    return it->second.isNull() ? std::string() : it->second.asString();
}

// The text of a property without adding a missing key.
std::string propertyTextOf(const engine::PropertyMap& object, const std::string& key) {
    auto it = object.find(key);
    return it == object.end() || it->second.isNull() ? std::string() : it->second.asString();
}

int intFromText(const std::string& key, const std::string& text, int defaultValue, bool clamp) {
    int result = defaultValue;
    if (!text.empty()) {
        long long parsed = 0;
        if (engine::parseInt(text, parsed))
            result = int(parsed);
        else
            reportNotANumber(key, text);
    }
    // The clamp comes after the default is chosen, so it covers the default too: a missing key
    // with default -1 and clamp set gives 0, and so does the text "-5".
    if (clamp && result < 0) result = 0;
    return result;
}

float floatFromText(const std::string& key, const std::string& text, float defaultValue, bool clamp) {
    float result = defaultValue;
    if (!text.empty()) {
        double parsed = 0.0;
        if (engine::parseFloat(text, parsed))
            result = float(parsed);
        else
            reportNotANumber(key, text);
    }
    if (clamp && result < 0.f) result = 0.f;
    return result;
}

}  // namespace

TiledObjectGroup* TiledMapLoader::getObjectGroup(TiledMap* map, const std::string& groupName) {
    // A null map gives a null group, so callers need to test only the group.
    return map ? map->getObjectGroup(groupName) : nullptr;
}

int TiledMapLoader::getObjectInfoValue(engine::PropertyMap& object, const std::string& key, int defaultValue,
                                       bool clamp) {
    return intFromText(key, propertyText(object, key), defaultValue, clamp);
}

float TiledMapLoader::getObjectInfoValue(engine::PropertyMap& object, const std::string& key, float defaultValue,
                                         bool clamp) {
    return floatFromText(key, propertyText(object, key), defaultValue, clamp);
}

int TiledMapLoader::readObjectInfoValue(const engine::PropertyMap& object, const std::string& key, int defaultValue,
                                        bool clamp) {
    return intFromText(key, propertyTextOf(object, key), defaultValue, clamp);
}

float TiledMapLoader::readObjectInfoValue(const engine::PropertyMap& object, const std::string& key,
                                          float defaultValue, bool clamp) {
    return floatFromText(key, propertyTextOf(object, key), defaultValue, clamp);
}

uint32_t TiledMapLoader::getObjectGID(engine::PropertyMap& object) {
    const std::string text = propertyText(object, "gid");
    unsigned long long parsed = 0;
    // Parsing into 64 bits lets the range check see values too large for the result: 4294967295 is
    // accepted, while 4294967296 is reported and gives 0. The value stays unsigned so that ids
    // with the top bit set keep it. Empty text gives 0 without a report.
    if (text.empty() || !engine::parseUnsigned(text, parsed) || parsed > 0xFFFFFFFFull) {
        if (!text.empty()) reportNotANumber("gid", text);
        return 0;
    }
    return uint32_t(parsed);
}

engine::Rect TiledMapLoader::getObjectRect(engine::PropertyMap& object) {
    const float x = getObjectInfoValue(object, "x", 0.f, false);
    const float y = getObjectInfoValue(object, "y", 0.f, false);
    const float width = getObjectInfoValue(object, "width", 0.f, true);
    const float height = getObjectInfoValue(object, "height", 0.f, true);
    // With x 10, y 20, width 30 and height 40 the origin is (10, 60). A negative width or height
    // has already become 0 here, so the origin never drops below y.
    return engine::Rect(x, y + height, width, height);
}

engine::Vec2 TiledMapLoader::getTypePositionFromTiledMap(TiledMap* map, const std::string& groupName,
                                                         const std::string& typeName, bool centre) {
    const TiledObjectGroup* group = getObjectGroup(map, groupName);
    if (!group) return engine::Vec2();
    for (const engine::PropertyMap& object : group->objects) {
        auto type = object.find("type");
        // The first object in group order with the wanted type decides the result; objects without
        // a type are passed over.
        if (type == object.end() || type->second.asString() != typeName) continue;
        // A copy: the map's own objects are never written, so the loading thread may read them.
        engine::PropertyMap copy = object;
        const engine::Rect rect = getObjectRect(copy);
        engine::Vec2 position = rect.origin;
        if (centre) position += engine::Vec2(rect.size.width * 0.5f, rect.size.height * 0.5f);
        return position;
    }
    // No match gives the same default vector as a missing group, so a caller cannot tell the two
    // apart.
    return engine::Vec2();
}

}  // namespace morvek
