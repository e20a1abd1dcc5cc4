// Label: TrueType fonts through SDL2_ttf.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/ui/Label.h"
#include "engine/ui/Utf8.h"

namespace engine {
namespace {

// Opened fonts by (full path, pixel size). SDL_ttf reads glyphs from the font's bytes lazily, so
// the bytes stay alive (shared between sizes) for as long as the cache lives: the process.
class TrueTypeCache {
public:
    static TrueTypeCache& instance() {
        static TrueTypeCache cache;
        return cache;
    }
    // Null + one log line when the file cannot be read or opened.
    TTF_Font* get(const std::string& fullPath, int pixelSize) {
        std::lock_guard<std::mutex> lock(mutex_);
        const std::string key = fullPath + '#' + std::to_string(pixelSize);
        auto it = fonts_.find(key);
        if (it != fonts_.end()) return it->second;
        if (!TTF_WasInit() && TTF_Init() != 0) {
            ENGINE_ERROR("%s: SDL_ttf cannot start: %s", fullPath.c_str(), TTF_GetError());
            return nullptr;
        }
        std::shared_ptr<std::string>& bytes = files_[fullPath];
        if (!bytes) {
            std::optional<std::string> data = FileUtils::instance().getStringFromFile(fullPath);
            if (!data || data->empty()) {
                files_.erase(fullPath);
                ENGINE_ERROR("%s: font file cannot be read", fullPath.c_str());
                return nullptr;
            }
            bytes = std::make_shared<std::string>(std::move(*data));
        }
        SDL_RWops* rw = SDL_RWFromConstMem(bytes->data(), int(bytes->size()));
        TTF_Font* font = rw ? TTF_OpenFontRW(rw, 1, pixelSize) : nullptr;
        if (!font) {
            ENGINE_ERROR("%s: not a usable TrueType font: %s", fullPath.c_str(), TTF_GetError());
            return nullptr;
        }
        fonts_.emplace(key, font);
        return font;
    }

private:
    ~TrueTypeCache() {
        // The process is ending; SDL_ttf may already have been shut down by someone else.
        if (!TTF_WasInit()) return;
        for (auto& [key, font] : fonts_) TTF_CloseFont(font);
    }
    std::mutex mutex_;
    std::unordered_map<std::string, std::shared_ptr<std::string>> files_;
    std::unordered_map<std::string, TTF_Font*> fonts_;
};

// Upper bound on one side of a rendered text texture; longer text is clipped, not refused.
constexpr int MAX_TEXT_TEXTURE_SIDE = 4096;

float contentScale() {
    const float f = Director::getInstance()->getContentScaleFactor();
    return f > 0.f ? f : 1.f;
}

int textWidth(TTF_Font* font, const std::string& utf8) {
    if (utf8.empty()) return 0;
    int w = 0, h = 0;
    return TTF_SizeUTF8(font, utf8.c_str(), &w, &h) == 0 ? w : 0;
}

// Pixel rows of the surface SDL_ttf renders for one line. It is the font's height, or more when a
// glyph rises above the font's ascent (stacked accents): SDL_ttf then moves the baseline down by
// the excess, so the line's descenders reach below the font's height.
int lineHeight(TTF_Font* font, const std::string& utf8, int fontHeight) {
    int w = 0, h = 0;
    if (utf8.empty() || TTF_SizeUTF8(font, utf8.c_str(), &w, &h) != 0) return fontHeight;
    return std::max(fontHeight, h);
}

// Splits the text into lines at '\n' and, with maxPx > 0, at the last space that fits (or inside
// a word wider than the line). Works on code points so a break never splits a character.
std::vector<std::string> breakLines(TTF_Font* font, const std::string& text, int maxPx) {
    std::vector<std::string> lines;
    const std::u32string all = decodeUtf8(text);
    std::size_t start = 0;
    while (true) {
        const std::size_t nl = all.find(U'\n', start);
        std::u32string para =
            all.substr(start, nl == std::u32string::npos ? std::u32string::npos : nl - start);
        if (maxPx <= 0) {
            lines.push_back(encodeUtf8(para));
        } else {
            std::u32string_view rest(para);
            while (true) {
                if (textWidth(font, encodeUtf8(rest)) <= maxPx) {
                    lines.push_back(encodeUtf8(rest));
                    break;
                }
                std::size_t fit = 1;
                while (fit < rest.size() && textWidth(font, encodeUtf8(rest.substr(0, fit + 1))) <= maxPx)
                    ++fit;
                std::size_t cut = fit;
                const std::size_t space = rest.substr(0, fit + 1).find_last_of(U' ');
                if (space != std::u32string_view::npos && space > 0) cut = space;
                lines.push_back(encodeUtf8(rest.substr(0, cut)));
                rest = rest.substr(cut);
                while (!rest.empty() && rest.front() == U' ') rest = rest.substr(1);
                if (rest.empty()) break;
            }
        }
        if (nl == std::u32string::npos) break;
        start = nl + 1;
    }
    return lines;
}

// Renders one line white-on-transparent and copies its coverage into `rgba` (w × h, rows top
// down) at (x, y) pixels, clipped; overlapping lines keep the stronger coverage.
void blitLine(TTF_Font* font, const std::string& line, std::vector<uint8_t>& rgba, int w, int h, int x,
              int y) {
    if (line.empty()) return;
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, line.c_str(), SDL_Color{255, 255, 255, 255});
    if (!rendered) return;
    SDL_Surface* surface = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(rendered);
    if (!surface) return;
    SDL_LockSurface(surface);
    const auto* src = static_cast<const uint8_t*>(surface->pixels);
    for (int sy = 0; sy < surface->h; ++sy) {
        const int ty = y + sy;
        if (ty < 0 || ty >= h) continue;
        for (int sx = 0; sx < surface->w; ++sx) {
            const int tx = x + sx;
            if (tx < 0 || tx >= w) continue;
            const uint8_t a = src[sy * surface->pitch + sx * 4 + 3];
            uint8_t* dst = &rgba[(std::size_t(ty) * std::size_t(w) + std::size_t(tx)) * 4];
            dst[0] = dst[1] = dst[2] = 255;
            dst[3] = std::max(dst[3], a);
        }
    }
    SDL_UnlockSurface(surface);
    SDL_FreeSurface(surface);
}

}  // namespace

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    return makeRef<Label>([&](Label* l) {
        return l->initWithTTF(text, fontFile, fontSize, dimensions, hAlignment, vAlignment);
    });
}

