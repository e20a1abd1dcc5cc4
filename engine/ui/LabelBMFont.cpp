// Label: bitmap fonts (AngelCode .fnt + page textures).
#include <algorithm>
#include <mutex>
#include <unordered_map>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/ui/BMFontReader.h"
#include "engine/ui/Label.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

// Parsed fonts by full path; a font is read once however many labels use it.
class BMFontCache {
public:
    static BMFontCache& instance() {
        static BMFontCache cache;
        return cache;
    }
    // Null when the reader refuses the file; failures are not stored, so the next label asking for
    // that path reads it again. The mutex stays held while reading, so threads asking for the same
    // new font parse it once.
    std::shared_ptr<const BMFontData> get(const std::string& fullPath) {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = fonts_.find(fullPath);
        if (it != fonts_.end()) return it->second;
        std::optional<BMFontData> data = readBMFontFile(fullPath);
        if (!data) return nullptr;
        auto shared = std::make_shared<const BMFontData>(std::move(*data));
        fonts_.emplace(fullPath, shared);
        return shared;
    }

private:
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<const BMFontData>> fonts_;
};

float contentScale() {
    const float f = Director::getInstance()->getContentScaleFactor();
    return f > 0.f ? f : 1.f;
}

struct Line {
    std::u32string text;
    int widthPx = 0;
};

// Width in pixels of a run of glyphs: the pen's end or the furthest glyph edge, whichever is
// further right (a final glyph may reach past its advance).
int measure(const BMFontData& font, std::u32string_view text) {
    int pen = 0;
    int right = 0;
    char32_t prev = 0;
    for (char32_t c : text) {
        const BMFontGlyph* g = font.glyph(c);
        // A character the font lacks is skipped without touching prev, so kerning applies between
        // the glyphs on either side of it. layoutBMFont does the same, which keeps measured and
        // placed widths equal.
        if (!g) continue;
        if (prev) pen += font.kerning(prev, c);
        // Example: A (width 10, advance 9) then B (width 12, advance 10), offsets 0, kerning -1. A
        // gives right 10 and pen 9; B starts at 8 and gives right 20 and pen 18, so the result is
        // 20.
        right = std::max(right, pen + g->xoffset + g->width);
        pen += g->xadvance;
        prev = c;
    }
    return std::max(pen, right);
}

// Greedy wrapping of one paragraph at `maxPx` (0: none): break after the last space that fits,
// or inside a word that alone is wider than the line.
void wrap(const BMFontData& font, std::u32string_view para, int maxPx, std::vector<Line>& out) {
    // With or without wrapping, an empty paragraph gives one Line of width 0, so a blank line in
    // the text keeps its height.
    if (maxPx <= 0) {
        out.push_back({std::u32string(para), measure(font, para)});
        return;
    }
    std::size_t start = 0;
    while (true) {
        std::u32string_view rest = para.substr(start);
        if (measure(font, rest) <= maxPx) {
            out.push_back({std::u32string(rest), measure(font, rest)});
            return;
        }
        std::size_t fit = 1;  // at least one character per line, so wrapping always advances
        while (fit < rest.size() && measure(font, rest.substr(0, fit + 1)) <= maxPx) ++fit;
        std::size_t cut = fit;
        // The search takes in the character after the fit, so a space just past the last fitting
        // letter counts. For "ab cd" with room for two characters, fit is 2 and the space at 2
        // gives "ab"; with room for four, the same space gives "ab" again. A space at index 0 is
        // refused because it would make an empty line.
        const std::size_t space = rest.substr(0, fit + 1).find_last_of(U' ');
        if (space != std::u32string_view::npos && space > 0) cut = space;
        std::u32string_view line = rest.substr(0, cut);
        out.push_back({std::u32string(line), measure(font, line)});
        // Spaces at the break are dropped, so the next line starts with another character; spaces
        // that end the paragraph add no line of their own.
        start += cut;
        while (start < para.size() && para[start] == U' ') ++start;
        if (start >= para.size()) return;
    }
}

}  // namespace

Label* Label::createWithBMFont(const std::string& fontFile, const std::string& text,
                               TextHAlignment hAlignment, float maxLineWidth) {
    return makeRef<Label>(
        [&](Label* l) { return l->initWithBMFont(fontFile, text, hAlignment, maxLineWidth); });
}

