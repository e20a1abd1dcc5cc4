// Sprite sheets (formats 2 and 3) from the fixtures beside this test, with their picture made
// here; and the texture cache's keys.
#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "engine/render/Sprite.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// The 8 x 8 sheet the fixtures describe: solid GREEN at (4,0)-(8,4); at (0,4)-(2,8) a 4 x 2
// quadrant picture stored turned clockwise; the rest transparent.
std::vector<uint8_t> sheetPixels() {
    // The buffer starts zeroed, so a texel that put never reaches keeps alpha 0 and reads as
    // transparent.
    std::vector<uint8_t> px(8 * 8 * 4, 0);
    auto put = [&](int x, int y, Color4B c) {
        // Rows run from the top down with four bytes to a texel: (4, 0) starts at byte 16 and (0,
        // 4) at byte 128.
        const std::size_t i = std::size_t(y * 8 + x) * 4;
        px[i] = c.r, px[i + 1] = c.g, px[i + 2] = c.b, px[i + 3] = c.a;
    };
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) put(x, y, GREEN);
    // Upright, the picture is R R G G over B B W W. Turned clockwise, its top row becomes the
    // right column read downwards and its bottom row the left column, so rows 4 and 5 hold BLUE,
    // RED and rows 6 and 7 hold WHITE, GREEN.
    for (int y = 4; y < 8; ++y) {
        put(0, y, y < 6 ? BLUE : WHITE);
        put(1, y, y < 6 ? RED : GREEN);
    }
    return px;
}

// Gives the tests a sheets directory with the fixture plists and their picture, plus a second
// picture kept outside it.
class SpriteFrameCacheTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        fs::create_directories(dir / "sheets");
        // The plists are copied so that their picture can be written next to them without touching
        // the source tree. copy_file without options fails when the target exists, so dir must not
        // hold copies from an earlier test.
        for (const auto& entry : fs::directory_iterator(fs::path(MORVEK_TEST_DIR) / "fixtures"))
            fs::copy_file(entry.path(), dir / "sheets" / entry.path().filename());
        writePng("sheets/sheet.png", sheetPixels(), 8, 8);
        // This one lies outside sheets/ on purpose: a sheet that uses it cannot find it beside
        // itself.
        writePng("pics/other.png", solidPixels(8, 8, RED), 8, 8);
    }
    // The cache is one shared instance, and the tests that check size() or frameNames() count on
    // finding it empty at their start.
    SpriteFrameCache& cache() { return SpriteFrameCache::instance(); }
};

TEST_F(SpriteFrameCacheTest, ReadsFramesOfBothFormats) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/sheet2.plist"));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/sheet3.plist"));
    struct Expected {
        const char* name;
        // The rect gives the upright size even for a turned frame: Rect(0, 4, 4, 2) with rotated
        // set covers the 2 x 4 texels at (0,4)-(2,8) of the sheet.
        Rect rect;
        bool rotated;
        // From the centre of the original size to the centre of the trimmed picture, with y up.
        Vec2 offset;
        Size original;
    };
    const Expected cases[] = {
        {"f2_plain.png", Rect(4, 0, 4, 4), false, Vec2(0, 0), Size(4, 4)},
        {"f2_trimmed.png", Rect(4, 4, 2, 3), false, Vec2(1, -1), Size(6, 7)},
        {"f2_turned.png", Rect(0, 4, 4, 2), true, Vec2(0, 0), Size(4, 2)},
        {"f3_plain.png", Rect(4, 0, 4, 4), false, Vec2(0, 0), Size(4, 4)},
        {"f3_alias.png", Rect(4, 0, 4, 4), false, Vec2(0, 0), Size(4, 4)},
        {"f3_turned.png", Rect(0, 4, 4, 2), true, Vec2(-1, 2), Size(8, 8)},
    };
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.name);
        SpriteFrame* f = cache().getSpriteFrameByName(e.name);
        // A null frame ends the test here, since the checks below dereference it.
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->getRectInPixels(), e.rect);
        EXPECT_EQ(f->isRotated(), e.rotated);
        EXPECT_EQ(f->getOffsetInPixels(), e.offset);
        EXPECT_EQ(f->getOriginalSizeInPixels(), e.original);
        ASSERT_NE(f->getTexture(), nullptr);
        EXPECT_EQ(f->getTexture()->getPixelsWide(), 8);
    }
    // Pointers are compared, so an alias must lead to the very same frame object and not to an
    // equal copy.
    EXPECT_EQ(cache().getSpriteFrameByName("f3_plain.png"), cache().getSpriteFrameByName("f3_alias.png"));
    EXPECT_EQ(cache().getSpriteFrameByName("f2_plain.png")->getTexture(),
              cache().getSpriteFrameByName("f3_plain.png")->getTexture())
        << "one texture for one picture";
    // An unknown name gives null, and because the log is read after this lookup, the miss must be
    // silent too.
    EXPECT_EQ(cache().getSpriteFrameByName("nope.png"), nullptr);
    EXPECT_TRUE(logLines().empty());
}

