// Picture encoding and decoding for the render module, without any renderer: decode any format
// SDL_image reads into RGBA8888 (bytes R, G, B, A; rows top to bottom) and write RGBA8888 pixels
// as a PNG that keeps the alpha channel. Neither function logs: callers name the file in their
// own one log line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct DecodedImage {
    std::vector<uint8_t> rgba;  // width * height * 4 bytes
    int width = 0;
    int height = 0;
};

// False with `error` set when the data is not a picture SDL_image can read.
bool decodeImage(const void* data, std::size_t size, DecodedImage& out, std::string& error);

// The direct PNG path decodeImage tries first: any PNG without interlacing (palette, grey, 16-bit
// and colour-keyed ones included) comes out as RGBA8888. Unsupported for data that is not a PNG,
// an interlaced PNG or one of more than 2^28 texels (decodeImage then asks SDL_image), Failed
// with `error` set for a PNG that is broken.
enum class PngDecodeResult { Decoded, Unsupported, Failed };
PngDecodeResult decodePngDirect(const void* data, std::size_t size, DecodedImage& out, std::string& error);

// Where decodePngRows puts a picture, row by row (RGBA, top to bottom): begin once with the size
// (false stops), then row(y) for the memory row y goes to (the previous row's memory must stay
// as it was until row y is done), done(y) after it is filled (false stops).
class PngRowSink {
public:
    virtual ~PngRowSink() = default;
    virtual bool begin(int width, int height) = 0;
    virtual uint8_t* row(int y) = 0;
    virtual bool done(int y) = 0;
};
// decodePngDirect's decoder without the whole picture in memory: rows reach `sink` as they
// decode (Unsupported and Failed as for decodePngDirect; Failed when the sink stops).
PngDecodeResult decodePngRows(const void* data, std::size_t size, PngRowSink& sink, std::string& error);

// The width and height a PNG's header gives, without decoding anything: false unless `data`
// starts with a PNG signature and a well-formed IHDR chunk. Whether the rest decodes is only
// known once it is decoded.
bool readPngSize(const void* data, std::size_t size, int& width, int& height);

// Writes `rgba` (width * height * 4 bytes, rows top to bottom) to `fullPath` as PNG (8-bit RGBA,
// quick to write rather than small).
bool writePng(const std::string& fullPath, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error);

}  // namespace engine
