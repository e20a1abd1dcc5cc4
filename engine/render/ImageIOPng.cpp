// The direct PNG path behind decodeImage and the PNG writer, both through libpng.
// Decoding: libpng's sequential reader over the encoded bytes in memory, with transforms that
// turn every non-interlaced PNG (palette, grey, 16-bit, colour key) into 8-bit RGBA, one row at
// a time straight into the caller's row memory, so a big sheet never has to be whole in memory
// on its way to a texture. Interlaced pictures (whose rows are only final after the last pass)
// are left to SDL_image.
// Writing: "up"-filtered rows at zlib's fastest level, for frames saved while the game runs (a
// frame written in a few milliseconds rather than tens).
//
// libpng reports errors by longjmp to the setjmp in the function that called it. The functions
// holding a setjmp here keep only plain pointers and PODs in their frame, so the jump skips no
// destructor; error text goes into a fixed buffer and becomes a std::string in their caller.
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/render/ImageIO.h"

namespace engine {

namespace {

// Pictures past this many texels are not decoded here (decodeImage leaves them to SDL_image and
// its own limits): the header is checked before anything picture-sized is allocated, as a few
// bytes of compressed data may claim a picture of gigabytes.
constexpr uint64_t MAX_TEXELS = uint64_t(1) << 28;
constexpr std::size_t ERROR_TEXT_BYTES = 160;
constexpr int RGBA_BYTES = 4;
constexpr uint8_t OPAQUE = 0xFF;
// The compressed bytes libpng gathers before it writes an IDAT chunk: a whole frame (about
// 35 KB at 640x960) in one or two chunks rather than libpng's default of 8 KiB a chunk.
constexpr std::size_t WRITE_BUFFER_BYTES = 64 * 1024;
// zlib's fastest level with "up" filtering: a 640x960 game frame takes about 6 ms and 35 KB (no
// filter: 5 ms and 45-50 KB; libpng's adaptive choice: 18 ms and 31-34 KB).
constexpr int WRITE_COMPRESSION_LEVEL = 1;

struct ErrorText {
    char text[ERROR_TEXT_BYTES];
};

void recordError(png_structp png, png_const_charp message) {
    auto* error = static_cast<ErrorText*>(png_get_error_ptr(png));
    std::snprintf(error->text, sizeof error->text, "%s", message != nullptr ? message : "libpng error");
    png_longjmp(png, 1);
}

void ignoreWarning(png_structp, png_const_charp) {}

// The encoded bytes libpng reads from, how far it has read, and what running out of bytes means
// at the part of the file being read.
struct MemoryInput {
    const uint8_t* data;
    std::size_t size;
    std::size_t at;
    const char* endedEarly;
};

void readFromMemory(png_structp png, png_bytep out, png_size_t length) {
    auto* in = static_cast<MemoryInput*>(png_get_io_ptr(png));
    if (length > in->size - in->at) png_error(png, in->endedEarly);
    std::memcpy(out, in->data + in->at, length);
    in->at += length;
}

// libpng's own file writer only says "Write Error"; this one says why (a full disc, say).
void writeToFile(png_structp png, png_bytep data, png_size_t length) {
    auto* file = static_cast<std::FILE*>(png_get_io_ptr(png));
    if (std::fwrite(data, 1, length, file) != length) png_error(png, std::strerror(errno));
}

enum class ReadOutcome { Decoded, Unsupported, Failed, Refused, Stopped };

// What readRows leaves for its caller to turn into a result and an error text.
struct ReadJob {
    MemoryInput input;
    ErrorText error;
    uint32_t width;
    uint32_t height;
    int stoppedAt;  // the row the sink stopped after
};

// Sets the transforms that bring any non-interlaced PNG to 8-bit RGBA rows.
void requestRgba8(png_structp png, png_infop info) {
    const png_byte colour = png_get_color_type(png, info);
    const png_byte depth = png_get_bit_depth(png, info);
    const bool key = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    if (colour == PNG_COLOR_TYPE_PALETTE) png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8) png_set_expand_gray_1_2_4_to_8(png);
    if (key) png_set_tRNS_to_alpha(png);
    if (depth == 16) png_set_strip_16(png);
    if ((colour & PNG_COLOR_MASK_COLOR) == 0) png_set_gray_to_rgb(png);
    if ((colour & PNG_COLOR_MASK_ALPHA) == 0 && !key) png_set_filler(png, OPAQUE, PNG_FILLER_AFTER);
}

// The only frame that holds libpng's setjmp on the reading side: plain pointers only.
ReadOutcome readRows(ReadJob& job, PngRowSink& sink) {
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &job.error, recordError, ignoreWarning);
    if (png == nullptr) {
        std::snprintf(job.error.text, sizeof job.error.text, "libpng cannot start");
        return ReadOutcome::Failed;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_read_struct(&png, nullptr, nullptr);
        std::snprintf(job.error.text, sizeof job.error.text, "libpng cannot start");
        return ReadOutcome::Failed;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return ReadOutcome::Failed;
    }
    png_set_read_fn(png, &job.input, readFromMemory);
    // Broken colour profiles and the like only warn: the pixels themselves are still checked.
    png_set_benign_errors(png, 1);
    png_read_info(png, info);
    job.width = png_get_image_width(png, info);
    job.height = png_get_image_height(png, info);
    if (png_get_interlace_type(png, info) != PNG_INTERLACE_NONE ||
        uint64_t(job.width) * job.height > MAX_TEXELS) {
        png_destroy_read_struct(&png, &info, nullptr);
        return ReadOutcome::Unsupported;
    }
    requestRgba8(png, info);
    png_read_update_info(png, info);
    if (png_get_rowbytes(png, info) != std::size_t(job.width) * RGBA_BYTES) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::snprintf(job.error.text, sizeof job.error.text, "the rows do not come out as RGBA");
        return ReadOutcome::Failed;
    }
    if (!sink.begin(int(job.width), int(job.height))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return ReadOutcome::Refused;
    }
    job.input.endedEarly = "the image data ends early";
    for (uint32_t y = 0; y < job.height; ++y) {
        png_read_row(png, sink.row(int(y)), nullptr);
        if (!sink.done(int(y))) {
            png_destroy_read_struct(&png, &info, nullptr);
            job.stoppedAt = int(y);
            return ReadOutcome::Stopped;
        }
    }
    // The rest of the file: the image data's checksums and the end chunk.
    job.input.endedEarly = "the file ends before its end chunk";
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    return ReadOutcome::Decoded;
}

