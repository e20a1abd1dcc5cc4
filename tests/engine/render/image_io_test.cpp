// decodeImage's direct PNG path against PNGs written here row filter by row filter and kind by
// kind, the SDL_image path for the rest, and the broken files both must refuse.
#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "engine/render/ImageIO.h"

namespace engine {
namespace {

// Builds small PNGs in memory and checks what the decoders make of them. encode() filters the raw
// rows, compresses them with zlib and wraps the result with chunk(), which in turn uses put32()
// for lengths and checksums. The tests pass those bytes to decodePngDirect, some also to
// decodeImage, and compare the RGBA result with texels known beforehand. Because the bytes are
// made here, a test can choose each row's filter or damage one field at a known offset. The last
// test goes the other way, from writePng to a file and back.
constexpr uint8_t GREY = 0;
// These are PNG's own colour type codes; encode() writes them unchanged into the header.
constexpr uint8_t RGB = 2;
constexpr uint8_t PALETTE = 3;
constexpr uint8_t GREY_ALPHA = 4;
constexpr uint8_t RGBA = 6;

// Samples per texel as stored in the file. Grey and palette both take the default: a palette texel
// is a single index, whatever its entry expands to.
std::size_t channelsOf(uint8_t colour) {
    switch (colour) {
        case RGB:
            return 3;
        case GREY_ALPHA:
            return 2;
        case RGBA:
            return 4;
        default:
            return 1;
    }
}

// Most significant byte first, as PNG stores its integers: 13 becomes 0, 0, 0, 13.
void put32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xFF));
}

// The length counts the body alone, while the checksum covers type and body. An empty chunk
// therefore takes 12 bytes: length, type and checksum, four each.
void chunk(std::string& png, const char* type, const std::string& body) {
    put32(png, uint32_t(body.size()));
    const std::string typed = std::string(type, 4) + body;
    png += typed;
    put32(png, uint32_t(crc32(0, reinterpret_cast<const Bytef*>(typed.data()), uInt(typed.size()))));
}