// Draws the turned frame of both formats, the second one with a trim offset, and expects the same
// pixels from each.
TEST_F(SpriteFrameCacheTest, SheetFramesDrawUpright) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/sheet2.plist"));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/sheet3.plist"));
    for (const char* name : {"f2_turned.png", "f3_turned.png"}) {
        SCOPED_TRACE(name);
        Node* root = Node::create();
        Sprite* s = Sprite::createWithSpriteFrameName(name);
        ASSERT_NE(s, nullptr);
        // The trimmed picture's centre sits at the anchor whatever the trim offset.
        s->setAnchorPoint(Vec2(0.5f + s->getSpriteFrame()->getOffset().x / s->getContentSize().width,
                               0.5f + s->getSpriteFrame()->getOffset().y / s->getContentSize().height));
        // For f3_turned.png, offset (-1, 2) in an 8 x 8 original gives the anchor (0.375, 0.75),
        // which is the point (3, 6) where the trimmed picture has its centre. At scale 4 the 4 x 2
        // picture then covers x 24 to 40 and y 28 to 36 for both names.
        s->setPosition(32, 32);
        s->setScale(4);
        root->addChild(s);
        render(root);
        EXPECT_TRUE(near(at(27.5f, 33.5f), RED));
        EXPECT_TRUE(near(at(36.5f, 33.5f), GREEN));
        EXPECT_TRUE(near(at(27.5f, 29.5f), BLUE));
        EXPECT_TRUE(near(at(36.5f, 29.5f), WHITE));
        // Above the picture's top edge at y 36. For f3_turned.png this is still inside the
        // original size, which reaches y 40, so it shows that the trimmed border draws nothing.
        EXPECT_TRUE(near(at(32.5f, 37.5f), BLACK));
    }
}

TEST_F(SpriteFrameCacheTest, TextureIsFoundBesideTheSheetThenThroughTheSearchPaths) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/elsewhere.plist"));
    SpriteFrame* f = cache().getSpriteFrameByName("elsewhere.png");
    ASSERT_NE(f, nullptr);
    // The texture is looked up by the full path of the file that was found, which ties the frame
    // to the picture in pics/.
    EXPECT_EQ(f->getTexture(), TextureCache::instance().getTextureForKey((dir / "pics/other.png").string()));
    EXPECT_TRUE(cache().isSpriteFramesWithFileLoaded("sheets/elsewhere.plist"));
}

TEST_F(SpriteFrameCacheTest, BadSheetsAddNothingAndLogOneLineNamingTheFile) {
    struct Case {
        const char* plist;
        // Text expected in the log line besides the sheet's file name.
        const char* mentioned;  // also in the line
    };
    const Case cases[] = {
        {"sheets/missing_texture.plist", "nothere.png"},
        {"sheets/malformed.plist", "line"},
        {"sheets/bad_frame.plist", "elsewhere.png"},
        {"sheets/outside_texture.plist", "elsewhere.png"},
        {"sheets/unknown_format.plist", "format"},
        {"sheets/no_such_sheet.plist", "no_such_sheet.plist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.plist);
        // The log grows from case to case, so the count is taken anew and one added line is
        // expected.
        const std::size_t before = logLines().size();
        EXPECT_FALSE(cache().addSpriteFramesWithFile(c.plist));
        // A sheet that fails part of the way must not leave the frames it had already read.
        EXPECT_EQ(cache().size(), 0u);
        EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded(c.plist));
        const std::vector<std::string> lines = logLines();
        // Must hold before lines.back() is used, which is undefined on an empty vector.
        ASSERT_EQ(lines.size(), before + 1);
        // Just the file name is searched for, so the log may give the sheet's path in whatever
        // form it likes.
        const std::string file = fs::path(c.plist).filename().string();
        EXPECT_NE(lines.back().find(file), std::string::npos) << lines.back();
        EXPECT_NE(lines.back().find(c.mentioned), std::string::npos) << lines.back();
    }
}