bool Label::initWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                        const Size& dimensions, TextHAlignment hAlignment, TextVAlignment vAlignment) {
    if (!Node::init()) return false;
    const std::string full = FileUtils::instance().fullPathForFilename(fontFile);
    if (full.empty()) {
        ENGINE_ERROR("%s: font file not found", fontFile.c_str());
        return false;
    }
    if (!(fontSize > 0.f) || fontSize > 1000.f) {
        ENGINE_ERROR("%s: font size %g is not usable", fontFile.c_str(), double(fontSize));
        return false;
    }
    // Opening the font here (not lazily) makes an unusable file fail the factory.
    if (!TrueTypeCache::instance().get(full, std::max(1, int(std::lround(fontSize * contentScale())))))
        return false;
    kind_ = Kind::TrueType;
    fontFile_ = fontFile;
    fontPath_ = full;
    fontSize_ = fontSize;
    dimensions_ = Size(std::max(0.f, dimensions.width), std::max(0.f, dimensions.height));
    hAlign_ = hAlignment;
    vAlign_ = vAlignment;
    text_ = text;
    layoutTTF();
    return true;
}

void Label::layoutTTF() {
    const float csf = contentScale();
    TTF_Font* font = TrueTypeCache::instance().get(fontPath_, std::max(1, int(std::lround(fontSize_ * csf))));
    if (!font) return;
    const int skip = std::max(1, TTF_FontLineSkip(font));
    const int fontHeight = std::max(1, TTF_FontHeight(font));
    lineHeight_ = float(skip) / csf;

    const int boxW = dimensions_.width > 0.f ? int(std::lround(dimensions_.width * csf)) : 0;
    const int boxH = dimensions_.height > 0.f ? int(std::lround(dimensions_.height * csf)) : 0;
    const std::string clean = sanitizeUtf8(text_);
    const std::vector<std::string> lines =
        clean.empty() ? std::vector<std::string>{} : breakLines(font, clean, boxW);
    numLines_ = int(lines.size());

    std::vector<int> widths;
    int widest = 0;
    for (const std::string& l : lines) {
        widths.push_back(textWidth(font, l));
        widest = std::max(widest, widths.back());
    }
    // Lines start `skip` rows apart; the block reaches to the bottom of the lowest rendered line,
    // so no line's pixels fall outside the texture.
    int textH = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
        textH = std::max(textH, int(i) * skip + lineHeight(font, lines[i], fontHeight));
    const int w = std::min(boxW > 0 ? boxW : widest, MAX_TEXT_TEXTURE_SIDE);
    const int h = std::min(boxH > 0 ? boxH : textH, MAX_TEXT_TEXTURE_SIDE);
    setContentSize(Size(float(w) / csf, float(h) / csf));
    if (w <= 0 || h <= 0 || widest == 0) {
        textTexture_.reset();
        return;
    }

    int top = 0;
    if (vAlign_ == TextVAlignment::Center) top = (h - textH) / 2;
    if (vAlign_ == TextVAlignment::Bottom) top = h - textH;
    std::vector<uint8_t> rgba(std::size_t(w) * std::size_t(h) * 4, 0);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        int x = 0;
        if (hAlign_ == TextHAlignment::Center) x = (w - widths[i]) / 2;
        if (hAlign_ == TextHAlignment::Right) x = w - widths[i];
        blitLine(font, lines[i], rgba, w, h, x, top + int(i) * skip);
    }
    // White pixels with zero coverage are fully transparent; keep them white so filtering at
    // glyph edges never darkens the text.
    for (std::size_t i = 0; i < rgba.size(); i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
    if (textTexture_ && textTexture_->getReferenceCount() == 1)
        textTexture_->replacePixels(std::move(rgba), w, h);
    else
        textTexture_ = Texture2D::createWithPixels(std::move(rgba), w, h);
}

}  // namespace engine