// Picks the neighbour (left, up, up-left) closest to a + b - c, with ties going to a, then b. For
// a = 10, b = 20, c = 12 the estimate is 18, the distances are 8, 2 and 6, and b wins. The order
// of the ties matters, since the decoder must make the same choice.
int paethPredictor(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// A PNG of `raw` (channels * depth / 8 bytes a texel, rows top to bottom), row y filtered with
// filters[y % n]; `beforeData` holds chunks (a palette, a colour key) to put before the image data.
std::string encode(const std::vector<uint8_t>& raw, int w, int h, uint8_t colour,
                   const std::vector<uint8_t>& filters, int depth = 8, const std::string& beforeData = "") {
    // Filters work on bytes and look back one whole texel, so 16-bit RGBA looks back 4 * 16 / 8 =
    // 8 bytes. Depth must be 8 or 16 here: a smaller one would round a single channel down to 0
    // bytes.
    const std::size_t bpp = channelsOf(colour) * std::size_t(depth) / 8, n = std::size_t(w) * bpp;
    std::string filtered;
    for (int y = 0; y < h; ++y) {
        // The list is repeated down the rows and must not be empty, as its size is the divisor.
        const uint8_t f = filters[std::size_t(y) % filters.size()];
        filtered.push_back(char(f));
        for (std::size_t i = 0; i < n; ++i) {
            const int x = raw[std::size_t(y) * n + i];
            // Neighbours come from the unfiltered bytes, which is what a decoder has rebuilt by
            // then. Those outside the picture count as 0, so the first row and first texel need no
            // special case.
            const int a = i >= bpp ? raw[std::size_t(y) * n + i - bpp] : 0;
            const int b = y > 0 ? raw[std::size_t(y - 1) * n + i] : 0;
            const int c = y > 0 && i >= bpp ? raw[std::size_t(y - 1) * n + i - bpp] : 0;
            const int pred = f == 0   ? 0
                             : f == 1 ? a
                             : f == 2 ? b
                             : f == 3 ? (a + b) / 2
                                      : paethPredictor(a, b, c);
            // The difference wraps modulo 256: 5 predicted as 10 is stored as 251, and adding 10
            // again gives 261, which is 5 in a byte.
            filtered.push_back(char(uint8_t(x - pred)));
        }
    }
    // compressBound gives the worst case size; compress then lowers zSize to the bytes really
    // used, and only those go into the file.
    std::vector<Bytef> z(compressBound(uLong(filtered.size())));
    uLongf zSize = uLongf(z.size());
    compress(z.data(), &zSize, reinterpret_cast<const Bytef*>(filtered.data()), uLong(filtered.size()));
    std::string png("\x89PNG\r\n\x1a\n", 8), ihdr;
    put32(ihdr, uint32_t(w));
    put32(ihdr, uint32_t(h));
    // The three zeros are compression method, filter method and interlacing (none). They bring the
    // header body to 13 bytes, a length the offsets in later tests rely on.
    ihdr += std::string{char(depth), char(colour), 0, 0, 0};
    chunk(png, "IHDR", ihdr);
    // The length is given because the text contains a zero byte, where a plain C string would end.
    chunk(png, "tEXt", std::string("Comment\0ancillary chunks are skipped", 36));
    png += beforeData;
    // The image data split over two chunks, as encoders may.
    const std::string data(reinterpret_cast<const char*>(z.data()), zSize);
    // The cut falls at an arbitrary place in the zlib stream, so a decoder has to join both bodies
    // before or while inflating.
    chunk(png, "IDAT", data.substr(0, data.size() / 2));
    chunk(png, "IDAT", data.substr(data.size() / 2));
    chunk(png, "IEND", "");
    return png;
}

// Repeatable bytes that change from one to the next, so a wrong neighbour or a shifted row shows
// up. Byte 8 is (296 + 11) ^ 1 = 306, kept as 50.
std::vector<uint8_t> pattern(int w, int h, std::size_t channels) {
    std::vector<uint8_t> px(std::size_t(w) * std::size_t(h) * channels);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = uint8_t((i * 37 + (i / 7) * 11) ^ (i >> 3));
    return px;
}

TEST(ImageIO, EveryRowFilterDecodesToTheSamePixels) {
    struct Case {
        const char* what;
        uint8_t colour;
        std::vector<uint8_t> filters;
        int w, h;
    };
    // Each single-filter case also uses its filter on the top row, where nothing lies above. The
    // mixed case has 11 rows for 5 filters, so each follows another filter at least once, and one
    // texel has no neighbours at all.
    const Case cases[] = {
        {"none", RGBA, {0}, 5, 4},      {"sub", RGBA, {1}, 5, 4},
        {"up", RGBA, {2}, 5, 4},        {"average", RGBA, {3}, 5, 4},
        {"paeth", RGBA, {4}, 5, 4},     {"mixed", RGBA, {4, 2, 0, 3, 1}, 7, 11},
        {"one texel", RGBA, {4}, 1, 1}, {"rgb mixed", RGB, {1, 4, 3, 2, 0}, 6, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<uint8_t> raw = pattern(c.w, c.h, c.colour == RGBA ? 4 : 3);
        const std::string png = encode(raw, c.w, c.h, c.colour, c.filters);
        std::vector<uint8_t> expected = raw;
        // The output has four channels, so RGB texels are expected with an alpha of 255 added.
        if (c.colour == RGB) {
            expected.clear();
            for (std::size_t i = 0; i < raw.size(); i += 3)
                expected.insert(expected.end(), {raw[i], raw[i + 1], raw[i + 2], 255});
        }
        DecodedImage direct;
        std::string error;
        ASSERT_EQ(decodePngDirect(png.data(), png.size(), direct, error), PngDecodeResult::Decoded) << error;
        EXPECT_EQ(direct.width, c.w);
        EXPECT_EQ(direct.height, c.h);
        EXPECT_EQ(direct.rgba, expected);
        // The general entry point must give the same texels as the direct path.
        DecodedImage viaDecode;
        ASSERT_TRUE(decodeImage(png.data(), png.size(), viaDecode, error)) << error;
        EXPECT_EQ(viaDecode.rgba, expected);
    }
}

TEST(ImageIO, BrokenPngsFailWithAReason) {
    const std::string good = encode(pattern(4, 4, 4), 4, 4, RGBA, {4});
    struct Case {
        const char* what;
        std::string data;
    };
    std::string badCrc = good;
    // 8 signature bytes, 8 of length and type and 13 of header put the checksum at byte 29.
    // Flipping one bit leaves the header itself valid.
    badCrc[8 + 8 + 13] ^= 1;  // the header's checksum
    // Two rows of filter 5, which does not exist.
    std::string unknownFilter;
    {
        std::string filtered;
        // A 2 x 2 RGBA row is one filter byte and 8 texel bytes, so the data has the right size
        // and the filter number is the only thing wrong.
        for (int y = 0; y < 2; ++y) filtered += std::string(1, char(5)) + std::string(8, 'x');
        std::vector<Bytef> z(compressBound(uLong(filtered.size())));
        uLongf zSize = uLongf(z.size());
        compress(z.data(), &zSize, reinterpret_cast<const Bytef*>(filtered.data()), uLong(filtered.size()));
        unknownFilter = std::string("\x89PNG\r\n\x1a\n", 8);
        std::string ihdr;
        put32(ihdr, 2);
        put32(ihdr, 2);
        ihdr += std::string{char(8), char(RGBA), 0, 0, 0};
        chunk(unknownFilter, "IHDR", ihdr);
        chunk(unknownFilter, "IDAT", std::string(reinterpret_cast<const char*>(z.data()), zSize));
        chunk(unknownFilter, "IEND", "");
    }
    // Finds the type field of the first data chunk. Keeping 10 bytes from there leaves the type
    // and 6 bytes of body. The next case drops 12 bytes, exactly the empty end chunk.
    const std::size_t idatAt = good.find("IDAT");
    const Case cases[] = {
        {"cut inside the image data", good.substr(0, idatAt + 10)},
        {"no end chunk", good.substr(0, good.size() - 12)},
        {"bad checksum", badCrc},
        {"unknown filter", unknownFilter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DecodedImage out;
        std::string error;
        // Failed, not Unsupported: these are PNGs of a kind the direct path handles, only damaged.
        EXPECT_EQ(decodePngDirect(c.data.data(), c.data.size(), out, error), PngDecodeResult::Failed);
        EXPECT_FALSE(error.empty());
        // Without this, the message from the first call would satisfy the last check.
        error.clear();
        EXPECT_FALSE(decodeImage(c.data.data(), c.data.size(), out, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST(ImageIO, EveryNonInterlacedKindDecodesDirectlyToRgba) {
    // 3x2 pictures: the source bytes of each kind and the RGBA texels they stand for.
    constexpr int W = 3, H = 2;
    std::string palette, paletteAlpha;
    // Entry i is (i, 255 - i, i * 7 modulo 256), so entry 99 is (99, 156, 181). Three different
    // channels reveal a swapped order.
    for (int i = 0; i < 256; ++i) palette += std::string{char(i), char(255 - i), char(i * 7)};
    // Covers entries 0 to 99 only. The palette case uses 99 (alpha 198) and 100 (alpha 255) to
    // check both sides of that border.
    for (int i = 0; i < 100; ++i) paletteAlpha.push_back(char(i * 2));  // the rest are opaque
    std::string palettes;
    chunk(palettes, "PLTE", palette);
    chunk(palettes, "tRNS", paletteAlpha);
    std::string colourKey;  // texels of this colour are clear
    // A colour key stores each sample in two bytes even for 8-bit pictures, so this is (10, 20,
    // 30). The case includes (10, 20, 31), which must stay opaque because all three channels have
    // to match.
    chunk(colourKey, "tRNS", std::string{0, 10, 0, 20, 0, 30});
    struct Case {
        const char* what;
        uint8_t colour;
        int depth;
        std::string beforeData;
        std::vector<uint8_t> raw;
        std::vector<uint8_t> expected;
    };
    // One case a line or two, texels in fours.
    // clang-format off
    const Case cases[] = {
        {"grey", GREY, 8, "", {0, 9, 200, 255, 1, 77},
         {0, 0, 0, 255, 9, 9, 9, 255, 200, 200, 200, 255, 255, 255, 255, 255, 1, 1, 1, 255, 77, 77, 77, 255}},
        {"grey and alpha", GREY_ALPHA, 8, "", {5, 0, 6, 128, 7, 255, 8, 1, 9, 2, 10, 3},
         {5, 5, 5, 0, 6, 6, 6, 128, 7, 7, 7, 255, 8, 8, 8, 1, 9, 9, 9, 2, 10, 10, 10, 3}},
        {"palette, partly keyed", PALETTE, 8, palettes, {0, 1, 99, 100, 200, 255},
         {0, 255, 0, 0, 1, 254, 7, 2, 99, 156, uint8_t(99 * 7), 198,
          100, 155, uint8_t(100 * 7), 255, 200, 55, uint8_t(200 * 7), 255, 255, 0, uint8_t(255 * 7), 255}},
        {"rgb with a colour key", RGB, 8, colourKey, {10, 20, 30, 10, 20, 31, 1, 2, 3, 10, 20, 30, 0, 0, 0, 9, 9, 9},
         {10, 20, 30, 0, 10, 20, 31, 255, 1, 2, 3, 255, 10, 20, 30, 0, 0, 0, 0, 255, 9, 9, 9, 255}},
        {"16-bit rgba keeps the high bytes", RGBA, 16, "",
         {1, 0xFF, 2, 0xFF, 3, 0xFF, 4, 0xFF, 5, 0, 6, 0, 7, 0, 8, 0, 9, 1, 10, 1, 11, 1, 12, 1,
          13, 2, 14, 2, 15, 2, 16, 2, 17, 3, 18, 3, 19, 3, 20, 3, 21, 4, 22, 4, 23, 4, 24, 4},
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24}},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The top row uses Paeth and the second Sub, so each kind also tests its own look-back
        // distance. In the 16-bit case the sample 1, 0xFF must give 1: the low byte is dropped,
        // not rounded.
        const std::string png = encode(c.raw, W, H, c.colour, {4, 1}, c.depth, c.beforeData);
        DecodedImage out;
        std::string error;
        // Asks the direct path itself, since decodeImage could reach the right texels through
        // SDL_image and hide a kind that is not handled here.
        ASSERT_EQ(decodePngDirect(png.data(), png.size(), out, error), PngDecodeResult::Decoded) << error;
        EXPECT_EQ(out.width, W);
        EXPECT_EQ(out.height, H);
        EXPECT_EQ(out.rgba, c.expected);
    }
}

TEST(ImageIO, InterlacedAndOtherFormatsGoThroughSdlImage) {
    // An interlaced PNG (its header changed, checksum made again) and data that is no PNG at all
    // are left to SDL_image.
    std::string png = encode(pattern(3, 2, 4), 3, 2, RGBA, {0});
    // Byte 28 is the last of the 13 header bytes, the interlace method. The image data stays in
    // plain row order, so the test looks at the answer and not at pixels.
    png[8 + 8 + 12] = 1;  // Adam7
    // The checksum runs over the type and header body, 4 + 13 = 17 bytes from offset 12. With the
    // old one left in place, the file would count as damaged rather than interlaced.
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(png.data() + 12), 17));
    for (int k = 0; k < 4; ++k) png[8 + 8 + 13 + std::size_t(k)] = char((crc >> (24 - 8 * k)) & 0xFF);
    DecodedImage out;
    std::string error;
    EXPECT_EQ(decodePngDirect(png.data(), png.size(), out, error), PngDecodeResult::Unsupported);
    const std::string notPng = "GIF89a not a png";
    EXPECT_EQ(decodePngDirect(notPng.data(), notPng.size(), out, error), PngDecodeResult::Unsupported);
}

TEST(ImageIO, WrittenPngsReadBack) {
    const std::string file = (std::filesystem::temp_directory_path() / "morvek-image-io-test.png").string();
    // The smallest picture, an odd width and a wide, low one, all written to the same file, so
    // each write must fully replace the one before.
    for (const auto& [w, h] : {std::pair{1, 1}, std::pair{13, 7}, std::pair{64, 3}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const std::vector<uint8_t> px = pattern(w, h, 4);
        std::string error;
        ASSERT_TRUE(writePng(file, px, w, h, error)) << error;
        std::ifstream in(file, std::ios::binary);
        // The extra parentheses keep this from being parsed as a function declaration.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        DecodedImage back;
        ASSERT_TRUE(decodeImage(bytes.data(), bytes.size(), back, error)) << error;
        EXPECT_EQ(back.rgba, px);
    }
    std::filesystem::remove(file);
    // A folder that is not there, and a disc that fills up once the picture is bigger than the
    // C library's write buffer (the device itself must stay).
    for (const std::string target : {"/nonexistent-dir/x.png", "/dev/full"}) {
        SCOPED_TRACE(target);
        // rfind limited to position 0 is a test for the prefix.
        const bool isDevice = target.rfind("/dev/", 0) == 0;
        // Platforms without this device skip the case.
        if (isDevice && !std::filesystem::exists(target)) continue;
        std::string error;
        EXPECT_FALSE(writePng(target, pattern(300, 200, 4), 300, 200, error));
        EXPECT_NE(error.find(target), std::string::npos) << error;
        // A writer that cleans up after a failure by deleting its target would remove the device,
        // so it is checked to be still there.
        EXPECT_TRUE(!isDevice || std::filesystem::exists(target));
    }
}

}  // namespace
}  // namespace engine
