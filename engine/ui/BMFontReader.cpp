/*
 * Turns the text form of a bitmap font description into page paths, glyph rectangles and kerning
 * amounts. Each line is split into a tag and key/value fields, a fresh LineParser checks the
 * fields the tag needs, and the results go into one BMFontData. Glyphs wait in a side list until
 * the last line, because the texture size and pages they are checked against may come after them.
 * A broken line makes the whole font fail with one logged error, while a glyph outside its page is
 * only dropped with a warning.
 */
#include "engine/ui/BMFontReader.h"

#include <charconv>
#include <cstdio>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// Bounds that no real font reaches; anything beyond them is a corrupt file, and keeping numbers
// this small means glyph arithmetic (x + width, pen + advance) can never overflow an int.
constexpr int MAX_COORDINATE = 1 << 16;  // texture coordinates and sizes, pixels
constexpr int MAX_OFFSET = 1 << 15;      // offsets, advances and kerning amounts, pixels
constexpr int MAX_PAGES = 256;
constexpr long long MAX_CODEPOINT = 0x10FFFF;

// Both views point into the text being parsed, so a Field is usable only while that text lives.
struct Field {
    std::string_view key;
    std::string_view value;
};

// Splits "tag key=value key="quoted value" ..." into the tag and its fields. Returns false on an
// unterminated quote.
bool tokenize(std::string_view line, std::string_view& tag, std::vector<Field>& fields) {
    fields.clear();
    std::size_t i = 0;
    auto skipSpace = [&] {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r')) ++i;
    };
    skipSpace();
    std::size_t start = i;
    while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
    tag = line.substr(start, i - start);
    while (true) {
        skipSpace();
        if (i >= line.size()) return true;
        start = i;
        while (i < line.size() && line[i] != '=' && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
        // A word without '=' becomes a field with an empty value, which the number getters later
        // refuse. Quoted values have no escapes: the next quote ends them, and another field may
        // follow it directly.
        Field f;
        f.key = line.substr(start, i - start);
        if (i < line.size() && line[i] == '=') {
            ++i;
            if (i < line.size() && line[i] == '"') {
                ++i;
                start = i;
                while (i < line.size() && line[i] != '"') ++i;
                if (i >= line.size()) return false;
                f.value = line.substr(start, i - start);
                ++i;
            } else {
                start = i;
                while (i < line.size() && line[i] != ' ' && line[i] != '\t' && line[i] != '\r') ++i;
                f.value = line.substr(start, i - start);
            }
        }
        fields.push_back(f);
    }
}

// Typed, range-checked access to the fields of one line. It holds a reference to the caller's
// vector, which tokenize clears for the next line, so a parser serves only the line it was made
// for.
class LineParser {
public:
    explicit LineParser(const std::vector<Field>& fields) : fields_(fields) {}

    // A required integer within [lo, hi]; on failure records why and returns false.
    bool get(std::string_view key, long long lo, long long hi, long long& out) {
        // The first field with the key decides; a repeated key later on the line is ignored.
        for (const Field& f : fields_) {
            if (f.key != key) continue;
            const char* b = f.value.data();
            const char* e = b + f.value.size();
            auto [p, ec] = std::from_chars(b, e, out);
            // from_chars stops at the first character it can't use, so "12px" is caught only by p
            // != e. A number too big for long long also ends here, not in the range check.
            if (f.value.empty() || ec != std::errc() || p != e) return fail(key, "is not a whole number");
            if (out < lo || out > hi) return fail(key, "is out of range");
            return true;
        }
        return fail(key, "is missing");
    }
    // The narrowing loses nothing because every caller passes bounds that fit an int. `out`
    // changes only on success, whereas get may already have written an out-of-range number to its
    // own.
    bool getInt(std::string_view key, long long lo, long long hi, int& out) {
        long long v = 0;
        if (!get(key, lo, hi, v)) return false;
        out = int(v);
        return true;
    }
    // An optional integer: absent leaves `out` as it is.
    bool getOptional(std::string_view key, long long lo, long long hi, int& out) {
        // A key that is present but malformed or out of range still fails; only absence is
        // forgiven.
        for (const Field& f : fields_)
            if (f.key == key) return getInt(key, lo, hi, out);
        return true;
    }
    bool getText(std::string_view key, std::string& out) {
        for (const Field& f : fields_) {
            if (f.key != key) continue;
            out.assign(f.value);
            return true;
        }
        return fail(key, "is missing");
    }
    const std::string& why() const { return why_; }

private:
    bool fail(std::string_view key, const char* what) {
        why_ = std::string(key) + " " + what;
        return false;
    }
    const std::vector<Field>& fields_;
    std::string why_;
};

// Compares whole path components, split at either slash: "a/../b" and "x\.." are caught, "a..b" is
// not. The last component ends at name.size(), which moves start past it and ends the loop.
bool hasParentComponent(const std::string& name) {
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos) end = name.size();
        if (name.compare(start, end - start, "..") == 0 && end - start == 2) return true;
        start = end + 1;
    }
    return false;
}

}  // namespace

