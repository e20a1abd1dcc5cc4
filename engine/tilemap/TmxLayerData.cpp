#include "engine/tilemap/TmxLayerData.h"

#include <zlib.h>
#include <zstd.h>

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::tmx {

namespace {

int base64Value(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

// zlib (windowBits 15) or gzip (15 + 16) stream that must inflate to exactly `size` bytes.
std::string inflateExact(const std::vector<uint8_t>& in, std::size_t size, bool gzip, std::vector<uint8_t>& out) {
    out.assign(size, 0);
    z_stream zs;
    std::memset(&zs, 0, sizeof zs);
    if (inflateInit2(&zs, gzip ? 15 + 16 : 15) != Z_OK) return "the decompressor could not start";
    zs.next_in = const_cast<Bytef*>(in.data());
    zs.avail_in = uInt(in.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(size);
    int rc = inflate(&zs, Z_FINISH);
    std::size_t produced = size - zs.avail_out;
    if (rc == Z_BUF_ERROR && zs.avail_out == 0) {
        // Output full: it is exact only if the stream also ends here.
        unsigned char probe;
        zs.next_out = &probe;
        zs.avail_out = 1;
        rc = inflate(&zs, Z_FINISH);
        if (zs.avail_out == 0) rc = Z_BUF_ERROR;  // more data than the layer holds
    }
    inflateEnd(&zs);
    if (rc != Z_STREAM_END) return gzip ? "gzip data is corrupt or larger than the layer" : "zlib data is corrupt or larger than the layer";
    if (produced != size) return "compressed data holds " + std::to_string(produced / 4) + " tiles, expected " + std::to_string(size / 4);
    return {};
}

std::string zstdExact(const std::vector<uint8_t>& in, std::size_t size, std::vector<uint8_t>& out) {
    out.assign(size + 1, 0);  // one spare byte shows a stream longer than the layer
    const std::size_t n = ZSTD_decompress(out.data(), out.size(), in.data(), in.size());
    if (ZSTD_isError(n)) return std::string("zstd data is corrupt: ") + ZSTD_getErrorName(n);
    if (n != size) return "compressed data holds " + std::to_string(n / 4) + " tiles, expected " + std::to_string(size / 4);
    out.resize(size);
    return {};
}

// Runs of one-digit cells "d,d,d,..." are the bulk of a map (mostly "0,"). smallCells looks at
// the next 2 * CELLS_AT_ONCE bytes and returns how many cells from the first are one digit and
// a comma; it stores CELLS_AT_ONCE values, of which only that many are meant (the caller has
// room for all and overwrites the rest).
#if defined(__SSE2__)
constexpr std::size_t CELLS_AT_ONCE = 8;
inline std::size_t smallCells(const char* p, uint32_t* dst) {
    const __m128i zero = _mm_setzero_si128();
    // Each 16-bit lane holds one cell: digit low, comma high. After the xor a good lane is 0..9.
    const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), _mm_set1_epi16(0x2C30));
    const __m128i over = _mm_subs_epu16(x, _mm_set1_epi16(9));
    const unsigned good = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi16(over, zero)));  // two bits a lane
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi16(x, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), _mm_unpackhi_epi16(x, zero));
    return std::size_t(std::countr_zero(~good | 0x10000u)) / 2;
}

// Ground and fill tiles make long runs of two-digit cells ("26,26,..."): five of them in the
// next 15 bytes are stored by pairCells, which returns false and stores nothing otherwise.
// It reads 16 bytes.
constexpr std::size_t PAIRS_AT_ONCE = 5;
constexpr bool PAIRS_FAST = true;
inline bool pairCells(const char* p, uint32_t* dst) {
    // '0' at digits and ',' at commas: after the xor a good digit is 0..9 and a good comma 0.
    const __m128i pattern = _mm_setr_epi8('0', '0', ',', '0', '0', ',', '0', '0', ',', '0', '0', ',', '0', '0', ',', 0);
    const __m128i limit = _mm_setr_epi8(9, 9, 0, 9, 9, 0, 9, 9, 0, 9, 9, 0, 9, 9, 0, char(255));
    const __m128i x = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), pattern);
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(_mm_subs_epu8(x, limit), _mm_setzero_si128())) != 0xFFFF) return false;
    alignas(16) uint8_t d[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(d), x);
    for (std::size_t i = 0; i < PAIRS_AT_ONCE; ++i) dst[i] = uint32_t(d[3 * i]) * 10 + d[3 * i + 1];
    return true;
}
#else
constexpr std::size_t CELLS_AT_ONCE = 4;
inline std::size_t smallCells(const char* p, uint32_t* dst) {
    if constexpr (std::endian::native != std::endian::little) return 0;
    constexpr uint64_t PATTERN = 0x2C302C302C302C30ull;  // "0,0,0,0," read little-endian
    constexpr uint64_t SEPARATORS = 0xFF00FF00FF00FF00ull;
    constexpr uint64_t DIGIT_HIGH = 0x0080008000800080ull;
    constexpr uint64_t ABOVE_NINE = 0x0076007600760076ull;  // pushes 10..127 into bit 7
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    const uint64_t x = w ^ PATTERN;  // commas become 0, digits their value
    // A digit byte above 9 has bit 7 set either in x (128..255) or in x + 118 (10..127). Carries
    // only run from a bad cell into later ones, so the first bad cell is found exactly.
    const uint64_t bad = (x & SEPARATORS) | ((x | (x + ABOVE_NINE)) & DIGIT_HIGH);
    dst[0] = uint32_t(x & 0xFF);
    dst[1] = uint32_t((x >> 16) & 0xFF);
    dst[2] = uint32_t((x >> 32) & 0xFF);
    dst[3] = uint32_t((x >> 48) & 0xFF);
    return bad == 0 ? CELLS_AT_ONCE : std::size_t(std::countr_zero(bad)) / 16;
}

