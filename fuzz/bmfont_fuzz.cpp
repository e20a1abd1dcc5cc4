// AngelCode text fonts: the reader, then the glyph and kerning look-ups a label makes.
#include <optional>

#include "engine/ui/BMFontReader.h"
#include "fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::optional<engine::BMFontData> font =
        engine::parseBMFont(fuzz::asText(data, size), "fonts/fuzz.fnt", "fonts/");
    if (!font) return 0;
    char32_t previous = 0;
    for (const auto& [id, glyph] : font->glyphs) {
        (void)font->glyph(id);
        (void)font->kerning(previous, id);
        previous = id;
    }
    return 0;
}