// Null for an id the file did not list, and equally for one whose glyph was dropped. The pointer
// refers to the entry inside `glyphs`.
const BMFontGlyph* BMFontData::glyph(char32_t id) const {
    auto it = glyphs.find(id);
    return it == glyphs.end() ? nullptr : &it->second;
}

// The order of the pair matters, and a pair that is not listed gives 0, the same as a listed
// amount of 0.
int BMFontData::kerning(char32_t first, char32_t second) const {
    auto it = kernings.find(kerningKey(first, second));
    return it == kernings.end() ? 0 : it->second;
}

std::optional<BMFontData> parseBMFont(std::string_view text, const std::string& fileForLog,
                                      const std::string& folder) {
    BMFontData data;
    bool haveCommon = false;
    // Parallel lists: pendingLines[i] is the line pending[i] came from, kept so the warning about
    // dropped glyphs can name it.
    std::vector<BMFontGlyph> pending;
    std::vector<int> pendingLines;
    std::vector<Field> fields;

    int lineNo = 0;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t eol = text.find('\n', pos);
        if (eol == std::string_view::npos) eol = text.size();
        std::string_view line = text.substr(pos, eol - pos);
        pos = eol + 1;
        ++lineNo;

        std::string_view tag;
        if (!tokenize(line, tag, fields)) {
            ENGINE_ERROR("%s:%d: unterminated quoted value", fileForLog.c_str(), lineNo);
            return std::nullopt;
        }
        LineParser p(fields);
        // Call it right after a getter fails. The || chains stop at the first failure, so why()
        // describes that field.
        auto malformed = [&] {
            ENGINE_ERROR("%s:%d: malformed '%.*s' line: %s", fileForLog.c_str(), lineNo, int(tag.size()),
                         tag.data(), p.why().c_str());
            return std::nullopt;
        };

        if (tag == "common") {
            int pageCount = 1;  // checked for range only: the page lines are what count
            if (!p.getInt("lineHeight", 1, MAX_COORDINATE, data.lineHeight) ||
                !p.getInt("base", 0, MAX_COORDINATE, data.base) ||
                !p.getInt("scaleW", 1, MAX_COORDINATE, data.scaleW) ||
                !p.getInt("scaleH", 1, MAX_COORDINATE, data.scaleH) ||
                !p.getOptional("pages", 1, MAX_PAGES, pageCount))
                return malformed();
            haveCommon = true;
        } else if (tag == "page") {
            int id = 0;
            std::string file;
            if (!p.getInt("id", 0, MAX_PAGES - 1, id) || !p.getText("file", file)) return malformed();
            if (file.empty() || file[0] == '/' || hasParentComponent(file)) {
                ENGINE_ERROR("%s:%d: page file '%s' must be a name inside the font's folder",
                             fileForLog.c_str(), lineNo, file.c_str());
                return std::nullopt;
            }
            // Pages may come in any order. With only id 2 declared the list grows to three
            // entries, and the empty strings at 0 and 1 mark pages that were never named.
            if (std::size_t(id) >= data.pages.size()) data.pages.resize(std::size_t(id) + 1);
            // Joined without a separator, so a non-empty `folder` has to bring its own trailing
            // slash.
            data.pages[std::size_t(id)] = folder + file;
        } else if (tag == "char") {
            BMFontGlyph g;
            int id = 0;
            if (!p.getInt("id", 0, MAX_CODEPOINT, id) || !p.getInt("x", 0, MAX_COORDINATE, g.x) ||
                !p.getInt("y", 0, MAX_COORDINATE, g.y) || !p.getInt("width", 0, MAX_COORDINATE, g.width) ||
                !p.getInt("height", 0, MAX_COORDINATE, g.height) ||
                !p.getInt("xoffset", -MAX_OFFSET, MAX_OFFSET, g.xoffset) ||
                !p.getInt("yoffset", -MAX_OFFSET, MAX_OFFSET, g.yoffset) ||
                !p.getInt("xadvance", -MAX_OFFSET, MAX_OFFSET, g.xadvance) ||
                !p.getOptional("page", 0, MAX_PAGES - 1, g.page))
                return malformed();
            g.id = char32_t(id);
            // Checked against the page once the whole file (common, pages) has been read.
            pending.push_back(g);
            pendingLines.push_back(lineNo);
        } else if (tag == "kerning") {
            int first = 0, second = 0, amount = 0;
            if (!p.getInt("first", 0, MAX_CODEPOINT, first) ||
                !p.getInt("second", 0, MAX_CODEPOINT, second) ||
                !p.getInt("amount", -MAX_OFFSET, MAX_OFFSET, amount))
                return malformed();
            // A pair listed twice keeps its last amount.
            data.kernings[BMFontData::kerningKey(char32_t(first), char32_t(second))] = amount;
        }
        // "info", "chars", "kernings" and unknown tags carry nothing a label needs.
    }

    if (!haveCommon) {
        ENGINE_ERROR("%s:%d: no 'common' line", fileForLog.c_str(), lineNo);
        return std::nullopt;
    }
    if (data.pages.empty()) {
        ENGINE_ERROR("%s:%d: no 'page' line", fileForLog.c_str(), lineNo);
        return std::nullopt;
    }

    int dropped = 0;
    int firstDroppedLine = 0;
    char32_t firstDroppedId = 0;
    for (std::size_t i = 0; i < pending.size(); ++i) {
        const BMFontGlyph& g = pending[i];
        // An empty path is a gap left by the resize above, so a glyph on such a page is dropped
        // like one whose page number is past the end.
        const bool pageOk =
            std::size_t(g.page) < data.pages.size() && !data.pages[std::size_t(g.page)].empty();
        // The far edge may touch the border: with scaleW 512, x 500 and width 12 is kept, width 13
        // is dropped. A glyph of zero size passes as long as its corner is within the texture.
        const bool inside = g.x + g.width <= data.scaleW && g.y + g.height <= data.scaleH;
        if (!pageOk || !inside) {
            if (dropped++ == 0) {
                firstDroppedLine = pendingLines[i];
                firstDroppedId = g.id;
            }
            continue;
        }
        // When an id occurs twice the later glyph wins, but only if it passed the checks; a
        // dropped duplicate leaves the earlier one in place.
        data.glyphs[g.id] = g;
    }
    if (dropped > 0)
        ENGINE_WARN("%s:%d: dropped %d glyph(s) lying outside their page (first: id %u)", fileForLog.c_str(),
                    firstDroppedLine, dropped, unsigned(firstDroppedId));
    return data;
}

// An unresolved name and an unreadable file end in the same error. The resolved path, not the name
// asked for, goes to the log and gives the folder, so pages are looked for beside the file that
// was actually found.
std::optional<BMFontData> readBMFontFile(const std::string& name) {
    FileUtils& files = FileUtils::instance();
    const std::string full = files.fullPathForFilename(name);
    std::optional<std::string> text = full.empty() ? std::nullopt : files.getStringFromFile(full);
    if (!text) {
        ENGINE_ERROR("%s: bitmap font file not found", name.c_str());
        return std::nullopt;
    }
    return parseBMFont(*text, full, FileUtils::directoryOf(full));
}

}  // namespace engine
