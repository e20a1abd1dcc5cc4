// The direct PNG decoder behind decodeImage: 8-bit RGBA and RGB pictures without interlacing (what
// sprite-sheet packers write) inflate with zlib straight into the caller's RGBA buffer, one row
// at a time, with no intermediate surface. That halves the memory a big sheet needs while it
// decodes and skips two picture-sized copies. Every other kind of PNG is left to SDL_image.
// Also the PNG encoder writePng uses: "up"-filtered rows at zlib's fastest level, for frames saved
// while the game runs (a frame written in a few milliseconds rather than tens).
#include <zlib.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "engine/render/ImageIO.h"

namespace engine {

namespace {

constexpr unsigned char SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t SIGNATURE_BYTES = sizeof SIGNATURE;
constexpr std::size_t CHUNK_OVERHEAD = 12;  // length, type, CRC
constexpr std::size_t IHDR_BYTES = 13;
constexpr uint8_t COLOUR_RGB = 2;
constexpr uint8_t COLOUR_RGBA = 6;
// Pictures past this many texels are left to SDL_image (and its own limits).
constexpr uint64_t MAX_TEXELS = uint64_t(1) << 28;

enum Filter : uint8_t { NONE = 0, SUB = 1, UP = 2, AVERAGE = 3, PAETH = 4 };

uint32_t be32(const uint8_t* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

uint8_t paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    if (pa <= pb && pa <= pc) return uint8_t(a);
    return uint8_t(pb <= pc ? b : c);
}

// Undoes one row's filter in place; `prev` is the row above, unfiltered (zeros for the first).
bool unfilter(uint8_t type, uint8_t* cur, const uint8_t* prev, std::size_t n, std::size_t bpp) {
    switch (type) {
        case NONE:
            return true;
        case SUB:
            for (std::size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + cur[i - bpp]);
            return true;
        case UP:
            for (std::size_t i = 0; i < n; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
            return true;
        case AVERAGE:
            for (std::size_t i = 0; i < bpp; ++i) cur[i] = uint8_t(cur[i] + (prev[i] >> 1));
            for (std::size_t i = bpp; i < n; ++i) cur[i] = uint8_t(cur[i] + ((cur[i - bpp] + prev[i]) >> 1));
            return true;
        case PAETH:
            for (std::size_t i = 0; i < bpp; ++i) cur[i] = uint8_t(cur[i] + prev[i]);
            for (std::size_t i = bpp; i < n; ++i)
                cur[i] = uint8_t(cur[i] + paeth(cur[i - bpp], prev[i], prev[i - bpp]));
            return true;
        default:
            return false;
    }
}

struct Span {
    const uint8_t* data;
    std::size_t size;
};

void putBe32(std::string& s, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) s.push_back(char((v >> shift) & 0xFF));
}

void putChunk(std::string& png, const char* type, const uint8_t* body, std::size_t size) {
    putBe32(png, uint32_t(size));
    const std::size_t typeAt = png.size();
    png.append(type, 4);
    png.append(reinterpret_cast<const char*>(body), size);
    const auto* typed = reinterpret_cast<const Bytef*>(png.data() + typeAt);
    putBe32(png, uint32_t(crc32(crc32(0, nullptr, 0), typed, uInt(size + 4))));
}

// Feeds the IDAT chunks to inflate in order and fills exactly `size` bytes at `dst`.
class IdatStream {
public:
    explicit IdatStream(const std::vector<Span>& spans) : spans_(spans) { std::memset(&z_, 0, sizeof z_); }
    ~IdatStream() {
        if (open_) inflateEnd(&z_);
    }
    bool open() { return open_ = inflateInit(&z_) == Z_OK; }
    bool read(uint8_t* dst, std::size_t size, std::string& error) {
        z_.next_out = dst;
        z_.avail_out = uInt(size);
        while (z_.avail_out > 0) {
            if (z_.avail_in == 0) {
                if (next_ == spans_.size()) {
                    error = "the image data ends early";
                    return false;
                }
                z_.next_in = const_cast<Bytef*>(spans_[next_].data);
                z_.avail_in = uInt(spans_[next_].size);
                ++next_;
                continue;
            }
            const int rc = inflate(&z_, Z_NO_FLUSH);
            if (rc == Z_STREAM_END && z_.avail_out > 0) {
                error = "the image data ends early";
                return false;
            }
            if (rc != Z_OK && rc != Z_STREAM_END && rc != Z_BUF_ERROR) {
                error = std::string("the image data does not inflate: ") + (z_.msg ? z_.msg : "zlib error");
                return false;
            }
        }
        return true;
    }

private:
    const std::vector<Span>& spans_;
    std::size_t next_ = 0;
    z_stream z_;
    bool open_ = false;
};

}  // namespace

PngDecodeResult decodePngRows(const void* data, std::size_t size, PngRowSink& sink, std::string& error) {
    const auto* p = static_cast<const uint8_t*>(data);
    if (p == nullptr || size < SIGNATURE_BYTES || std::memcmp(p, SIGNATURE, SIGNATURE_BYTES) != 0)
        return PngDecodeResult::Unsupported;
    uint32_t width = 0, height = 0;
    uint8_t colour = 0;
    std::vector<Span> idat;
    bool ended = false;
    for (std::size_t pos = SIGNATURE_BYTES; !ended;) {
        if (size - pos < CHUNK_OVERHEAD) {
            error = "the file ends inside a chunk";
            return PngDecodeResult::Failed;
        }
        const uint32_t length = be32(p + pos);
        if (length > size - pos - CHUNK_OVERHEAD) {
            error = "a chunk runs past the end of the file";
            return PngDecodeResult::Failed;
        }
        const uint8_t* type = p + pos + 4;
        const uint8_t* body = type + 4;
        if (uint32_t(crc32(crc32(0, nullptr, 0), type, uInt(length + 4))) != be32(body + length)) {
            error = "chunk '" + std::string(reinterpret_cast<const char*>(type), 4) + "' has a bad checksum";
            return PngDecodeResult::Failed;
        }
        const bool first = pos == SIGNATURE_BYTES;
        if (first != (std::memcmp(type, "IHDR", 4) == 0)) {
            error = "the header chunk is not first";
            return PngDecodeResult::Failed;
        }
        if (first) {
            if (length != IHDR_BYTES) {
                error = "the header chunk has the wrong length";
                return PngDecodeResult::Failed;
            }
            width = be32(body);
            height = be32(body + 4);
            colour = body[9];
            const bool plain = body[8] == 8 && (colour == COLOUR_RGB || colour == COLOUR_RGBA) &&
                               body[10] == 0 && body[11] == 0 && body[12] == 0;
            if (!plain || width == 0 || height == 0 || uint64_t(width) * height > MAX_TEXELS)
                return PngDecodeResult::Unsupported;
        } else if (std::memcmp(type, "IDAT", 4) == 0) {
            idat.push_back(Span{body, length});
        } else if (std::memcmp(type, "tRNS", 4) == 0) {
            return PngDecodeResult::Unsupported;  // a colour key: SDL_image turns it into alpha
        } else if (std::memcmp(type, "IEND", 4) == 0) {
            ended = true;
        } else if ((type[0] & 0x20) == 0 && std::memcmp(type, "PLTE", 4) != 0) {
            error = "unknown critical chunk '" + std::string(reinterpret_cast<const char*>(type), 4) + "'";
            return PngDecodeResult::Failed;
        }
        pos += CHUNK_OVERHEAD + length;
        if (!ended && pos == size) {
            error = "the file ends before its end chunk";
            return PngDecodeResult::Failed;
        }
    }

    const std::size_t bpp = colour == COLOUR_RGBA ? 4 : 3;
    const std::size_t rowBytes = std::size_t(width) * bpp;
    if (!sink.begin(int(width), int(height))) {
        error = "the picture is not " + std::to_string(width) + "x" + std::to_string(height) + " any more";
        return PngDecodeResult::Failed;
    }
    // RGBA rows decode in place where the sink wants them, the row above being the sink's
    // previous row; RGB rows decode into two scratch rows (this one and the one above) and widen.
    std::vector<uint8_t> scratch(colour == COLOUR_RGBA ? 0 : rowBytes * 2);
    const std::vector<uint8_t> zeros(rowBytes, 0);
    IdatStream stream(idat);
    if (!stream.open()) {
        error = "zlib cannot start";
        return PngDecodeResult::Failed;
    }
    const uint8_t* above = zeros.data();
    for (std::size_t y = 0; y < height; ++y) {
        uint8_t filter = 0;
        uint8_t* dst = sink.row(int(y));
        uint8_t* cur = colour == COLOUR_RGBA ? dst : scratch.data() + (y % 2) * rowBytes;
        if (!stream.read(&filter, 1, error) || !stream.read(cur, rowBytes, error))
            return PngDecodeResult::Failed;
        if (!unfilter(filter, cur, above, rowBytes, bpp)) {
            error = "row " + std::to_string(y) + " has an unknown filter " + std::to_string(filter);
            return PngDecodeResult::Failed;
        }
        if (colour == COLOUR_RGB) {
            for (std::size_t x = 0; x < width; ++x) {
                dst[x * 4] = cur[x * 3];
                dst[x * 4 + 1] = cur[x * 3 + 1];
                dst[x * 4 + 2] = cur[x * 3 + 2];
                dst[x * 4 + 3] = 255;
            }
        }
        above = cur;
        if (!sink.done(int(y))) {
            error = "the receiver stopped at row " + std::to_string(y);
            return PngDecodeResult::Failed;
        }
    }
    return PngDecodeResult::Decoded;
}

PngDecodeResult decodePngDirect(const void* data, std::size_t size, DecodedImage& out, std::string& error) {
    struct Whole : PngRowSink {
        DecodedImage& out;
        explicit Whole(DecodedImage& o) : out(o) {}
        bool begin(int w, int h) override {
            out.width = w;
            out.height = h;
            out.rgba.assign(std::size_t(w) * std::size_t(h) * 4, 0);
            return true;
        }
        uint8_t* row(int y) override { return out.rgba.data() + std::size_t(y) * std::size_t(out.width) * 4; }
        bool done(int) override { return true; }
    } sink(out);
    const PngDecodeResult result = decodePngRows(data, size, sink, error);
    if (result != PngDecodeResult::Decoded) out = DecodedImage();
    return result;
}

bool encodePng(const std::vector<uint8_t>& rgba, int width, int height, std::string& png,
               std::string& error) {
    const std::size_t rowBytes = std::size_t(width) * 4;
    z_stream z;
    std::memset(&z, 0, sizeof z);
    if (deflateInit(&z, Z_BEST_SPEED) != Z_OK) {
        error = "zlib cannot start";
        return false;
    }
    std::vector<uint8_t> row(rowBytes + 1);
    std::vector<uint8_t> packed(deflateBound(&z, uLong((rowBytes + 1) * std::size_t(height))));
    z.next_out = packed.data();
    z.avail_out = uInt(packed.size());
    bool ok = true;
    for (int y = 0; y < height && ok; ++y) {
        const uint8_t* cur = rgba.data() + std::size_t(y) * rowBytes;
        row[0] = UP;
        if (y == 0) {
            std::memcpy(row.data() + 1, cur, rowBytes);
        } else {
            const uint8_t* above = cur - rowBytes;
            for (std::size_t i = 0; i < rowBytes; ++i) row[i + 1] = uint8_t(cur[i] - above[i]);
        }
        z.next_in = row.data();
        z.avail_in = uInt(row.size());
        ok = deflate(&z, y + 1 == height ? Z_FINISH : Z_NO_FLUSH) != Z_STREAM_ERROR && z.avail_in == 0;
    }
    const std::size_t packedSize = packed.size() - z.avail_out;
    deflateEnd(&z);
    if (!ok) {
        error = "zlib cannot compress the picture";
        return false;
    }
    png.assign(reinterpret_cast<const char*>(SIGNATURE), SIGNATURE_BYTES);
    uint8_t ihdr[IHDR_BYTES] = {};
    for (int k = 0; k < 4; ++k) {
        ihdr[k] = uint8_t(uint32_t(width) >> (24 - 8 * k));
        ihdr[4 + k] = uint8_t(uint32_t(height) >> (24 - 8 * k));
    }
    ihdr[8] = 8;  // bits a channel
    ihdr[9] = COLOUR_RGBA;
    putChunk(png, "IHDR", ihdr, sizeof ihdr);
    putChunk(png, "IDAT", packed.data(), packedSize);
    putChunk(png, "IEND", nullptr, 0);
    return true;
}

bool writePng(const std::string& fullPath, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) {
        error = "pixel buffer does not match " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    std::string png;
    if (!encodePng(rgba, width, height, png, error)) return false;
    std::FILE* file = std::fopen(fullPath.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot open " + fullPath + ": " + std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
    const int writeErrno = errno;
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write " + fullPath + ": " + std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

}  // namespace engine
