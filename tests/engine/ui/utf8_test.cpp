/*
 * Checks that decodeUtf8 and sanitizeUtf8 put a replacement character in place of each bad byte
 * and leave valid sequences as they are.
 */
#include "engine/ui/Utf8.h"

#include <gtest/gtest.h>

namespace {

constexpr char32_t R = engine::REPLACEMENT_CHARACTER;

TEST(Utf8, DecodesValidTextAndReplacesEveryBadByte) {
    struct Case {
        const char* name;
        std::string in;
        std::u32string out;
    };
    // Replacements are counted by byte, not by sequence: the cut-off E3 82 gives two, F4 90 80 80
    // four.
    const Case cases[] = {
        {"ascii", "100%", U"100%"},
        {"japanese", "\xE3\x82\xB9\xE3\x82\xBF\xE3\x83\xBC", U"スター"},
        {"four bytes", "\xF0\x9F\x8C\x9F", U"\U0001F31F"},
        {"stray continuation", "a\x80z", {U'a', R, U'z'}},
        {"invalid lead", "\xFF\xFE", {R, R}},
        {"cut off at the end", "a\xE3\x82", {U'a', R, R}},
        {"cut off before ascii", "\xE3\x82z", {R, R, U'z'}},
        {"overlong", "\xC0\xAF", {R, R}},
        {"overlong three bytes", "\xE0\x80\xAF", {R, R, R}},
        {"surrogate", "\xED\xA0\x80", {R, R, R}},
        {"above U+10FFFF", "\xF4\x90\x80\x80", {R, R, R, R}},
        {"embedded nul", std::string("a\0b", 3), {U'a', U'\0', U'b'}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::decodeUtf8(c.in), c.out);
    }
}

// EF BF BD is the replacement character itself in UTF-8, so a second pass finds nothing to change.
TEST(Utf8, SanitizedTextRoundTrips) {
    const std::string clean = engine::sanitizeUtf8("ok\xFF\xE3\x82\xB9");
    EXPECT_EQ(clean, "ok\xEF\xBF\xBD\xE3\x82\xB9");
    EXPECT_EQ(engine::sanitizeUtf8(clean), clean);
}

}  // namespace
