/*
 * Checks labels of both kinds, bitmap font and TrueType, by what can be seen from outside: content
 * size, line count, the triangles they draw and the pixels of their texture. Bitmap labels are
 * measured against the small fixture font, so their sizes and positions are exact numbers;
 * TrueType labels depend on the font renderer and are mostly held to ranges. Sizes are in points,
 * that is texture pixels divided by the director's content scale, so a test sets that scale before
 * it creates the label. The failure tests expect a null label and one log line naming the file at
 * fault.
 */
#include "engine/ui/Label.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "UiFixture.h"

namespace {

using engine::Label;
using engine::Size;
using engine::TextHAlignment;
using engine::TextVAlignment;
using uitest::RecordingRenderer;
using uitest::UiTest;

constexpr const char* DEJAVU = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

using LabelTest = UiTest;

// The fixture font: "100%" is 36 × 20 texture pixels (advances 8 + 9 + 9 + 13, kerning 0-0 = -1
// and 0-% = -2, and the % glyph ends one pixel short of its advance).
TEST_F(LabelTest, BitmapLabelSizeIsInPointsOfTheContentScale) {
    struct Case {
        float scale;
        Size size;
    };
    // The same 36 × 20 pixels give 36 × 20 points at scale 1 and 36 / 2 = 18 by 20 / 2 = 10 at
    // scale 2.
    for (const Case& c : {Case{1.f, Size(36, 20)}, Case{2.f, Size(18, 10)}}) {
        SCOPED_TRACE(c.scale);
        director()->setContentScaleFactor(c.scale);
        Label* label = Label::createWithBMFont("digits.fnt", "100%");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getContentSize(), c.size);
        EXPECT_EQ(label->getAnchorPoint(), engine::Vec2(0.5f, 0.5f));
        EXPECT_EQ(label->getStringNumLines(), 1);
    }
    EXPECT_TRUE(logLines().empty());
}

// Each size is read straight after the setter, with no frame run in between, so the label must be
// laid out again by the time it is asked. Two lines are as wide as the longer one, max(8, 36) =
// 36, and 2 × 20 = 40 high.
TEST_F(LabelTest, BitmapLabelRelaysOutOnEveryChange) {
    Label* label = Label::createWithBMFont("digits.fnt", "1");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(8, 20));
    label->setString("1\n100%");
    EXPECT_EQ(label->getContentSize(), Size(36, 40));
    EXPECT_EQ(label->getStringNumLines(), 2);
    label->setString("");
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    // Wrapping at a space: "100% 100%" is 36 + 5 + 36 pixels, so a 40-point line holds one copy.
    label->setString("100% 100%");
    // 77 pixels don't fit into 40, so the text breaks at the space. The width then reported is the
    // 40 that was set, not the 36 of the longer line.
    label->setMaxLineWidth(40.f);
    EXPECT_EQ(label->getStringNumLines(), 2);
    EXPECT_EQ(label->getContentSize(), Size(40, 40));
}

// Left edge of the first glyph quad drawn (node space), for the first line's "1" (xoffset 1).
float firstGlyphLeft(Label* label, float& top) {
    // Draws with an identity transform, so the recorded positions are the label's own coordinates.
    // The first six vertices are the two triangles of the first quad.
    RecordingRenderer r;
    label->draw(r, engine::AffineTransform::IDENTITY, 255);
    // NAN equals nothing, so a label that drew no glyph fails the caller's comparison instead of
    // passing by chance. `top` is left as it was.
    if (r.calls.empty() || r.calls[0].vertices.size() < 6) return NAN;
    float left = INFINITY;
    top = -INFINITY;
    for (int i = 0; i < 6; ++i) {
        left = std::min(left, r.calls[0].vertices[std::size_t(i)].position.x);
        // y grows upwards here, so the top edge is the largest y.
        top = std::max(top, r.calls[0].vertices[std::size_t(i)].position.y);
    }
    return left;
}

TEST_F(LabelTest, BitmapAlignmentPlacesLinesInsideTheBox) {
    struct Case {
        TextHAlignment h;
        TextVAlignment v;
        Size dimensions;
        float left;  // of "1" on the first line (8 px wide line in a 36 px block unless a box is set)
        float top;
    };
    // With no box the block is 36 × 40. The "1" line is 8 wide, so it starts at 0, (36 - 8) / 2 =
    // 14 or 28, and xoffset 1 makes that 1, 15 or 29. Its ink begins 2 below the line's top, hence
    // 40 - 2 = 38. In a 100 × 100 box, right gives 92 + 1 = 93 and top 100 - 2 = 98; vertical
    // centre lifts the block by (100 - 40) / 2 = 30, so 30 + 38 = 68.
    const Case cases[] = {
        {TextHAlignment::Left, TextVAlignment::Top, Size(), 1.f, 38.f},
        {TextHAlignment::Center, TextVAlignment::Top, Size(), 15.f, 38.f},
        {TextHAlignment::Right, TextVAlignment::Top, Size(), 29.f, 38.f},
        {TextHAlignment::Right, TextVAlignment::Top, Size(100, 100), 93.f, 98.f},
        {TextHAlignment::Left, TextVAlignment::Center, Size(100, 100), 1.f, 68.f},
        {TextHAlignment::Center, TextVAlignment::Bottom, Size(100, 100), 47.f, 38.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.h) << "/" << int(c.v));
        Label* label = Label::createWithBMFont("digits.fnt", "1\n100%");
        ASSERT_NE(label, nullptr);
        // A default Size() passes 0 × 0 here, which stands for no box: lines then align within the
        // block itself.
        label->setDimensions(c.dimensions.width, c.dimensions.height);
        label->setAlignment(c.h, c.v);
        float top = 0.f;
        EXPECT_FLOAT_EQ(firstGlyphLeft(label, top), c.left);
        EXPECT_FLOAT_EQ(top, c.top);
    }
}

