// Files that do not fit the format: no map, exactly one log line naming the file and the line.
#include <zlib.h>

#include "TmxFixture.h"

#include "engine/tilemap/TmxReader.h"

namespace engine::test {
namespace {

// A 2 x 2 map whose only layer's <data> element (on line 3) is `data`.
std::string mapWithData(const std::string& data, const std::string& mapAttrs = "width=\"2\" height=\"2\"") {
    return "<?xml version=\"1.0\"?>\n<map " + mapAttrs + " tilewidth=\"8\" tileheight=\"8\">\n <layer name=\"l\">" +
           data + "</layer>\n</map>\n";
}

// Plain base64 with padding: three bytes become one 24-bit number, cut into four 6-bit indexes
// into A. "not" is 0x6E6F74, giving 27, 38, 61, 52 and so "bm90". The unsigned char casts keep
// bytes of 0x80 and up from sign-extending into the neighbouring bits.
std::string base64Of(const std::string& bytes) {
    static const char* A = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    std::size_t i = 0;
    // Written as i + 2 < size because size() - 2 would wrap around for inputs shorter than two
    // bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += {A[v >> 18], A[(v >> 12) & 63], A[(v >> 6) & 63], A[v & 63]};
    }
    // One byte left over gives two characters and two pads: the final "!" of the 16-byte "not zlib
    // at all!" is 0x21, indexes 8 and 16, so "IQ==".
    if (bytes.size() - i == 1) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += {A[v >> 18], A[(v >> 12) & 63], '=', '='};
    } else if (bytes.size() - i == 2) {
        // Two bytes left over give three characters and one pad: "ab" ends as "YWI=". With nothing
        // left over neither branch runs and no padding is added.
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += {A[v >> 18], A[(v >> 12) & 63], A[(v >> 6) & 63], '='};
    }
    return out;
}

std::string zlibOf(const std::string& bytes) {
    // `size` goes in as the room available, the worst case from compressBound, and comes back as
    // the length really written. The resize below cuts the unused tail, which would otherwise
    // follow the stream as stray zero bytes.
    uLongf size = compressBound(uLong(bytes.size()));
    std::string out(size, '\0');
    compress(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()), uLong(bytes.size()));
    out.resize(size);
    return out;
}

// "0,0,...,0": `cells` one-digit cells.
std::string zeros(int cells) {
    std::string out;
    for (int i = 0; i < cells; ++i) out += i ? ",0" : "0";
    return out;
}