TEST_F(SpriteFrameCacheTest, RemovingASheetRemovesExactlyItsFrames) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/sheet2.plist"));
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/sheet3.plist"));  // replaces shared.png
    SpriteFrame* own =
        SpriteFrame::create(solidTexture(2, 2, RED), Rect(0, 0, 2, 2), false, Vec2(), Size(2, 2));
    // Added by hand, so it belongs to no sheet and has to survive both removals.
    cache().addSpriteFrame(own, "own.png");
    SpriteFrame* shared3 = cache().getSpriteFrameByName("shared.png");
    ASSERT_EQ(shared3->getRectInPixels(), Rect(0, 0, 4, 4)) << "the later sheet wins a shared name";

    // Removal goes by which sheet a frame came from last: shared.png is listed in sheet2 too, but
    // sheet3 replaced it, so it stays.
    cache().removeSpriteFramesFromFile("sheets/sheet2.plist");
    // The vectors compare in order, so frameNames() is expected to be sorted.
    EXPECT_EQ(cache().frameNames(), (std::vector<std::string>{"f3_alias.png", "f3_plain.png", "f3_turned.png",
                                                              "own.png", "shared.png"}));
    EXPECT_EQ(cache().getSpriteFrameByName("shared.png"), shared3);
    EXPECT_FALSE(cache().isSpriteFramesWithFileLoaded("sheets/sheet2.plist"));

    cache().removeSpriteFramesFromFile("sheets/sheet3.plist");
    EXPECT_EQ(cache().frameNames(), (std::vector<std::string>{"own.png"}));
}

TEST_F(SpriteFrameCacheTest, LoadingTheSameSheetTwiceKeepsItsFrames) {
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/sheet2.plist"));
    SpriteFrame* first = cache().getSpriteFrameByName("f2_plain.png");
    ASSERT_TRUE(cache().addSpriteFramesWithFile("sheets/sheet2.plist"));
    // The same pointer shows that the second load did not rebuild the frames, so a sprite holding
    // one still shares it with the cache.
    EXPECT_EQ(cache().getSpriteFrameByName("f2_plain.png"), first);
    // Three f2_ frames and shared.png.
    EXPECT_EQ(cache().size(), 4u);
}

using TextureCacheTest = RenderFixture;

// A short name and the full path it resolves to must reach one entry, for adding, finding and
// removing alike.
TEST_F(TextureCacheTest, KeysAreFullPathsAndNamesAsGiven) {
    const std::string full = writePng("pic.png", solidPixels(4, 2, RED), 4, 2);
    TextureCache& textures = TextureCache::instance();
    Texture2D* t = textures.addImage("pic.png");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(textures.addImage("pic.png"), t);
    EXPECT_EQ(textures.addImage(full), t);
    EXPECT_EQ(textures.getTextureForKey(full), t);
    EXPECT_EQ(textures.size(), 1u);
    // The last texel of the 4 x 2 picture.
    EXPECT_TRUE(near(pixelOf(t->getPixels(), 4, 3, 1), RED));

    // The entry is removed once by each form of its name, so the picture has to be loaded again in
    // between. The pointer t is not used after this.
    textures.removeTextureForKey("pic.png");
    EXPECT_EQ(textures.size(), 0u);
    ASSERT_NE(textures.addImage("pic.png"), nullptr);
    textures.removeTextureForKey(full);
    EXPECT_EQ(textures.size(), 0u);
}

TEST_F(TextureCacheTest, ContentSizeIsPixelsOverTheContentScale) {
    Texture2D* t = solidTexture(8, 4, RED);
    EXPECT_EQ(t->getContentSize(), Size(8, 4));
    // The texture is not touched, so the size in points must be worked out on each call: 8 / 2 by
    // 4 / 2.
    Director::getInstance()->setContentScaleFactor(2.f);
    EXPECT_EQ(t->getContentSize(), Size(4, 2));
    EXPECT_EQ(t->getContentSizeInPixels(), Size(8, 4));
}

TEST_F(TextureCacheTest, UnreadablePicturesGiveNullAndOneLine) {
    // The temporary stream closes at the end of the statement, so the text is on disk before
    // addImage reads it.
    std::ofstream(dir / "junk.png") << "not a picture";
    for (const char* name : {"junk.png", "absent.png"}) {
        SCOPED_TRACE(name);
        const std::size_t before = logLines().size();
        EXPECT_EQ(TextureCache::instance().addImage(name), nullptr);
        ASSERT_EQ(logLines().size(), before + 1);
        EXPECT_NE(logLines().back().find(name), std::string::npos);
    }
    // A failed load must not leave an empty entry under its name.
    EXPECT_EQ(TextureCache::instance().size(), 0u);
}

}  // namespace
}  // namespace engine::test
