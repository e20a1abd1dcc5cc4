// Reader for AngelCode bitmap-font descriptions in the text format (.fnt).
//
// Produces a plain record; nothing here touches textures. All metrics are in texture pixels, as
// the file gives them (a label divides them by the content scale factor). Page file names are
// resolved against the folder of the .fnt file.
//
// Robustness: a line whose needed fields are missing, not numbers, out of range or negative where
// a size is expected makes the whole file malformed: nullopt and one error line "file:line: why".
// A glyph whose rectangle lies outside its page (or that names a page the file does not declare)
// is dropped, with one warning line for the whole file.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace engine {

struct BMFontGlyph {
    char32_t id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    int xoffset = 0;
    int yoffset = 0;
    int xadvance = 0;
    int page = 0;
};

struct BMFontData {
    int lineHeight = 0;
    int base = 0;
    int scaleW = 0;                  // page width in pixels
    int scaleH = 0;                  // page height in pixels
    std::vector<std::string> pages;  // indexed by page id; folder of the .fnt + file name
    std::unordered_map<char32_t, BMFontGlyph> glyphs;
    std::unordered_map<uint64_t, int> kernings;  // key: first << 32 | second

    const BMFontGlyph* glyph(char32_t id) const;
    // Extra advance (pixels, usually negative) between a pair; 0 when the file gives none.
    int kerning(char32_t first, char32_t second) const;
    static uint64_t kerningKey(char32_t first, char32_t second) { return (uint64_t(first) << 32) | second; }
};

// `text` is the file's content, `fileForLog` names it in messages, `folder` is prefixed to page
// file names (empty or ending in '/').
std::optional<BMFontData> parseBMFont(std::string_view text, const std::string& fileForLog,
                                      const std::string& folder);
// Reads `name` through FileUtils' search paths; nullopt + one line when missing or malformed.
std::optional<BMFontData> readBMFontFile(const std::string& name);

}  // namespace engine
