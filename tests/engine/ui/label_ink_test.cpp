// A TrueType label's texture must hold every pixel SDL_ttf renders for its text: the label draws
// exactly its texture over its content box, so ink cut off at the texture's edge is ink the player
// never sees, and a box smaller than the ink makes layouts built from the content size overlap.
#include <SDL2/SDL_ttf.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "UiFixture.h"
#include "engine/ui/Label.h"

namespace {

using engine::Label;
using uitest::UiTest;

constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// Sum of the alpha SDL_ttf renders for one line at `pixelSize`.
long long renderedInk(const std::string& text, int pixelSize) {
    if (!TTF_WasInit()) TTF_Init();
    TTF_Font* font = TTF_OpenFont(DEJAVU, pixelSize);
    if (!font) return -1;
    long long sum = 0;
    if (SDL_Surface* s = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255})) {
        if (SDL_Surface* c = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0)) {
            SDL_LockSurface(c);
            const auto* p = static_cast<const uint8_t*>(c->pixels);
            for (int y = 0; y < c->h; ++y)
                for (int x = 0; x < c->w; ++x) sum += p[y * c->pitch + x * 4 + 3];
            SDL_UnlockSurface(c);
            SDL_FreeSurface(c);
        }
        SDL_FreeSurface(s);
    }
    TTF_CloseFont(font);
    return sum;
}

long long textureInk(const engine::Texture2D& t) {
    long long sum = 0;
    for (std::size_t i = 3; i < t.getPixels().size(); i += 4) sum += t.getPixels()[i];
    return sum;
}

using LabelInkTest = UiTest;

TEST_F(LabelInkTest, TextureHoldsAllRenderedInkAndMatchesTheContentBox) {
    struct Case {
        const char* text;
        float size;
        float scale;
    };
    const Case cases[] = {
        {"BEST", 22.f, 2.f},
        {"100", 22.f, 2.f},
        {"%", 18.f, 2.f},
        {"SCORE", 35.f, 1.f},
        {"fj/W", 27.f, 1.5f},
        // Accents stacked above the font's ascent: SDL_ttf renders a taller line with the
        // baseline moved down, so the descender of "j" lies below the font's height.
        {"\xE1\xBA\xAAj", 22.f, 2.f},  // "Ẫj"
        {"\xC7\xBAgj", 30.f, 1.f},     // "Ǻgj"
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.size) + " x" + std::to_string(c.scale));
        director()->setContentScaleFactor(c.scale);
        Label* label = Label::createWithTTF(c.text, DEJAVU, c.size);
        ASSERT_NE(label, nullptr);
        const engine::Texture2D* t = label->getTexture();
        ASSERT_NE(t, nullptr);
        EXPECT_FLOAT_EQ(float(t->getPixelsWide()), label->getContentSize().width * c.scale);
        EXPECT_FLOAT_EQ(float(t->getPixelsHigh()), label->getContentSize().height * c.scale);
        const long long expected = renderedInk(c.text, int(std::lround(c.size * c.scale)));
        ASSERT_GT(expected, 0);
        EXPECT_EQ(textureInk(*t), expected);
    }
}

// Each line of a block keeps all its ink too, a tall line last or between others.
TEST_F(LabelInkTest, TallLinesOfABlockAreNotCut) {
    const std::string tall = "\xE1\xBA\xAAj";  // "Ẫj"
    for (const std::string& text : {"x\n" + tall, tall + "\nx", "x\n" + tall + "\nx"}) {
        SCOPED_TRACE(text);
        Label* label = Label::createWithTTF(text, DEJAVU, 44);
        ASSERT_NE(label, nullptr);
        ASSERT_EQ(label->getStringNumLines(), text == tall + "\nx" || text == "x\n" + tall ? 2 : 3);
        const int xs = text == "x\n" + tall + "\nx" ? 2 : 1;
        EXPECT_GE(textureInk(*label->getTexture()), renderedInk(tall, 44) + xs * renderedInk("x", 44));
    }
}

}  // namespace
