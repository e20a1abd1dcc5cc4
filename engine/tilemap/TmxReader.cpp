#include "engine/tilemap/TmxReader.h"

#include <pugixml.hpp>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/tilemap/TmxLayerData.h"
#include "engine/tilemap/TmxSplit.h"

namespace engine {

namespace {

// Whole numbers below this (most coordinates) are formatted as their plain digits.
constexpr long long PLAIN_BELOW = 100000;

// Shortest text that reads back as the same number; never "-0".
std::string formatNumber(double v) {
    char buf[64];
    // Plain digits are also what the shortest form of the double is, but printed without the
    // search for it.
    if (v > -double(PLAIN_BELOW) && v < double(PLAIN_BELOW) && v == double(int(v))) {
        const auto r = std::to_chars(buf, buf + sizeof buf, int(v));  // int: no "-0"
        return std::string(buf, r.ptr);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

int lineOf(std::string_view text, std::ptrdiff_t offset) {
    if (offset < 0) return 0;
    const std::size_t end = std::min<std::size_t>(std::size_t(offset), text.size());
    return 1 + int(std::count(text.begin(), text.begin() + std::ptrdiff_t(end), '\n'));
}

// Attribute text by name, or null when absent (the first of a repeated name, as pugixml finds).
const char* attributeText(const pugi::xml_node& n, const char* name) {
    const pugi::xml_attribute a = n.attribute(name);
    return a ? a.value() : nullptr;
}

// The value of a text of 1 to 15 plain digits, which most numbers in a map are; other texts
// go to the shared strict parsers, which give the same value for these.
bool digitsOnly(const char* text, long long& out) {
    long long v = 0;
    int n = 0;
    for (; text[n] != 0; ++n) {
        const unsigned digit = unsigned(text[n]) - unsigned('0');
        if (digit > 9 || n == 15) return false;
        v = v * 10 + digit;
    }
    out = v;
    return n > 0;
}

// Whether `name` is `literal`. It compares no further than the first difference, so never past
// the end of `name`, and inline: for the few short names every object repeats this is much
// cheaper than a call to strcmp.
template <std::size_t N>
bool isName(const char* name, const char (&literal)[N]) {
    for (std::size_t i = 0; i < N; ++i)
        if (name[i] != literal[i]) return false;
    return true;
}

// The first child named `name`, as pugixml's child(name) finds it.
template <std::size_t N>
pugi::xml_node childNamed(const pugi::xml_node& n, const char (&name)[N]) {
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
        if (isName(c.name(), name)) return c;
    return pugi::xml_node();
}

// Whether a number read from `text` formats back to `text` itself, so the text can be kept as
// written: plain digits without a leading zero, below `limit`. Attribute text that is absent
// (null) gives false.
bool formatsAsWritten(const char* text, long long limit) {
    if (text == nullptr || (text[0] == '0' && text[1] != 0)) return false;
    long long v = 0;
    return digitsOnly(text, v) && v < limit;
}

// Appends a number attribute's text as the record keeps it: the text as written when that is
// what formatting its number gives, else the number formatted.
void appendNumber(PropertyMap& out, std::string_view key, const char* text, double v) {
    if (formatsAsWritten(text, PLAIN_BELOW))
        out.append(key, text);
    else
        out.append(key, formatNumber(v));
}
void appendWholeNumber(PropertyMap& out, std::string_view key, const char* text, long long v) {
    if (formatsAsWritten(text, std::numeric_limits<long long>::max()))
        out.append(key, text);
    else
        out.append(key, std::to_string(v));
}

// Which keys of an object's record its attributes fill, so custom properties leave them; at most
// OBJECT_KEYS of them.
constexpr std::size_t OBJECT_KEYS = 10;
enum class ObjectKeys { None, Object, TileObject };

bool isObjectKey(const char* name, ObjectKeys keys) {
    if (keys == ObjectKeys::None) return false;
    for (const char* key : {"id", "name", "type", "x", "y", "width", "height", "rotation", "visible"})
        if (std::strcmp(name, key) == 0) return true;
    return keys == ObjectKeys::TileObject && std::strcmp(name, "gid") == 0;
}

// Accumulated from enclosing <group> elements.
struct GroupState {
    Vec2 offset;  // pixels, y down
    float opacity = 1.f;
    bool visible = true;
};

// One reading of one map. With a split, pugixml parses the split's frame and the layers decode
// its cut bodies; such a reading keeps quiet about failures, as the caller then reads the whole
// text again to report them against the lines of the file.
class Parser {
public:
    Parser(const std::string& fileName, const TmxReader::FileLoader& loader, tmx::TmxSplit* split)
        : loader_(loader), split_(split) {
        file_ = fileName;
    }

    std::optional<TmxMapData> run(std::string_view text) {
        text_ = text;
        pugi::xml_document doc;
        const pugi::xml_parse_result res =
            split_ ? doc.load_buffer_inplace(split_->frame.data(), split_->frame.size(), pugi::parse_default)
                   : doc.load_buffer(text.data(), text.size(), pugi::parse_default);
        if (!res) return failAt(res.offset, std::string("XML error: ") + res.description());
        pugi::xml_node map = doc.child("map");
        if (!map) return failAt(0, "no <map> element");
        if (!readMap(map)) return report();
        if (split_ && cutsRead_ != split_->cuts.size()) return failAt(0, "a cut is no layer's body");
        return std::move(map_);
    }

private:
    // ---- failures: the first one is kept and logged once ------------------------------------
    std::nullopt_t failAt(std::ptrdiff_t offset, const std::string& what) {
        if (error_.empty()) {
            const int line = lineOf(text_, offset);
            error_ = file_ + (line > 0 ? ":" + std::to_string(line) : std::string()) + ": " + what;
        }
        return report();
    }
    bool fail(const pugi::xml_node& at, const std::string& what) {
        failAt(at.offset_debug(), what);
        return false;
    }
    std::nullopt_t report() {
        if (!reported_ && split_ == nullptr) {
            ENGINE_WARN("TMX %s", error_.c_str());
            reported_ = true;
        }
        return std::nullopt;
    }

    // ---- attributes -----------------------------------------------------------------------
    // The *Text forms take the attribute's text (null when it is absent), for callers that
    // collect an element's attributes in one pass.
    bool intText(const pugi::xml_node& n, const char* name, const char* text, long long lo, long long hi,
                 long long def, long long& out) {
        if (text == nullptr) {
            out = def;
            return true;
        }
        long long v = 0;
        if (!digitsOnly(text, v) && !parseInt(text, v))
            return fail(n, std::string("attribute ") + name + " is not a whole number");
        if (v < lo || v > hi)
            return fail(n, std::string("attribute ") + name + " = " + text + " is out of range " +
                               std::to_string(lo) + ".." + std::to_string(hi));
        out = v;
        return true;
    }
    bool floatText(const pugi::xml_node& n, const char* name, const char* text, double def, double& out) {
        if (text == nullptr) {
            out = def;
            return true;
        }
        long long whole = 0;
        if (digitsOnly(text, whole)) {
            out = double(whole);  // exact: at most 15 digits
            return true;
        }
        if (!parseFloat(text, out)) return fail(n, std::string("attribute ") + name + " is not a number");
        return true;
    }
    bool readInt(const pugi::xml_node& n, const char* name, long long lo, long long hi, long long def, long long& out) {
        return intText(n, name, attributeText(n, name), lo, hi, def, out);
    }
    bool readInt(const pugi::xml_node& n, const char* name, int lo, int hi, int def, int& out) {
        long long v = 0;
        if (!readInt(n, name, (long long)lo, (long long)hi, (long long)def, v)) return false;
        out = int(v);
        return true;
    }
    bool readFloat(const pugi::xml_node& n, const char* name, double def, double& out) {
        return floatText(n, name, attributeText(n, name), def, out);
    }
    bool readBool01(const pugi::xml_node& n, const char* name, bool def, bool& out) {
        int v = def ? 1 : 0;
        if (!readInt(n, name, 0, 1, v, v)) return false;
        out = v != 0;
        return true;
    }

    // ---- properties -----------------------------------------------------------------------
    // Later properties of the same name replace earlier ones, except that with `objectKeys`
    // none replaces a key the object's own attributes gave.
    template <class Record>
    bool readProperties(const pugi::xml_node& owner, Record& out, int depth = 0, ObjectKeys objectKeys = ObjectKeys::None) {
        if (depth > 16) return fail(owner, "class properties nested too deep");
        for (pugi::xml_node p = childNamed(owner, "properties").first_child(); p; p = p.next_sibling()) {
            if (!isName(p.name(), "property")) continue;
            const char *name = nullptr, *type = nullptr;
            pugi::xml_attribute value;
            for (pugi::xml_attribute a = p.first_attribute(); a; a = a.next_attribute()) {
                const char* n = a.name();
                if (name == nullptr && isName(n, "name")) name = a.value();
                else if (type == nullptr && isName(n, "type")) type = a.value();
                else if (!value && isName(n, "value")) value = a;
            }
            if (name == nullptr || *name == 0) return fail(p, "a property has no name");
            if (type != nullptr && isName(type, "class")) {
                ValueMap members;
                if (!readProperties(p, members, depth + 1)) return false;
                // try_emplace leaves `members` alone when the name is taken.
                const auto [it, inserted] = out.try_emplace(name, std::move(members));
                if (!inserted && !isObjectKey(name, objectKeys)) it->second = Value(std::move(members));
                continue;
            }
            const char* text = value ? value.value() : p.child_value();  // else multi-line text
            const auto [it, inserted] = out.try_emplace(name, text);
            if (!inserted && !isObjectKey(name, objectKeys)) it->second = Value(text);
        }
        return true;
    }

    // ---- map ------------------------------------------------------------------------------
    bool readMap(const pugi::xml_node& map) {
        map_.version = map.attribute("version").as_string();
        map_.tiledVersion = map.attribute("tiledversion").as_string();
        map_.orientation = map.attribute("orientation").as_string("orthogonal");
        map_.renderOrder = map.attribute("renderorder").as_string("right-down");
        map_.backgroundColor = map.attribute("backgroundcolor").as_string();
        bool infinite = false;
        if (!readBool01(map, "infinite", false, infinite)) return false;
        if (infinite) return fail(map, "infinite maps are not supported (resave the map as a fixed-size map)");
        if (!readInt(map, "width", 1, TmxReader::MAX_DIMENSION, -1, map_.width) ||
            !readInt(map, "height", 1, TmxReader::MAX_DIMENSION, -1, map_.height) ||
            !readInt(map, "tilewidth", 1, TmxReader::MAX_TILE_SIZE, -1, map_.tileWidth) ||
            !readInt(map, "tileheight", 1, TmxReader::MAX_TILE_SIZE, -1, map_.tileHeight))
            return false;
        if (map_.width < 0 || map_.height < 0 || map_.tileWidth < 0 || map_.tileHeight < 0)
            return fail(map, "the map lacks width, height, tilewidth or tileheight");
        if ((long long)map_.width * map_.height > TmxReader::MAX_TILES)
            return fail(map, "map of " + std::to_string(map_.width) + " x " + std::to_string(map_.height) +
                                 " tiles is larger than " + std::to_string(TmxReader::MAX_TILES) + " tiles");
        if (!readProperties(map, map_.properties)) return false;
        for (pugi::xml_node ts : map.children("tileset"))
            if (!readTileset(ts)) return false;
        std::stable_sort(map_.tilesets.begin(), map_.tilesets.end(),
                         [](const TmxTileset& a, const TmxTileset& b) { return a.firstGid < b.firstGid; });
        return readLayers(map, GroupState(), 0);
    }

    bool readLayers(const pugi::xml_node& parent, const GroupState& group, int depth) {
        if (depth > 32) return fail(parent, "layer groups nested too deep");
        for (pugi::xml_node n : parent.children()) {
            const char* tag = n.name();
            if (std::strcmp(tag, "layer") == 0) {
                if (!readTileLayer(n, group)) return false;
            } else if (std::strcmp(tag, "objectgroup") == 0) {
                if (!readObjectGroup(n, group)) return false;
            } else if (std::strcmp(tag, "group") == 0) {
                GroupState inner;
                double ox = 0, oy = 0, opacity = 1;
                bool visible = true;
                if (!readFloat(n, "offsetx", 0, ox) || !readFloat(n, "offsety", 0, oy) ||
                    !readFloat(n, "opacity", 1, opacity) || !readBool01(n, "visible", true, visible))
                    return false;
                inner.offset = group.offset + Vec2(float(ox), float(oy));
                inner.opacity = group.opacity * float(opacity);
                inner.visible = group.visible && visible;
                if (!readLayers(n, inner, depth + 1)) return false;
            }
            // Image layers and anything newer are not used here.
        }
        return true;
    }

    // ---- tilesets -------------------------------------------------------------------------
    bool readTileset(const pugi::xml_node& ts) {
        TmxTileset t;
        long long firstGid = 0;
        if (!readInt(ts, "firstgid", 1, (long long)TMX_FLAG_BITS - 1, 0, firstGid)) return false;
        if (firstGid == 0) return fail(ts, "a tileset lacks firstgid");
        t.firstGid = uint32_t(firstGid);
        t.source = ts.attribute("source").as_string();
        if (t.source.empty()) {
            if (!readTilesetBody(ts, file_, t)) return false;
            map_.tilesets.push_back(std::move(t));
            return true;
        }
        // External tileset: its own file, its own line numbers in a failure.
        const std::string path = tmxJoinPath(file_, t.source);
        std::optional<std::string> text = loader_ ? loader_(path) : std::nullopt;
        if (!text) return fail(ts, "cannot read tileset " + path);
        pugi::xml_document doc;
        const std::string mapFile = file_;
        const std::string_view mapText = text_;
        file_ = path;
        text_ = *text;
        const pugi::xml_parse_result res = doc.load_buffer(text->data(), text->size(), pugi::parse_default);
        bool ok = false;
        if (!res) {
            failAt(res.offset, std::string("XML error: ") + res.description());
        } else if (pugi::xml_node root = doc.child("tileset")) {
            ok = readTilesetBody(root, path, t);
        } else {
            failAt(0, "no <tileset> element");
        }
        file_ = mapFile;
        text_ = mapText;
        if (!ok) return false;
        map_.tilesets.push_back(std::move(t));
        return true;
    }

    bool readTilesetBody(const pugi::xml_node& ts, const std::string& ownerFile, TmxTileset& t) {
        t.name = ts.attribute("name").as_string();
        if (!readInt(ts, "tilewidth", 0, TmxReader::MAX_TILE_SIZE, 0, t.tileWidth) ||
            !readInt(ts, "tileheight", 0, TmxReader::MAX_TILE_SIZE, 0, t.tileHeight) ||
            !readInt(ts, "spacing", 0, TmxReader::MAX_TILE_SIZE, 0, t.spacing) ||
            !readInt(ts, "margin", 0, TmxReader::MAX_TILE_SIZE, 0, t.margin) ||
            !readInt(ts, "tilecount", 0, int(TmxReader::MAX_TILES), 0, t.tileCount) ||
            !readInt(ts, "columns", 0, TmxReader::MAX_DIMENSION, 0, t.columns))
            return false;
        if (pugi::xml_node off = ts.child("tileoffset")) {
            double x = 0, y = 0;
            if (!readFloat(off, "x", 0, x) || !readFloat(off, "y", 0, y)) return false;
            t.tileOffset = Vec2(float(x), float(y));
        }
        if (pugi::xml_node image = ts.child("image")) {
            t.image = image.attribute("source").as_string();
            if (!t.image.empty()) t.imagePath = tmxJoinPath(ownerFile, t.image);
            if (!readInt(image, "width", 0, 1 << 20, 0, t.imageWidth) ||
                !readInt(image, "height", 0, 1 << 20, 0, t.imageHeight))
                return false;
        }
        if (!readProperties(ts, t.properties)) return false;
        for (pugi::xml_node tile : ts.children("tile")) {
            long long id = 0;
            if (!readInt(tile, "id", 0, (long long)TMX_FLAG_BITS - 1, 0, id)) return false;
            ValueMap props;
            if (!readProperties(tile, props)) return false;
            if (!props.empty()) t.tileProperties[uint32_t(id)] = std::move(props);
        }
        // Older files leave columns out; derive it from the image.
        if (t.columns == 0 && t.tileWidth > 0 && t.imageWidth > 0)
            t.columns = std::max(0, (t.imageWidth - 2 * t.margin + t.spacing) / (t.tileWidth + t.spacing));
        return true;
    }

    // ---- layers ---------------------------------------------------------------------------
    bool readTileLayer(const pugi::xml_node& n, const GroupState& group) {
        TmxTileLayer layer;
        layer.name = n.attribute("name").as_string();
        double opacity = 1, ox = 0, oy = 0;
        bool visible = true;
        if (!readInt(n, "id", 0, 1 << 30, 0, layer.id) ||
            !readInt(n, "width", 1, TmxReader::MAX_DIMENSION, map_.width, layer.width) ||
            !readInt(n, "height", 1, TmxReader::MAX_DIMENSION, map_.height, layer.height) ||
            !readFloat(n, "opacity", 1, opacity) || !readBool01(n, "visible", true, visible) ||
            !readFloat(n, "offsetx", 0, ox) || !readFloat(n, "offsety", 0, oy))
            return false;
        if ((long long)layer.width * layer.height > TmxReader::MAX_TILES)
            return fail(n, "layer of " + std::to_string(layer.width) + " x " + std::to_string(layer.height) +
                               " tiles is larger than " + std::to_string(TmxReader::MAX_TILES) + " tiles");
        layer.opacity = float(opacity) * group.opacity;
        layer.visible = visible && group.visible;
        layer.offset = group.offset + Vec2(float(ox), float(oy));
        if (!readProperties(n, layer.properties)) return false;
        pugi::xml_node data = n.child("data");
        if (!data) return fail(n, "layer '" + layer.name + "' has no <data>");
        const std::string_view* cut = split_ ? split_->bodyOf(data.name()) : nullptr;
        if (cut) ++cutsRead_;
        const std::string error = tmx::decodeLayerData(data, cut ? *cut : std::string_view(data.child_value()),
                                                       std::size_t(layer.width) * std::size_t(layer.height),
                                                       layer.gids);
        if (!error.empty()) return fail(data, "layer '" + layer.name + "': " + error);
        map_.layers.push_back(std::move(layer));
        return true;
    }

    bool readObjectGroup(const pugi::xml_node& n, const GroupState& group) {
        TmxObjectGroup g;
        g.name = n.attribute("name").as_string();
        double ox = 0, oy = 0;
        if (!readFloat(n, "offsetx", 0, ox) || !readFloat(n, "offsety", 0, oy)) return false;
        const Vec2 offset = group.offset + Vec2(float(ox), float(oy));
        if (!readProperties(n, g.properties)) return false;
        for (pugi::xml_node o = n.first_child(); o; o = o.next_sibling()) {
            if (!isName(o.name(), "object")) continue;
            PropertyMap object;
            if (!readObject(o, offset, object)) return false;
            g.objects.emplace_back(std::move(object));
        }
        map_.objectGroups.push_back(std::move(g));
        return true;
    }

    bool readObject(const pugi::xml_node& o, const Vec2& offset, PropertyMap& out) {
        // One pass over the attributes; the first of a repeated name counts, as in a lookup.
        const char *idText = nullptr, *xText = nullptr, *yText = nullptr, *widthText = nullptr,
                   *heightText = nullptr, *rotationText = nullptr, *gidText = nullptr, *visibleText = nullptr,
                   *name = nullptr, *type = nullptr, *className = nullptr;
        for (pugi::xml_attribute a = o.first_attribute(); a; a = a.next_attribute()) {
            const char* n = a.name();
            const char** slot = nullptr;
            switch (n[0]) {  // the names' first letters differ
                case 'i': slot = isName(n, "id") ? &idText : nullptr; break;
                case 'x': slot = isName(n, "x") ? &xText : nullptr; break;
                case 'y': slot = isName(n, "y") ? &yText : nullptr; break;
                case 'w': slot = isName(n, "width") ? &widthText : nullptr; break;
                case 'h': slot = isName(n, "height") ? &heightText : nullptr; break;
                case 'r': slot = isName(n, "rotation") ? &rotationText : nullptr; break;
                case 'g': slot = isName(n, "gid") ? &gidText : nullptr; break;
                case 'v': slot = isName(n, "visible") ? &visibleText : nullptr; break;
                case 'n': slot = isName(n, "name") ? &name : nullptr; break;
                case 't': slot = isName(n, "type") ? &type : nullptr; break;
                case 'c': slot = isName(n, "class") ? &className : nullptr; break;
                default: break;
            }
            if (slot != nullptr && *slot == nullptr) *slot = a.value();
        }
        double x = 0, y = 0, w = 0, h = 0, rotation = 0;
        long long id = 0, gid = -1, visible = 1;
        if (!intText(o, "id", idText, 0, 0xFFFFFFFFLL, 0, id) || !floatText(o, "x", xText, 0, x) ||
            !floatText(o, "y", yText, 0, y) || !floatText(o, "width", widthText, 0, w) ||
            !floatText(o, "height", heightText, 0, h) || !floatText(o, "rotation", rotationText, 0, rotation) ||
            !intText(o, "gid", gidText, 0, 0xFFFFFFFFLL, -1, gid) || !intText(o, "visible", visibleText, 0, 1, 1, visible))
            return false;
        x += offset.x;
        y += offset.y;
        const bool tileObject = gid >= 0;
        if (tileObject && widthText == nullptr && heightText == nullptr) {
            // Tiled draws a tile object at its tile's size unless it was resized.
            if (const TmxTileset* ts = map_.tilesetForGid(uint32_t(gid))) {
                w = ts->tileWidth;
                h = ts->tileHeight;
            }
        }
        const double mapHeight = double(map_.height) * map_.tileHeight;
        // Rectangles: y names the top edge; tile objects: the bottom edge.
        const double yUp = tileObject ? mapHeight - y : mapHeight - y - h;
        // Since Tiled 1.9 an object's type may be written as "class".
        if (type == nullptr || *type == 0) type = className != nullptr ? className : "";

        // The record is filled once: its own keys (distinct, so appended unchecked), then the
        // custom properties, with room for all of them.
        std::size_t properties = 0;
        for (pugi::xml_node p = childNamed(o, "properties").first_child(); p; p = p.next_sibling())
            properties += isName(p.name(), "property") ? 1 : 0;
        out.reserve(OBJECT_KEYS + properties);
        appendWholeNumber(out, "id", idText, id);
        out.append("name", name != nullptr ? name : "");
        out.append("type", type);
        // x keeps its text unless a group offset moved it; y is always converted.
        appendNumber(out, "x", offset.x == 0.f ? xText : nullptr, x);
        out.append("y", formatNumber(yUp));
        appendNumber(out, "width", widthText, w);
        appendNumber(out, "height", heightText, h);
        appendNumber(out, "rotation", rotationText, rotation);
        out.append("visible", visible ? "1" : "0");
        if (tileObject) appendWholeNumber(out, "gid", gidText, gid);
        return readProperties(o, out, 0, tileObject ? ObjectKeys::TileObject : ObjectKeys::Object);
    }

    std::string file_;
    std::string_view text_;
    const TmxReader::FileLoader& loader_;
    tmx::TmxSplit* split_;
    std::size_t cutsRead_ = 0;  // cut bodies decoded for a layer: with a split, all must be
    TmxMapData map_;
    std::string error_;
    bool reported_ = false;
};

}  // namespace

const TmxObjectGroup* TmxMapData::getObjectGroup(const std::string& name) const {
    for (const TmxObjectGroup& g : objectGroups)
        if (g.name == name) return &g;
    return nullptr;
}

const TmxTileset* TmxMapData::tilesetForGid(uint32_t gid) const {
    const uint32_t id = tmxTileId(gid);
    if (id == 0) return nullptr;
    const TmxTileset* found = nullptr;
    for (const TmxTileset& t : tilesets) {
        if (t.firstGid > id) break;
        found = &t;
    }
    return found;
}

std::string tmxJoinPath(const std::string& file, const std::string& relative) {
    if (relative.empty() || relative.front() == '/') return relative;
    const std::size_t slash = file.find_last_of('/');
    return slash == std::string::npos ? relative : file.substr(0, slash + 1) + relative;
}

std::optional<TmxMapData> TmxReader::parse(std::string_view text, const std::string& fileName,
                                           const FileLoader& loader) {
    tmx::TmxSplit split;
    if (tmx::splitDataBodies(text, split)) {
        Parser frameParser(fileName, loader, &split);
        if (std::optional<TmxMapData> map = frameParser.run(text)) return map;
    }
    Parser parser(fileName, loader, nullptr);
    return parser.run(text);
}

std::optional<TmxMapData> TmxReader::readFile(const std::string& name) {
    FileUtils& files = FileUtils::instance();
    const std::string full = files.fullPathForFilename(name);
    if (full.empty()) {
        ENGINE_WARN("TMX %s: file not found in the search paths", name.c_str());
        return std::nullopt;
    }
    const std::optional<std::string> text = files.getStringFromFile(full);
    if (!text) {
        ENGINE_WARN("TMX %s: file cannot be read", full.c_str());
        return std::nullopt;
    }
    return parse(*text, full, [&files](const std::string& path) { return files.getStringFromFile(path); });
}

}  // namespace engine
