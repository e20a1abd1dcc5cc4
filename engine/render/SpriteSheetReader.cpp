/*
 * Turns the property-list tree of a sprite sheet into plain records, all or nothing.
 * readSpriteSheet() settles the format number first, because that decides which key names
 * readFrame() looks up in a frame dictionary; the geometry texts then go through parseNumbers().
 * The first bad frame ends the read with one log line, and the records gathered so far are thrown
 * away. Nothing is kept between calls, and rectangles are not compared with a texture size here.
 */
#include "engine/render/SpriteSheetReader.h"

#include "engine/core/Log.h"

namespace engine {

namespace {

// Numbers of a geometry text such as "{{1,2},{3,4}}" or "{5, 6}"; false unless exactly `count`.
bool parseNumbers(const std::string& text, float* out, int count) {
    // Braces become spaces, so their nesting is not checked and only commas separate numbers:
    // "{{1,2},{3,4}}" gives 1, 2, 3 and 4 once the parts are trimmed.
    std::string cleaned = text;
    for (char& c : cleaned)
        if (c == '{' || c == '}') c = ' ';
    int n = 0;
    std::size_t start = 0;
    // With <=, a text that ends in a comma still yields one last, empty part. After the final part
    // start is size + 1, which ends the loop.
    while (start <= cleaned.size()) {
        std::size_t comma = cleaned.find(',', start);
        if (comma == std::string::npos) comma = cleaned.size();
        std::string part = cleaned.substr(start, comma - start);
        const auto first = part.find_first_not_of(' ');
        const auto last = part.find_last_not_of(' ');
        part = first == std::string::npos ? std::string() : part.substr(first, last - first + 1);
        double v = 0;
        // The count is tested before the write, so a fifth number in a rectangle text fails
        // instead of running past the caller's array.
        if (n >= count || !parseFloat(part, v)) return false;
        out[n++] = float(v);
        start = comma + 1;
    }
    return n == count;
}

const Value* find(const ValueMap& map, const char* key) {
    auto it = map.find(key);
    return it == map.end() ? nullptr : &it->second;
}

// Reads one frame dictionary; on failure `error` names the key.
bool readFrame(const ValueMap& dict, int format, SpriteSheetFrame& out, std::string& error) {
    const bool v3 = format == 3;
    const char* rectKey = v3 ? "textureRect" : "frame";
    const char* offsetKey = v3 ? "spriteOffset" : "offset";
    const char* rotatedKey = v3 ? "textureRotated" : "rotated";
    const char* sizeKey = v3 ? "spriteSourceSize" : "sourceSize";
    float r[4], o[2] = {0, 0}, s[2];
    const Value* rect = find(dict, rectKey);
    // A zero width or height passes; only negative ones are refused.
    if (rect == nullptr || !parseNumbers(rect->asString(), r, 4) || r[2] < 0 || r[3] < 0) {
        error = std::string("bad or missing '") + rectKey + "'";
        return false;
    }
    if (const Value* offset = find(dict, offsetKey);
        offset != nullptr && !parseNumbers(offset->asString(), o, 2)) {
        error = std::string("bad '") + offsetKey + "'";
        return false;
    }
    const Value* size = find(dict, sizeKey);
    // Without a size the frame counts as untrimmed: a 30x40 rectangle gets the original size
    // 30x40.
    if (size == nullptr) {
        s[0] = r[2];
        s[1] = r[3];
    } else if (!parseNumbers(size->asString(), s, 2) || s[0] < 0 || s[1] < 0) {
        error = std::string("bad '") + sizeKey + "'";
        return false;
    }
    out.rect = Rect(r[0], r[1], r[2], r[3]);
    out.offset = Vec2(o[0], o[1]);
    out.originalSize = Size(s[0], s[1]);
    const Value* rotated = find(dict, rotatedKey);
    out.rotated = rotated != nullptr && rotated->asBool();
    if (const Value* aliases = find(dict, "aliases"))
        for (const Value& a : aliases->asValueVector()) out.aliases.push_back(a.asString());
    return true;
}

}  // namespace

std::optional<SpriteSheetData> readSpriteSheet(const Value& root, const std::string& fileForLog) {
    const ValueMap& map = root.asValueMap();
    SpriteSheetData sheet;
    const Value* meta = find(map, "metadata");
    if (meta != nullptr)
        if (const Value* f = find(meta->asValueMap(), "format")) sheet.format = f->asInt();
    // The format starts at 0, so a sheet without metadata or without the format key is refused
    // here too.
    if (sheet.format < 1 || sheet.format > 3) {
        ENGINE_ERROR("sprite sheet %s: metadata: unsupported format %d (1, 2 or 3 expected)",
                     fileForLog.c_str(), sheet.format);
        return std::nullopt;
    }
    const Value* framesValue = find(map, "frames");
    if (framesValue == nullptr || framesValue->getType() != Value::Type::Map) {
        ENGINE_ERROR("sprite sheet %s: no 'frames' dictionary", fileForLog.c_str());
        return std::nullopt;
    }
    for (const auto& [name, dict] : framesValue->asValueMap()) {
        SpriteSheetFrame record;
        record.name = name;
        std::string error;
        if (dict.getType() != Value::Type::Map ||
            !readFrame(dict.asValueMap(), sheet.format, record, error)) {
            ENGINE_ERROR("sprite sheet %s: frame '%s': %s", fileForLog.c_str(), name.c_str(),
                         error.empty() ? "not a dictionary" : error.c_str());
            return std::nullopt;
        }
        sheet.frames.push_back(std::move(record));
    }
    if (meta != nullptr) {
        const ValueMap& m = meta->asValueMap();
        // The first key with a non-empty text wins. If neither has one, textureName stays empty,
        // which is not an error here.
        for (const char* key : {"realTextureFileName", "textureFileName"}) {
            if (const Value* v = find(m, key); v != nullptr && !v->asString().empty()) {
                sheet.textureName = v->asString();
                break;
            }
        }
    }
    return sheet;
}

}  // namespace engine