TEST_F(LabelTest, DrawUsesTintOpacityAndGlyphTextureCoordinates) {
    Label* label = Label::createWithBMFont("digits.fnt", "%");
    ASSERT_NE(label, nullptr);
    label->setColor(engine::Color3B(10, 20, 30));
    RecordingRenderer r;
    label->draw(r, engine::AffineTransform::IDENTITY, 128);
    ASSERT_EQ(r.calls.size(), 1u);
    ASSERT_EQ(r.calls[0].vertices.size(), 6u);
    EXPECT_EQ(r.calls[0].texture, label->getTexture());
    // Starting the minimum at 1 and the maxima at 0 lets any coordinate within the page replace
    // them.
    float uMin = 1.f, uMax = 0.f, vMax = 0.f;
    for (const engine::Vertex& v : r.calls[0].vertices) {
        // The red, green and blue come from setColor, the alpha from the opacity handed to draw().
        EXPECT_EQ(v.color, engine::Color4B(10, 20, 30, 128));
        uMin = std::min(uMin, v.uv.x);
        uMax = std::max(uMax, v.uv.x);
        vMax = std::max(vMax, v.uv.y);
    }
    // '%' sits at x 16..28, y 0..14 of the 64 × 32 page.
    EXPECT_FLOAT_EQ(uMin, 16.f / 64.f);
    EXPECT_FLOAT_EQ(uMax, 28.f / 64.f);
    EXPECT_FLOAT_EQ(vMax, 14.f / 32.f);
}

