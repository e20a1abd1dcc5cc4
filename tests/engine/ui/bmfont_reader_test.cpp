/*
 * Checks the bitmap font reader from two sides: a good font file read from the fixtures, and small
 * texts parsed from memory that are broken in one way each. The bad texts run through one table,
 * which states whether a font still comes back and what the log line must say. Problems are
 * reported through the log that UiTest captures, so the log has to be emptied before each case for
 * its line count to mean anything. A broken line or page fails the font, while a glyph that
 * doesn't fit its page is dropped and the rest stays usable.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/ui/BMFontReader.h"

namespace {

using ::testing::HasSubstr;
using uitest::UiTest;

using BMFontReaderTest = UiTest;

// Kerning belongs to an ordered pair: 0 then % gives -2, while % then 0 has no entry and gives 0.
// The page name comes back joined to the font's folder, not as the bare name.
TEST_F(BMFontReaderTest, ReadsTheFixtureFont) {
    const auto font = engine::readBMFontFile("digits.fnt");
    ASSERT_TRUE(font);
    EXPECT_EQ(font->lineHeight, 20);
    EXPECT_EQ(font->base, 16);
    EXPECT_EQ(font->scaleW, 64);
    EXPECT_EQ(font->scaleH, 32);
    ASSERT_EQ(font->pages.size(), 1u);
    EXPECT_THAT(font->pages[0], ::testing::EndsWith("/fixtures/digits.png"));
    EXPECT_EQ(font->glyphs.size(), 6u);
    const engine::BMFontGlyph* pct = font->glyph(U'%');
    ASSERT_NE(pct, nullptr);
    EXPECT_EQ(pct->x, 16);
    EXPECT_EQ(pct->width, 12);
    EXPECT_EQ(pct->yoffset, 2);
    EXPECT_EQ(pct->xadvance, 13);
    EXPECT_EQ(font->kerning(U'0', U'0'), -1);
    EXPECT_EQ(font->kerning(U'0', U'%'), -2);
    EXPECT_EQ(font->kerning(U'%', U'0'), 0);
    EXPECT_TRUE(logLines().empty());
}

constexpr const char* HEADER =
    "info face=\"t\" size=8\n"
    "common lineHeight=10 base=8 scaleW=32 scaleH=16 pages=1\n"
    "page id=0 file=\"t.png\"\n";

struct BadCase {
    const char* name;
    std::string text;
    bool loads;         // a warning only: the font is still usable
    // Cases with no single line to blame, such as a missing 'common' line, give just "t.fnt:" and
    // leave the number open.
    const char* where;  // "file:line" expected in the one log line
    const char* why;
};

TEST_F(BMFontReaderTest, BadLinesGiveOneLogLineAndNeverCrash) {
    const std::string good = "char id=65 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n";
    // Code point 1114112 is 0x110000, one past the last Unicode code point. The noise text starts
    // with a NUL, so its length is passed explicitly; without it the string would end up empty and
    // repeat the case before it.
    const std::vector<BadCase> cases = {
        {"truncated char", std::string(HEADER) + good + "char id=66 x=", false, "t.fnt:5",
         "x is not a whole number"},
        {"missing field", std::string(HEADER) + "char id=66 x=0 y=0 width=1\n", false, "t.fnt:4",
         "height is missing"},
        {"huge number",
         std::string(HEADER) +
             "char id=66 x=99999999999999999999 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         false, "t.fnt:4", "x is not a whole number"},
        {"beyond range",
         std::string(HEADER) + "char id=66 x=70000 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         false, "t.fnt:4", "x is out of range"},
        {"negative size",
         std::string(HEADER) + "char id=66 x=0 y=0 width=-4 height=1 xoffset=0 yoffset=0 xadvance=1\n", false,
         "t.fnt:4", "width is out of range"},
        {"code point too big",
         std::string(HEADER) + "char id=1114112 x=0 y=0 width=1 height=1 xoffset=0 yoffset=0 xadvance=1\n",
         false, "t.fnt:4", "id is out of range"},
        {"not a number", "common lineHeight=ten base=8 scaleW=32 scaleH=16\npage id=0 file=\"t.png\"\n",
         false, "t.fnt:1", "lineHeight is not a whole number"},
        {"zero page width", "common lineHeight=10 base=8 scaleW=0 scaleH=16\npage id=0 file=\"t.png\"\n",
         false, "t.fnt:1", "scaleW is out of range"},
        {"unterminated quote", "common lineHeight=10 base=8 scaleW=32 scaleH=16\npage id=0 file=\"t.png\n",
         false, "t.fnt:2", "unterminated"},
        {"no common line", "page id=0 file=\"t.png\"\n" + good, false, "t.fnt:", "no 'common' line"},
        {"no page line", "common lineHeight=10 base=8 scaleW=32 scaleH=16\n" + good, false,
         "t.fnt:", "no 'page' line"},
        {"page escapes the folder",
         "common lineHeight=10 base=8 scaleW=32 scaleH=16\npage id=0 file=\"../x.png\"\n", false, "t.fnt:2",
         "inside the font's folder"},
        {"empty file", "", false, "t.fnt:", "no 'common' line"},
        {"binary noise", std::string("\x00\xff\x01=\"\n\x7f", 7), false, "t.fnt:", "no 'common' line"},
        {"glyph outside its page",
         std::string(HEADER) + good +
             "char id=66 x=30 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n"
             "char id=67 x=0 y=10 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=0\n",
         true, "t.fnt:5", "dropped 2 glyph(s)"},
        {"glyph on an undeclared page",
         std::string(HEADER) + good +
             "char id=66 x=0 y=0 width=8 height=8 xoffset=0 yoffset=0 xadvance=9 page=3\n",
         true, "t.fnt:5", "dropped 1 glyph(s)"},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Drops the lines of the case before, so the count of one below belongs to this text
        // alone.
        clearLog();
        const auto font = engine::parseBMFont(c.text, "t.fnt", "");
        EXPECT_EQ(font.has_value(), c.loads);
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], HasSubstr(c.where));
        EXPECT_THAT(lines[0], HasSubstr(c.why));
        if (font) {
            // The good glyph survives; the dropped ones are gone.
            EXPECT_NE(font->glyph(U'A'), nullptr);
            // B starts at x 30 and is 8 wide, so it ends at 38, past the 32 pixel page; C ends at
            // row 10 + 8 = 18, past 16. In the undeclared page case B is dropped for page=3, and C
            // isn't in the text at all.
            EXPECT_EQ(font->glyph(U'B'), nullptr);
            EXPECT_EQ(font->glyph(U'C'), nullptr);
        }
    }
}

// The path in the message is the one asked for, so a reader of the log can tell which font was
// wanted.
TEST_F(BMFontReaderTest, MissingFileIsOneLogLine) {
    EXPECT_FALSE(engine::readBMFontFile("fonts/none.fnt"));
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], HasSubstr("fonts/none.fnt"));
}

}  // namespace
