#include "engine/render/ImageIO.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

namespace {
// The byte order R, G, B, A in memory on every host.
constexpr Uint32 RGBA_BYTES = SDL_PIXELFORMAT_RGBA32;

// A PNG starts with these 8 bytes, then the IHDR chunk: length 13 (big-endian), "IHDR", width,
// height (big-endian, 1 to 2^31 - 1), ...
constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
constexpr std::size_t PNG_IHDR_LENGTH = 13;
constexpr std::size_t PNG_SIZE_END = 24;  // signature + chunk length + type + width + height

uint32_t bigEndian32(const unsigned char* p) {
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Copies a surface's rows into a tight RGBA buffer.
void copyRows(SDL_Surface* surface, DecodedImage& out) {
    out.width = surface->w;
    out.height = surface->h;
    out.rgba.resize(std::size_t(surface->w) * std::size_t(surface->h) * 4);
    SDL_LockSurface(surface);
    const std::size_t rowBytes = std::size_t(surface->w) * 4;
    const auto* src = static_cast<const uint8_t*>(surface->pixels);
    if (std::size_t(surface->pitch) == rowBytes) {
        std::memcpy(out.rgba.data(), src, out.rgba.size());
    } else {
        for (int y = 0; y < surface->h; ++y)
            std::memcpy(out.rgba.data() + std::size_t(y) * rowBytes,
                        src + std::size_t(y) * std::size_t(surface->pitch), rowBytes);
    }
    SDL_UnlockSurface(surface);
}
}  // namespace

bool readPngSize(const void* data, std::size_t size, int& width, int& height) {
    if (data == nullptr || size < PNG_SIZE_END) return false;
    const auto* p = static_cast<const unsigned char*>(data);
    if (std::memcmp(p, PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0) return false;
    if (bigEndian32(p + 8) != PNG_IHDR_LENGTH || std::memcmp(p + 12, "IHDR", 4) != 0) return false;
    const uint32_t w = bigEndian32(p + 16);
    const uint32_t h = bigEndian32(p + 20);
    if (w == 0 || h == 0 || w > uint32_t(INT32_MAX) || h > uint32_t(INT32_MAX)) return false;
    width = int(w);
    height = int(h);
    return true;
}

bool decodeImage(const void* data, std::size_t size, DecodedImage& out, std::string& error) {
    if (data == nullptr || size == 0) {
        error = "empty data";
        return false;
    }
    if (size > std::size_t(INT32_MAX)) {
        error = "data too large";
        return false;
    }
    switch (decodePngDirect(data, size, out, error)) {
        case PngDecodeResult::Decoded:
            return true;
        case PngDecodeResult::Failed:
            return false;
        case PngDecodeResult::Unsupported:
            break;
    }
    SDL_RWops* rw = SDL_RWFromConstMem(data, int(size));
    if (rw == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_Surface* loaded = IMG_Load_RW(rw, 1);
    if (loaded == nullptr) {
        error = IMG_GetError();
        return false;
    }
    // Most PNGs load as RGBA already: copy those straight out rather than through a converted
    // surface (one picture-sized buffer fewer at the peak).
    if (loaded->format->format == RGBA_BYTES && !SDL_HasColorKey(loaded)) {
        copyRows(loaded, out);
        SDL_FreeSurface(loaded);
        return true;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, RGBA_BYTES, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        error = SDL_GetError();
        return false;
    }
    copyRows(rgba, out);
    SDL_FreeSurface(rgba);
    return true;
}

}  // namespace engine