// The only frame that holds libpng's setjmp on the writing side: plain pointers only.
bool writeRows(std::FILE* file, const uint8_t* rgba, int width, int height, ErrorText& error) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &error, recordError, ignoreWarning);
    if (png == nullptr) {
        std::snprintf(error.text, sizeof error.text, "libpng cannot start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(error.text, sizeof error.text, "libpng cannot start");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, file, writeToFile, nullptr);  // flushes through libpng's fflush
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_compression_level(png, WRITE_COMPRESSION_LEVEL);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_UP);
    png_set_compression_buffer_size(png, WRITE_BUFFER_BYTES);
    png_write_info(png, info);
    const std::size_t rowBytes = std::size_t(width) * RGBA_BYTES;
    for (int y = 0; y < height; ++y) png_write_row(png, rgba + std::size_t(y) * rowBytes);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

PngDecodeResult decodePngRows(const void* data, std::size_t size, PngRowSink& sink, std::string& error) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    constexpr std::size_t SIGNATURE_BYTES = 8;
    if (bytes == nullptr || size < SIGNATURE_BYTES || png_sig_cmp(bytes, 0, SIGNATURE_BYTES) != 0)
        return PngDecodeResult::Unsupported;
    ReadJob job{};
    job.input = MemoryInput{bytes, size, 0, "the file ends inside its header"};
    switch (readRows(job, sink)) {
        case ReadOutcome::Decoded:
            return PngDecodeResult::Decoded;
        case ReadOutcome::Unsupported:
            return PngDecodeResult::Unsupported;
        case ReadOutcome::Failed:
            error = job.error.text;
            return PngDecodeResult::Failed;
        case ReadOutcome::Refused:
            error = "the picture is not " + std::to_string(job.width) + "x" + std::to_string(job.height) +
                    " any more";
            return PngDecodeResult::Failed;
        case ReadOutcome::Stopped:
            error = "the receiver stopped at row " + std::to_string(job.stoppedAt);
            return PngDecodeResult::Failed;
    }
    return PngDecodeResult::Failed;
}

PngDecodeResult decodePngDirect(const void* data, std::size_t size, DecodedImage& out, std::string& error) {
    struct Whole : PngRowSink {
        DecodedImage& out;
        explicit Whole(DecodedImage& o) : out(o) {}
        bool begin(int w, int h) override {
            out.width = w;
            out.height = h;
            out.rgba.assign(std::size_t(w) * std::size_t(h) * RGBA_BYTES, 0);
            return true;
        }
        uint8_t* row(int y) override {
            return out.rgba.data() + std::size_t(y) * std::size_t(out.width) * RGBA_BYTES;
        }
        bool done(int) override { return true; }
    } sink(out);
    const PngDecodeResult result = decodePngRows(data, size, sink, error);
    if (result != PngDecodeResult::Decoded) out = DecodedImage();
    return result;
}

bool writePng(const std::string& fullPath, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * RGBA_BYTES) {
        error = "pixel buffer does not match " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    std::FILE* file = std::fopen(fullPath.c_str(), "wb");
    if (file == nullptr) {
        error = "cannot open " + fullPath + ": " + std::strerror(errno);
        return false;
    }
    ErrorText pngError{};
    const bool written = writeRows(file, rgba.data(), width, height, pngError);
    const bool closed = std::fclose(file) == 0;
    const int closeErrno = errno;
    if (written && closed) return true;
    // No half-written picture under the final name (but a device such as /dev/full stays).
    std::error_code ignored;
    if (std::filesystem::is_regular_file(fullPath, ignored)) std::remove(fullPath.c_str());
    error = "cannot write " + fullPath + ": " + (written ? std::strerror(closeErrno) : pngError.text);
    return false;
}

}  // namespace engine