TEST(TmxMalformed, RefusedWithOneLineNamingFileAndLine) {
    // Five gids of 4 bytes make 20 bytes, one tile more than the 16 bytes a 2 x 2 layer holds. The
    // gzip case packs exactly 16 bytes instead, so only its container is wrong.
    const std::string fiveTiles(20, '\0');
    // 10 x 2 is 20 cells, long enough for runs. The two bad-cell texts also hold 20 cells, so
    // their count is right and only the ':' is at fault; it is the character just after '9', which
    // a loose digit test would let through. zeros(24) is four cells too many.
    const std::string wide = "width=\"10\" height=\"2\"";
    // `place` leaves out the "dir/" that the check puts in front, so a case can name either the
    // map or the tileset file it refers to.
    struct Case {
        const char* what;
        std::string text;
        const char* place;    // "file:line" expected in the log line
        const char* because;  // part of the explanation
    };
    // Several values sit just past a limit: 4294967296 is 2^32, one above the largest gid, and
    // "AAAA" decodes to 3 bytes where 16 are needed. A side of 60000 is expected to pass the width
    // check that stops 100000, so that the area check is the one to refuse it. The empty text has
    // no line to name, so its place is the file alone.
    const Case cases[] = {
        {"truncated XML", "<?xml version=\"1.0\"?>\n<map width=\"2\"", "bad.tmx:2", "XML error"},
        {"no map element", "<tileset/>", "bad.tmx:1", "no <map>"},
        {"empty file", "", "bad.tmx", "XML error"},
        {"csv too short", mapWithData("<data encoding=\"csv\">1,2,3</data>"), "bad.tmx:3", "holds 3 tiles, expected 4"},
        {"csv too long", mapWithData("<data encoding=\"csv\">1,2,3,4,5</data>"), "bad.tmx:3", "more tiles"},
        {"csv not numbers", mapWithData("<data encoding=\"csv\">1,x,3,4</data>"), "bad.tmx:3", "not a tile number"},
        {"csv above 32 bits", mapWithData("<data encoding=\"csv\">1,2,3,4294967296</data>"), "bad.tmx:3", "32 bits"},
        // Runs of one-digit cells are read several at a time: a fault inside or after a run.
        {"csv bad cell in a run", mapWithData("<data encoding=\"csv\">0,0,0,0,0,0,0,0,0,0,0,0,0,:,0,0,0,0,0,0</data>", wide),
         "bad.tmx:3", "not a tile number"},
        {"csv bad cell in a run of two digits",
         mapWithData("<data encoding=\"csv\">26,26,26,26,26,26,2:,26,26,26,26,26,26,26,26,26,26,26,26,26</data>", wide),
         "bad.tmx:3", "not a tile number"},
        {"csv run past the layer", mapWithData("<data encoding=\"csv\">" + zeros(24) + "</data>", wide), "bad.tmx:3",
         "more tiles"},
        {"base64 not base64", mapWithData("<data encoding=\"base64\">@@@@</data>"), "bad.tmx:3", "base64"},
        {"base64 too short", mapWithData("<data encoding=\"base64\">AAAA</data>"), "bad.tmx:3", "expected 16"},
        {"zlib corrupt",
         mapWithData("<data encoding=\"base64\" compression=\"zlib\">" + base64Of("not zlib at all!") + "</data>"),
         "bad.tmx:3", "zlib data is corrupt"},
        {"zlib larger than the layer",
         mapWithData("<data encoding=\"base64\" compression=\"zlib\">" + base64Of(zlibOf(fiveTiles)) + "</data>"),
         "bad.tmx:3", "larger than the layer"},
        {"gzip given zlib data",
         mapWithData("<data encoding=\"base64\" compression=\"gzip\">" + base64Of(zlibOf(std::string(16, '\0'))) + "</data>"),
         "bad.tmx:3", "gzip"},
        {"zstd corrupt",
         mapWithData("<data encoding=\"base64\" compression=\"zstd\">" + base64Of("definitely not zstd") + "</data>"),
         "bad.tmx:3", "zstd"},
        {"unknown compression", mapWithData("<data encoding=\"base64\" compression=\"lz4\">AAAA</data>"), "bad.tmx:3", "lz4"},
        {"unknown encoding", mapWithData("<data encoding=\"hex\">00</data>"), "bad.tmx:3", "hex"},
        {"no data", mapWithData(""), "bad.tmx:3", "no <data>"},
        {"absurd width", mapWithData("<data/>", "width=\"100000\" height=\"2\""), "bad.tmx:2", "out of range"},
        {"absurd area", mapWithData("<data/>", "width=\"60000\" height=\"60000\""), "bad.tmx:2", "larger than"},
        {"no tile size", "<map width=\"2\" height=\"2\"/>", "bad.tmx:1", "tilewidth"},
        {"infinite map", "<map infinite=\"1\" width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>", "bad.tmx:1",
         "infinite"},
        {"bad object number",
         "<map width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">\n<objectgroup>\n<object x=\"abc\"/>\n</objectgroup></map>",
         "bad.tmx:3", "attribute x"},
        {"gid above 32 bits",
         "<map width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">\n<objectgroup>\n<object gid=\"4294967296\"/>\n</objectgroup></map>",
         "bad.tmx:3", "gid"},
        {"property without a name",
         "<map width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">\n<properties>\n<property value=\"1\"/>\n</properties></map>",
         "bad.tmx:3", "no name"},
        {"missing external tileset",
         "<map width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">\n<tileset firstgid=\"1\" source=\"nope.tsx\"/></map>",
         "bad.tmx:2", "cannot read tileset dir/nope.tsx"},
        {"broken external tileset",
         "<map width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">\n<tileset firstgid=\"1\" source=\"broken.tsx\"/></map>",
         "broken.tsx:2", "XML error"},
        {"tileset without firstgid", "<map width=\"2\" height=\"2\" tilewidth=\"8\" tileheight=\"8\">\n<tileset/></map>",
         "bad.tmx:2", "firstgid"},
    };
    const TmxReader::FileLoader loader = [](const std::string& path) -> std::optional<std::string> {
        if (path == "dir/broken.tsx") return std::string("<?xml version=\"1.0\"?>\n<tileset name=\"x\"");
        return std::nullopt;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so the count below starts from zero and lines of an earlier
        // case cannot satisfy a later one.
        LogLines log;
        EXPECT_FALSE(TmxReader::parse(c.text, "dir/bad.tmx", loader).has_value());
        // An ASSERT because lines[0] is read next; a wrong count ends the whole test, leaving the
        // later cases unrun.
        ASSERT_EQ(log.lines.size(), 1u);
        EXPECT_NE(log.lines[0].find(std::string("dir/") + c.place), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.because), std::string::npos) << log.lines[0];
    }
}

TEST(TmxMalformed, MissingFileThroughTheSearchPaths) {
    LogLines log;
    EXPECT_FALSE(TmxReader::readFile("no_such_map.tmx").has_value());
    // The sink hears warnings from any part of the engine, so a second line from the file lookup
    // would fail this too.
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_NE(log.lines[0].find("no_such_map.tmx"), std::string::npos);
}

// Every cut of a real map is either read or refused; under the sanitizers this also shows that
// no cut makes the reader step outside its input.
TEST(TmxMalformed, EveryPrefixOfAValidMapIsHandled) {
    // Plain object markup, zlib data and zstd data, so that cuts fall inside the XML as well as
    // inside both kinds of compressed layer.
    for (const char* name : {"objects.tmx", "layers_zlib.tmx", "layers_zstd.tmx"}) {
        const std::string full = readText(fixturePath(name));
        // readText gives an empty string for a file it cannot open, and the loop below would then
        // try no cut at all.
        ASSERT_FALSE(full.empty());
        LogLines log;
        int refused = 0;
        for (std::size_t n = 0; n < full.size(); ++n) {
            // A separate string that ends at the cut: reading too far leaves its buffer, where a
            // sanitizer can notice, instead of landing in the rest of `full`. n runs from 0, the
            // empty text, to one byte short of the whole.
            const std::string cut = full.substr(0, n);
            if (!TmxReader::parse(cut, name, {}).has_value()) ++refused;
        }
        // No exact number is fixed, since a cut that loses only trailing white space may still be
        // a complete map.
        EXPECT_GT(refused, 0);
        // Lines are summed over the cuts, so a cut that is read must not log a warning either.
        EXPECT_EQ(log.lines.size(), std::size_t(refused)) << "one line per refused file";
    }
}

}  // namespace
}  // namespace engine::test
