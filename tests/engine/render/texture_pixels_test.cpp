// When a texture's pixels are in memory: a sheet's picture decodes on first use, a renderer may
// let file-backed pixels go (they decode again, opacity is still known), and a picture that only
// fails once decoded logs one line and draws nothing.
#include <filesystem>
#include <fstream>

#include "RenderFixture.h"
#include "engine/render/Sprite.h"

namespace engine::test {
namespace {

namespace fs = std::filesystem;

// 8 x 8: opaque RED left half, the right half GREEN at alpha 128 except one opaque column (x 7),
// and one transparent texel at (1, 6), so word and bit edges of the opacity mask both matter.
std::vector<uint8_t> mixedPixels() {
    std::vector<uint8_t> px(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            setPixel(px, std::size_t(y * 8 + x), x < 4 || x == 7 ? RED : Color4B{0, 255, 0, 128});
    // setPixel counts in texels and not bytes: row 6, column 1 is texel 49. It overwrites a red
    // one.
    setPixel(px, 6 * 8 + 1, Color4B{0, 0, 0, 0});
    return px;
}

class TexturePixelsTest : public RenderFixture {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        fs::create_directories(dir / "sheets");
        // Just the plist is copied. Each test that loads the sheet writes its own sheet.png first,
        // whole or cut.
        fs::copy_file(fs::path(MORVEK_TEST_DIR) / "fixtures" / "sheet2.plist",
                      dir / "sheets" / "sheet2.plist");
    }
    // A PNG whose header is whole but whose image data is cut off.
    void writeCutPng(const std::string& rel) {
        const std::string full = writePng(rel, solidPixels(8, 8, RED), 8, 8);
        // A PNG has an 8-byte signature and a 25-byte IHDR chunk, so 40 bytes keep the size
        // readable but end inside the header of the next chunk, before any image data.
        fs::resize_file(full, 40);
    }
};

TEST_F(TexturePixelsTest, ASheetPictureDecodesOnFirstUse) {
    writePng("sheets/sheet.png", solidPixels(8, 8, GREEN), 8, 8);
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/sheet2.plist"));
    // Taking the frame and its texture must not decode either; the check on hasPixelsInMemory
    // below comes after both.
    Texture2D* t = SpriteFrameCache::instance().getSpriteFrameByName("f2_plain.png")->getTexture();
    EXPECT_EQ(t->getContentSizeInPixels(), Size(8, 8)) << "the size is known before any decoding";
    EXPECT_FALSE(t->hasPixelsInMemory());

    Node* root = Node::create();
    Sprite* s = Sprite::createWithSpriteFrameName("f2_plain.png");
    s->setPosition(32, 32);
    root->addChild(s);
    render(root);
    EXPECT_TRUE(near(at(32.5f, 32.5f), GREEN));
    // PNG is lossless, so the pixels must match exactly and not just nearly.
    EXPECT_EQ(t->getPixels(), solidPixels(8, 8, GREEN));
    EXPECT_TRUE(logLines().empty());
}

TEST_F(TexturePixelsTest, AnUndecodablePictureLogsOnceAtFirstUseAndDrawsNothing) {
    writeCutPng("sheets/sheet.png");
    ASSERT_TRUE(SpriteFrameCache::instance().addSpriteFramesWithFile("sheets/sheet2.plist"));
    EXPECT_TRUE(logLines().empty()) << "only the header is read at load";
    SpriteFrame* frame = SpriteFrameCache::instance().getSpriteFrameByName("f2_plain.png");

    Node* root = Node::create();
    Sprite* s = Sprite::createWithSpriteFrameName("f2_plain.png");
    s->setPosition(32, 32);
    s->setScale(4);
    root->addChild(s);
    // Several frames are drawn because a failure that was not remembered would be tried, and
    // logged, again on each of them.
    for (int frameNo = 0; frameNo < 3; ++frameNo) {
        render(root);
        EXPECT_TRUE(near(at(32.5f, 32.5f), BLACK));
    }
    // A picture that failed counts as transparent, so nothing behind it may be skipped as hidden.
    EXPECT_FALSE(frame->isOpaque());
    EXPECT_EQ(frame->getTexture()->getPixels(), std::vector<uint8_t>(8 * 8 * 4, 0)) << "transparent";
    // Read after the renders, the opacity question and getPixels, so a single line has to do for
    // all of these uses.
    const std::vector<std::string> lines = logLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("sheet.png"), std::string::npos) << lines[0];
}

TEST_F(TexturePixelsTest, ReleasedPixelsDecodeAgainAndKeepTheirOpacity) {
    writePng("mixed.png", mixedPixels(), 8, 8);
    Texture2D* t = TextureCache::instance().addImage("mixed.png");
    ASSERT_NE(t, nullptr);
    // addImage decodes at once, unlike the texture of a sheet, so there are pixels here to
    // release.
    ASSERT_TRUE(t->hasPixelsInMemory());
    struct Case {
        // x1 and y1 are excluded: {0, 0, 4, 6} covers rows 0 to 5 and stops just above the
        // transparent texel at (1, 6), while y1 = 7 takes it in.
        int x0, y0, x1, y1;
        bool opaque;
    };
    const Case cases[] = {
        {0, 0, 4, 6, true},  {0, 0, 4, 7, false},   // reaches the transparent texel
        {7, 0, 8, 8, true},  {6, 0, 8, 1, false},   // the opaque column; one half-alpha texel
        {0, 0, 8, 8, false}, {2, 2, 2, 5, false},   // empty
        {0, 0, 9, 1, false}, {-1, 0, 1, 1, false},  // leaves the texture
    };
    // The same table is asked before and after the release, so the answers may not depend on the
    // pixels being there.
    auto check = [&](const char* when) {
        for (const Case& c : cases)
            EXPECT_EQ(t->isOpaqueRect(c.x0, c.y0, c.x1, c.y1), c.opaque)
                << when << " " << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
    };
    check("decoded");
    // Kept to tell a new picture from the same one decoded again; a renderer would have to upload
    // only the former.
    const uint64_t generation = t->getGeneration();
    t->releasePixels();
    EXPECT_FALSE(t->hasPixelsInMemory());
    check("released");
    EXPECT_FALSE(t->hasPixelsInMemory()) << "the mask answers without decoding";
    // This call decodes the file again, so the file must still be there and unchanged.
    EXPECT_EQ(t->getPixels(), mixedPixels());
    EXPECT_EQ(t->getGeneration(), generation) << "the same picture: no re-upload";

    // Replaced pixels are the only copy: they stay.
    t->replacePixels(solidPixels(2, 2, BLUE), 2, 2);
    EXPECT_GT(t->getGeneration(), generation);
    // Has no effect now: decoding the file again would bring back the old 8 x 8 picture in place
    // of the replaced one.
    t->releasePixels();
    EXPECT_EQ(t->getPixels(), solidPixels(2, 2, BLUE));
    EXPECT_TRUE(t->isOpaqueRect(0, 0, 2, 2));

    Texture2D* made = solidTexture(2, 2, RED);
    made->releasePixels();
    EXPECT_TRUE(made->hasPixelsInMemory()) << "pixels given directly cannot decode again";
}

TEST_F(TexturePixelsTest, ARendererMayReleaseAfterItsUpload) {
    writePng("mixed.png", mixedPixels(), 8, 8);
    Texture2D* t = TextureCache::instance().addImage("mixed.png");
    // The top-left 4 x 4 texels are all opaque red, so the frame is opaque although its texture is
    // not.
    SpriteFrame* frame = SpriteFrame::create(t, Rect(0, 0, 4, 4), false, Vec2(), Size(4, 4));
    Node* root = Node::create();
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    s->setPosition(32, 32);
    s->setScale(4);
    root->addChild(s);
    render(root);
    // Released between two renders, so the second has to draw from what the first one uploaded.
    t->releasePixels();
    render(root);
    EXPECT_TRUE(near(at(32.5f, 32.5f), RED));
    EXPECT_TRUE(frame->isOpaque());
    EXPECT_FALSE(t->hasPixelsInMemory()) << "the upload is still current: nothing decodes again";
}

TEST_F(TexturePixelsTest, StreamingHandsOverWholeRowsWithoutKeepingThePicture) {
    // Taller than one band, so bands meet and the row above a band's first row matters.
    const int w = 3, h = 75;
    std::vector<uint8_t> px(std::size_t(w) * h * 4);
    // The bytes follow a pattern that wraps at 256, so a row that is lost, repeated or swapped
    // shows up in the comparison.
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint8_t(i * 7 + i / 5);
    // Sets the alpha byte of each row's first texel; for row 1 that is byte 1 * 3 * 4 + 3 = 15.
    for (int y = 0; y < h; ++y) px[(std::size_t(y) * w) * 4 + 3] = 255;  // column 0 opaque
    writePng("tall.png", px, w, h);
    std::string error;
    Texture2D* t = TextureCache::instance().addImageDeferred("tall.png", error);
    ASSERT_NE(t, nullptr) << error;
    // Gathers the bands into out and checks that each starts where the one before ended. The count
    // starts at 0 on every call, so it serves both for the stream from the file and for the one
    // from memory.
    auto collect = [&](std::vector<uint8_t>& out) {
        int next = 0;
        return t->streamPixels([&](int y0, int rows, const uint8_t* rgba) {
            EXPECT_EQ(y0, next) << "bands come in order, rows whole";
            next = y0 + rows;
            out.insert(out.end(), rgba, rgba + std::size_t(rows) * w * 4);
            return true;
        });
    };
    std::vector<uint8_t> streamed;
    ASSERT_TRUE(collect(streamed));
    // Equality also proves that no row is missing at the end, which the order check inside the
    // callback cannot see.
    EXPECT_EQ(streamed, px);
    EXPECT_FALSE(t->hasPixelsInMemory());
    EXPECT_TRUE(t->isOpaqueRect(0, 0, 1, h)) << "the mask was made on the way";
    EXPECT_FALSE(t->hasPixelsInMemory());
    // The callback's false ends the stream and comes back as its result, so a caller can tell a
    // stop from a full run.
    EXPECT_FALSE(t->streamPixels([](int, int, const uint8_t*) { return false; })) << "a refused band stops";

    (void)t->getPixels();  // in memory now: the same rows, straight from it
    std::vector<uint8_t> fromMemory;
    ASSERT_TRUE(collect(fromMemory));
    EXPECT_EQ(fromMemory, px);

    writeCutPng("cut.png");
    Texture2D* cut = TextureCache::instance().addImageDeferred("cut.png", error);
    ASSERT_NE(cut, nullptr);
    int rowsSeen = 0;
    // A picture that cannot be decoded still returns true and hands over its full height, so a
    // caller gets 8 rows of zeros and needs no separate path for it.
    EXPECT_TRUE(cut->streamPixels([&](int, int rows, const uint8_t* rgba) {
        rowsSeen += rows;
        for (std::size_t i = 0; i < std::size_t(rows) * 8 * 4; ++i) EXPECT_EQ(rgba[i], 0);
        return true;
    }));
    EXPECT_EQ(rowsSeen, 8) << "a broken picture streams as transparent";
    // Counts the whole test: the cut picture gives the one line, and the refused band above gives
    // none.
    EXPECT_EQ(logLines().size(), 1u);
}

TEST(PngSize, ReadsOnlyAWellFormedHeader) {
    // Width and height are big-endian at bytes 16 and 20: 0, 0, 8, 0 is 8 * 256 = 2048 and 0, 0,
    // 4, 1 is 4 * 256 + 1 = 1025.
    const unsigned char good[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n', 0, 0, 0, 13,
                                    'I',  'H', 'D', 'R', 0,    0,    8,    0,    0, 0, 4, 1};
    int w = 0, h = 0;
    ASSERT_TRUE(readPngSize(good, sizeof good, w, h));
    EXPECT_EQ(w, 2048);
    EXPECT_EQ(h, 1025);
    struct Case {
        const char* what;
        std::size_t at;  // byte changed
        unsigned char value;
        std::size_t size;
    };
    // The first case writes back the byte that was there, so just its size of 23 is wrong.
    // Clearing byte 18 makes the width 0, and 0x80 in byte 20 sets the top bit of the height,
    // beyond what PNG allows.
    const Case cases[] = {
        {"cut short", 0, 0x89, 23},   {"signature", 1, 'Q', 24}, {"chunk length", 11, 12, 24},
        {"first chunk", 12, 'i', 24}, {"zero width", 18, 0, 24}, {"huge height", 20, 0x80, 24},
    };
    for (const Case& c : cases) {
        unsigned char bytes[24];
        // Copied afresh for each case, so one change at a time is tested.
        std::copy(std::begin(good), std::end(good), bytes);
        bytes[c.at] = c.value;
        EXPECT_FALSE(readPngSize(bytes, c.size, w, h)) << c.what;
    }
    // With size 0 the length has to be checked before any byte is read.
    EXPECT_FALSE(readPngSize(nullptr, 0, w, h));
}

}  // namespace
}  // namespace engine::test
