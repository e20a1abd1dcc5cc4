/*
 * Converts between UTF-8 bytes and code points, putting U+FFFD in place of whatever is not valid.
 * Decoding picks a sequence length from the lead byte, gathers six bits from each continuation
 * byte, then checks the finished value before accepting it. Encoding applies the same limits to
 * its input, so its output is well-formed even for code points that did not come from the decoder.
 * Sanitizing chains the two, which leaves valid text unchanged.
 */
#include "engine/ui/Utf8.h"

#include <cstdint>

namespace engine {
namespace {

bool isContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

}  // namespace

std::u32string decodeUtf8(std::string_view text) {
    std::u32string out;
    // Each code point uses up at least one byte, so this is the most that can be needed.
    out.reserve(text.size());
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            out.push_back(c);
            ++i;
            continue;
        }
        int extra = 0;
        char32_t cp = 0;
        // The smallest value that needs this length; anything below it is an overlong form.
        char32_t minimum = 0;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            cp = c & 0x1F;
            minimum = 0x80;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            cp = c & 0x0F;
            minimum = 0x800;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            cp = c & 0x07;
            minimum = 0x10000;
        } else {
            // A stray continuation byte, an overlong two-byte lead (C0, C1) or F5..FF.
            out.push_back(REPLACEMENT_CHARACTER);
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        bool ok = true;
        for (int k = 0; k < extra; ++k, ++j) {
            if (j >= n || !isContinuation(s[j])) {
                ok = false;
                break;
            }
            // E2 82 AC goes from 0x02 to 0x82 to 0x20AC.
            cp = (cp << 6) | (s[j] & 0x3F);
        }
        // The lead byte alone cannot rule these out: E0 80 80 is overlong, ED A0 80 is a surrogate
        // and F4 90 80 80 is past U+10FFFF.
        if (ok && (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            // Skip the lead byte only: the bytes after it are decoded on their own, so a cut-off
            // sequence followed by plain text loses nothing but the broken part.
            out.push_back(REPLACEMENT_CHARACTER);
            ++i;
            continue;
        }
        out.push_back(cp);
        i = j;
    }
    return out;
}

std::string encodeUtf8(std::u32string_view codepoints) {
    std::string out;
    out.reserve(codepoints.size());
    for (char32_t cp : codepoints) {
        // The replacement then takes the three-byte branch below.
        if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = REPLACEMENT_CHARACTER;
        if (cp < 0x80) {
            out.push_back(char(cp));
        } else if (cp < 0x800) {
            // U+00E9 becomes C3 A9: the top bits 3 go in the lead, the low six bits 0x29 in the
            // continuation.
            out.push_back(char(0xC0 | (cp >> 6)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(char(0xE0 | (cp >> 12)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(char(0xF0 | (cp >> 18)));
            out.push_back(char(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(char(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(char(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

std::string sanitizeUtf8(std::string_view text) {
    return encodeUtf8(decodeUtf8(text));
}

}  // namespace engine
