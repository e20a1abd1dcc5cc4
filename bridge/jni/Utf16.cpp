/*
 * Converts text between UTF-8 and UTF-16 without ever failing: input that is not well formed
 * yields replacement characters and the conversion carries on. Towards UTF-16, classify reads the
 * lead byte, the loop checks and gathers the continuation bytes, and append writes one or two
 * units. The way back joins surrogate pairs first and then picks the byte length from the code
 * point.
 */
#include "bridge/jni/Utf16.h"

namespace morvek::jni {

namespace {

// For a lead byte: the number of continuation bytes it needs and the allowed range of the first
// of them (which rules out overlong forms, surrogates and values above U+10FFFF up front).
struct Lead {
    int continuations = -1;  // -1: not a lead byte
    unsigned char secondMin = 0x80;
    unsigned char secondMax = 0xBF;
    char32_t bits = 0;
};

// The lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF start no valid sequence and fall through to the
// default Lead, whose count is -1. E0, ED, F0 and F4 are tested before or apart from the ranges
// around them because they narrow the second byte.
Lead classify(unsigned char b) {
    if (b >= 0xC2 && b <= 0xDF) return {1, 0x80, 0xBF, char32_t(b & 0x1F)};
    if (b == 0xE0) return {2, 0xA0, 0xBF, char32_t(b & 0x0F)};
    if (b == 0xED) return {2, 0x80, 0x9F, char32_t(b & 0x0F)};
    if (b >= 0xE1 && b <= 0xEF) return {2, 0x80, 0xBF, char32_t(b & 0x0F)};
    if (b == 0xF0) return {3, 0x90, 0xBF, char32_t(b & 0x07)};
    if (b == 0xF4) return {3, 0x80, 0x8F, char32_t(b & 0x07)};
    if (b >= 0xF1 && b <= 0xF3) return {3, 0x80, 0xBF, char32_t(b & 0x07)};
    return {};
}

void append(std::u16string& out, char32_t cp) {
    if (cp < 0x10000) {
        out += char16_t(cp);
    } else {
        // U+1F600 leaves 0xF600 here; its upper bits 0x3D give 0xD83D and its lower ten bits 0x200
        // give 0xDE00.
        cp -= 0x10000;
        out += char16_t(0xD800 + (cp >> 10));
        out += char16_t(0xDC00 + (cp & 0x3FF));
    }
}

}  // namespace

std::u16string utf8ToUtf16(std::string_view utf8) {
    std::u16string out;
    // Enough for any input, since no sequence yields more units than it has bytes.
    out.reserve(utf8.size());
    std::size_t i = 0;
    const std::size_t n = utf8.size();
    while (i < n) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += char16_t(b);
            ++i;
            continue;
        }
        const Lead lead = classify(b);
        ++i;
        if (lead.continuations < 0) {
            out += REPLACEMENT_CHARACTER;
            continue;
        }
        char32_t cp = lead.bits;
        bool complete = true;
        for (int k = 0; k < lead.continuations; ++k) {
            const unsigned char lo = k == 0 ? lead.secondMin : 0x80;
            const unsigned char hi = k == 0 ? lead.secondMax : 0xBF;
            if (i >= n) {
                complete = false;
                break;
            }
            const auto c = static_cast<unsigned char>(utf8[i]);
            // The byte is not consumed: E2 82 41 gives one replacement character for E2 82, and 41
            // is then read as "A".
            if (c < lo || c > hi) {
                complete = false;  // the offending byte starts the next round
                break;
            }
            cp = (cp << 6) | char32_t(c & 0x3F);
            ++i;
        }
        if (complete) {
            append(out, cp);
        } else {
            out += REPLACEMENT_CHARACTER;
        }
    }
    return out;
}

std::string utf16ToUtf8(std::u16string_view utf16) {
    std::string out;
    out.reserve(utf16.size());
    for (std::size_t i = 0; i < utf16.size(); ++i) {
        char32_t cp = utf16[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < utf16.size() && utf16[i + 1] >= 0xDC00 &&
            utf16[i + 1] <= 0xDFFF) {
            // D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600. The extra step of i skips the
            // low half, which would otherwise be taken for an unpaired surrogate.
            cp = 0x10000 + ((cp - 0xD800) << 10) + (char32_t(utf16[i + 1]) - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = REPLACEMENT_CHARACTER;
        }
        if (cp < 0x80) {
            out += char(cp);
        } else if (cp < 0x800) {
            out += char(0xC0 | (cp >> 6));
            out += char(0x80 | (cp & 0x3F));
        } else if (cp < 0x10000) {
            out += char(0xE0 | (cp >> 12));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        } else {
            out += char(0xF0 | (cp >> 18));
            out += char(0x80 | ((cp >> 12) & 0x3F));
            out += char(0x80 | ((cp >> 6) & 0x3F));
            out += char(0x80 | (cp & 0x3F));
        }
    }
    return out;
}

}  // namespace morvek::jni