constexpr std::size_t PAIRS_AT_ONCE = 5;
constexpr bool PAIRS_FAST = false;
inline bool pairCells(const char*, uint32_t*) { return false; }
#endif

std::string parseCsv(std::string_view text, std::size_t expected, TmxGids& out) {
    // One pass over raw characters into a buffer sized for the layer; runs of one-digit cells
    // go several at a time, anything else (longer numbers, row ends, spaces) one cell at a time.
    constexpr const char* NOT_A_NUMBER = "csv data has a character that is not a tile number";
    out.resize(expected);  // not zeroed: every cell up to `count` is written, then the rest cut
    uint32_t* dst = out.data();
    std::size_t count = 0;
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end) {
        // Whole blocks advance by a constant, so the next load never waits for this one's test;
        // the block that ends a run still gives up its leading one-digit cells, so a run costs
        // one mispredicted branch, not one per cell of its last block.
        while (std::size_t(end - p) >= 2 * CELLS_AT_ONCE && expected - count >= CELLS_AT_ONCE) {
            const std::size_t cells = smallCells(p, dst + count);
            if (cells == CELLS_AT_ONCE) {
                p += 2 * CELLS_AT_ONCE;
                count += CELLS_AT_ONCE;
                continue;
            }
            p += 2 * cells;
            count += cells;
            break;
        }
        if constexpr (PAIRS_FAST) {
            while (std::size_t(end - p) >= 16 && expected - count >= PAIRS_AT_ONCE && pairCells(p, dst + count)) {
                p += 3 * PAIRS_AT_ONCE;
                count += PAIRS_AT_ONCE;
            }
        }
        while (p < end && isSpace(*p)) ++p;
        if (p == end) break;
        unsigned digit = unsigned(*p) - unsigned('0');
        if (digit > 9) return NOT_A_NUMBER;
        uint64_t v = digit;
        for (++p; p < end && (digit = unsigned(*p) - unsigned('0')) <= 9; ++p) {
            v = v * 10 + digit;
            if (v > 0xFFFFFFFFull) return "csv data has a tile number above 32 bits";
        }
        if (count == expected) return "csv data has more tiles than the layer";
        dst[count++] = uint32_t(v);
        if (p < end && *p == ',') {
            ++p;
            continue;
        }
        while (p < end && isSpace(*p)) ++p;
        if (p < end) {
            if (*p != ',') return NOT_A_NUMBER;
            ++p;
        }
    }
    out.resize(count);
    if (count != expected)
        return "csv data holds " + std::to_string(count) + " tiles, expected " + std::to_string(expected);
    return {};
}

}  // namespace

bool decodeBase64(std::string_view text, std::vector<uint8_t>& out) {
    out.clear();
    out.reserve(text.size() / 4 * 3);
    uint32_t acc = 0;
    int bits = 0, pad = 0;
    for (char ch : text) {
        if (isSpace(ch)) continue;
        if (ch == '=') {
            ++pad;
            continue;
        }
        if (pad) return false;  // data after padding
        const int v = base64Value(static_cast<unsigned char>(ch));
        if (v < 0) return false;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(uint8_t((acc >> bits) & 0xFF));
        }
    }
    return pad <= 2;
}

std::string decodeLayerData(const pugi::xml_node& data, std::string_view text, std::size_t expected,
                            TmxGids& out) {
    const std::string encoding = data.attribute("encoding").as_string();
    const std::string compression = data.attribute("compression").as_string();
    if (data.child("chunk")) return "layer data in chunks (an infinite map) is not supported";

    if (encoding.empty()) {
        if (!compression.empty()) return "compression '" + compression + "' needs base64 encoding";
        out.clear();
        out.reserve(expected);
        for (pugi::xml_node tile : data.children("tile")) {
            if (out.size() == expected) return "layer data has more tiles than the layer";
            const unsigned long long gid = tile.attribute("gid").as_ullong(0);
            if (gid > 0xFFFFFFFFull) return "a tile gid is above 32 bits";
            out.push_back(uint32_t(gid));
        }
        if (out.size() != expected)
            return "layer data holds " + std::to_string(out.size()) + " tiles, expected " + std::to_string(expected);
        return {};
    }
    if (encoding == "csv") {
        if (!compression.empty()) return "compression '" + compression + "' needs base64 encoding";
        return parseCsv(text, expected, out);
    }
    if (encoding != "base64") return "unknown layer encoding '" + encoding + "'";

    std::vector<uint8_t> raw;
    if (!decodeBase64(text, raw)) return "base64 layer data is corrupt";
    const std::size_t bytes = expected * 4;
    std::vector<uint8_t> plain;
    std::string error;
    if (compression.empty()) {
        if (raw.size() != bytes)
            return "base64 data holds " + std::to_string(raw.size()) + " bytes, expected " + std::to_string(bytes);
        plain = std::move(raw);
    } else if (compression == "zlib" || compression == "gzip") {
        error = inflateExact(raw, bytes, compression == "gzip", plain);
    } else if (compression == "zstd") {
        error = zstdExact(raw, bytes, plain);
    } else {
        return "unknown layer compression '" + compression + "'";
    }
    if (!error.empty()) return error;
    out.resize(expected);
    for (std::size_t i = 0; i < expected; ++i) {
        const uint8_t* p = plain.data() + i * 4;
        out[i] = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;  // little-endian
    }
    return {};
}

}  // namespace engine::tmx