// "digits.fnt" is there to be found but is no TrueType font, so that case covers a file that opens
// and can't be used, unlike the two missing ones.
TEST_F(LabelTest, MissingFontsGiveNullAndOneLine) {
    struct Case {
        const char* name;
        // Kept as a function so that the label is made inside the loop, after clearLog(), and its
        // message is counted for the right case.
        std::function<Label*()> make;
        const char* file;
    };
    const Case cases[] = {
        {"bitmap", [] { return Label::createWithBMFont("fonts/none.fnt", "1"); }, "fonts/none.fnt"},
        {"truetype", [] { return Label::createWithTTF("1", "fonts/none.ttf", 20); }, "fonts/none.ttf"},
        {"not a font", [] { return Label::createWithTTF("1", "digits.fnt", 20); }, "digits.fnt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clearLog();
        EXPECT_EQ(c.make(), nullptr);
        const auto lines = logLines();
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_THAT(lines[0], testing::HasSubstr(c.file));
    }
}

// The font text itself is complete, so the failure comes from its page image. The log line must
// name that image, not the font.
TEST_F(LabelTest, BitmapPageThatCannotLoadFailsTheLabel) {
    writeScratch("nopage.fnt",
                 "common lineHeight=10 base=8 scaleW=32 scaleH=16\npage id=0 file=\"gone.png\"\n");
    EXPECT_EQ(Label::createWithBMFont("nopage.fnt", "1"), nullptr);
    const auto lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_THAT(lines[0], testing::HasSubstr("gone.png"));
}

// Alpha coverage of the text texture: the columns that hold ink in rows [y0, y1).
std::pair<int, int> inkColumns(engine::Texture2D* t, int y0, int y1) {
    // With no ink these start values come back unchanged, as {width, -1}. Callers use a second
    // value of -1 to mean empty rows and 0 or more to mean some ink.
    int first = t->getPixelsWide(), last = -1;
    const auto& px = t->getPixels();
    for (int y = y0; y < y1; ++y)
        for (int x = 0; x < t->getPixelsWide(); ++x)
            if (px[(std::size_t(y) * std::size_t(t->getPixelsWide()) + std::size_t(x)) * 4 + 3] > 0) {
                first = std::min(first, x);
                last = std::max(last, x);
            }
    return {first, last};
}

TEST_F(LabelTest, TrueTypeRendersWhiteInkAtASensibleSize) {
    Label* label = Label::createWithTTF("SCORE", DEJAVU, 35);
    ASSERT_NE(label, nullptr);
    const Size s = label->getContentSize();
    // The exact size depends on the font renderer, so the bounds are loose: between one and two
    // times the font size in height, and two to six times in width (70 to 210 for five letters).
    EXPECT_GT(s.height, 35.f);
    EXPECT_LT(s.height, 70.f);
    EXPECT_GT(s.width, 35.f * 2);
    EXPECT_LT(s.width, 35.f * 6);
    engine::Texture2D* t = label->getTexture();
    ASSERT_NE(t, nullptr);
    int inked = 0;
    for (std::size_t i = 0; i < t->getPixels().size(); i += 4) {
        EXPECT_EQ(t->getPixels()[i], 255);  // white, so the node's colour is the text's colour
        inked += t->getPixels()[i + 3] > 0;
    }
    // Without some visible pixels the white check above would pass on a fully transparent texture.
    EXPECT_GT(inked, 100);
    // A longer text is wider; the same text at content scale 2 has the same point size and twice
    // the pixels.
    EXPECT_GT(Label::createWithTTF("SCORE SCORE", DEJAVU, 35)->getContentSize().width, s.width * 1.5f);
    // `s` is a copy taken at scale 1, so it can still be compared after the scale changes.
    director()->setContentScaleFactor(2.f);
    Label* sharp = Label::createWithTTF("SCORE", DEJAVU, 35);
    ASSERT_NE(sharp, nullptr);
    // Rendering at twice the pixel size rounds glyph widths differently, so the point size may
    // move by up to 2. The pixel width below is exact, since content size and texture must agree.
    EXPECT_NEAR(sharp->getContentSize().width, s.width, 2.f);
    EXPECT_NEAR(sharp->getContentSize().height, s.height, 2.f);
    EXPECT_EQ(float(sharp->getTexture()->getPixelsWide()), sharp->getContentSize().width * 2.f);
}

TEST_F(LabelTest, TrueTypeAlignsLinesInsideTheTexture) {
    for (TextHAlignment h : {TextHAlignment::Left, TextHAlignment::Right}) {
        SCOPED_TRACE(int(h));
        Label* label = Label::createWithTTF("i\nwide wide wide", DEJAVU, 20, Size(), h);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->getStringNumLines(), 2);
        engine::Texture2D* t = label->getTexture();
        const int w = t->getPixelsWide();
        // Two lines share the height, so the upper half holds the short "i". Left aligned, its ink
        // ends in the first quarter of the width; right aligned, it starts in the last quarter.
        const auto [first, last] = inkColumns(t, 0, t->getPixelsHigh() / 2);
        if (h == TextHAlignment::Left) {
            EXPECT_LT(last, w / 4);
        } else {
            EXPECT_GT(first, w * 3 / 4);
        }
    }
    // In a tall box, bottom alignment leaves the upper half empty.
    Label* boxed =
        Label::createWithTTF("low", DEJAVU, 20, Size(100, 100), TextHAlignment::Left, TextVAlignment::Bottom);
    ASSERT_NE(boxed, nullptr);
    EXPECT_EQ(boxed->getContentSize(), Size(100, 100));
    // At content scale 1 the 100 point box is 100 pixel rows, and row 0 is the top: rows 0 to 49
    // must be empty and the text must be in rows 50 to 99.
    EXPECT_EQ(inkColumns(boxed->getTexture(), 0, 50).second, -1);
    EXPECT_GE(inkColumns(boxed->getTexture(), 50, 100).second, 0);
}

TEST_F(LabelTest, BrokenAndForeignTextNeverCrashes) {
    // Covers invalid bytes between good characters, a sequence cut short, continuation bytes with
    // no lead, a NUL inside the text (length given, or the string would stop at "a") and lines
    // with nothing on them.
    const std::string texts[] = {"スターの力で\xFF\xFE敵を", "\xE3\x82", "\x80\x80\x80",
                                 std::string("a\0b", 3), "\n\n\n"};
    for (const std::string& text : texts) {
        Label* ttf = Label::createWithTTF(text, DEJAVU, 20);
        ASSERT_NE(ttf, nullptr);
        Label* bitmap = Label::createWithBMFont("digits.fnt", text);
        ASSERT_NE(bitmap, nullptr);
        RecordingRenderer r;
        // Drawing is part of the check, as a bad layout could show up only when its vertices are
        // built.
        ttf->draw(r, engine::AffineTransform::IDENTITY, 255);
        bitmap->draw(r, engine::AffineTransform::IDENTITY, 255);
    }
    Label* ttf = Label::createWithTTF("スター\xFF!", DEJAVU, 20);
    // A bad byte must not cost the whole text: the characters around it still give a width.
    EXPECT_GT(ttf->getContentSize().width, 0.f);
}

TEST_F(LabelTest, EmptyTrueTypeTextDrawsNothing) {
    Label* label = Label::createWithTTF("", DEJAVU, 20);
    // Empty text is a valid label with no size, not a failure, so callers can create one and fill
    // it in later with setString, as done below.
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getContentSize(), Size(0, 0));
    RecordingRenderer r;
    label->draw(r, engine::AffineTransform::IDENTITY, 255);
    EXPECT_TRUE(r.calls.empty());
    label->setString("1");
    EXPECT_GT(label->getContentSize().width, 0.f);
}

}  // namespace