bool Label::initWithBMFont(const std::string& fontFile, const std::string& text, TextHAlignment hAlignment,
                           float maxLineWidth) {
    if (!Node::init()) return false;
    const std::string full = FileUtils::instance().fullPathForFilename(fontFile);
    if (full.empty()) {
        ENGINE_ERROR("%s: bitmap font file not found", fontFile.c_str());
        return false;
    }
    std::shared_ptr<const BMFontData> font = BMFontCache::instance().get(full);
    if (!font) return false;  // the reader has logged the place
    // Pages are gathered locally and the members set only after every texture has loaded, so a
    // failure here leaves the label's font, text and quads as they were.
    std::vector<RefPtr<Texture2D>> pages;
    for (const std::string& page : font->pages) {
        std::string error = "no file named for this page";
        Texture2D* t = page.empty() ? nullptr : TextureCache::instance().addImage(page, error);
        if (!t) {
            ENGINE_ERROR("%s: page texture '%s': %s", full.c_str(), page.c_str(), error.c_str());
            return false;
        }
        pages.emplace_back(t);
    }
    kind_ = Kind::BitmapFont;
    fontFile_ = fontFile;
    fontPath_ = full;
    bmFont_ = std::move(font);
    pages_ = std::move(pages);
    hAlign_ = hAlignment;
    maxLineWidth_ = std::max(0.f, maxLineWidth);
    text_ = text;
    layoutBMFont();
    return true;
}

void Label::layoutBMFont() {
    quads_.clear();
    if (!bmFont_) return;
    const BMFontData& font = *bmFont_;
    const float csf = contentScale();
    lineHeight_ = float(font.lineHeight) / csf;

    const float boxWidth = dimensions_.width > 0.f ? dimensions_.width : maxLineWidth_;
    const int maxPx = boxWidth > 0.f ? int(boxWidth * csf) : 0;
    std::vector<Line> lines;
    const std::u32string text = decodeUtf8(text_);
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = text.find(U'\n', start);
        const std::u32string_view para = std::u32string_view(text).substr(
            start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        wrap(font, para, maxPx, lines);
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    // Empty text still produces one empty Line; counting it as zero gives an empty label no text
    // height, while "a\n" counts as two lines.
    numLines_ = text.empty() ? 0 : int(lines.size());

    int widestPx = 0;
    for (const Line& l : lines) widestPx = std::max(widestPx, l.widthPx);
    const float textWidth = float(widestPx) / csf;
    const float textHeight = float(numLines_) * lineHeight_;
    const Size box(boxWidth > 0.f ? boxWidth : textWidth,
                   dimensions_.height > 0.f ? dimensions_.height : textHeight);
    setContentSize(box);

    // The y of the text block's upper edge. With a box 100 high and text 40 high it is 100 for
    // Top, 70 for Center and 40 for Bottom. Text taller than the box spills out below, on both
    // sides or above, respectively.
    float top = box.height;
    if (vAlign_ == TextVAlignment::Center) top = box.height - (box.height - textHeight) * 0.5f;
    if (vAlign_ == TextVAlignment::Bottom) top = textHeight;

    for (int li = 0; li < numLines_; ++li) {
        const Line& line = lines[std::size_t(li)];
        const float lineWidth = float(line.widthPx) / csf;
        float x = 0.f;
        if (hAlign_ == TextHAlignment::Center) x = (box.width - lineWidth) * 0.5f;
        if (hAlign_ == TextHAlignment::Right) x = box.width - lineWidth;
        const float lineTop = top - float(li) * lineHeight_;
        int pen = 0;
        char32_t prev = 0;
        for (char32_t c : line.text) {
            const BMFontGlyph* g = font.glyph(c);
            if (!g) continue;
            if (prev) pen += font.kerning(prev, c);
            prev = c;
            if (g->width > 0 && g->height > 0) {
                // Indexing relies on the reader dropping glyphs that name an undeclared page, and
                // on pages_ holding one texture per entry of font.pages, in the same order.
                const Texture2D* page = pages_[std::size_t(g->page)].get();
                const float tw = float(std::max(1, page->getPixelsWide()));
                const float th = float(std::max(1, page->getPixelsHigh()));
                Quad q;
                q.page = g->page;
                const float left = x + float(pen + g->xoffset) / csf;
                // yoffset runs down from the line's top, hence the subtraction, and Rect wants the
                // bottom edge, so the height comes off too. Line top 40, yoffset 6, height 20 and
                // scale 2 give glyphTop 37 and a bottom of 27.
                const float glyphTop = lineTop - float(g->yoffset) / csf;
                q.rect = Rect(left, glyphTop - float(g->height) / csf, float(g->width) / csf,
                              float(g->height) / csf);
                q.uvMin = Vec2(float(g->x) / tw, float(g->y) / th);
                q.uvMax = Vec2(float(g->x + g->width) / tw, float(g->y + g->height) / th);
                quads_.push_back(q);
            }
            // Outside the size test, so a glyph without an image, such as a space, still moves the
            // pen.
            pen += g->xadvance;
        }
    }
}

}  // namespace engine
