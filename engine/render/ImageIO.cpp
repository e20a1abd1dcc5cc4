#include "engine/render/ImageIO.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>

namespace engine {

namespace {
// The byte order R, G, B, A in memory on every host.
constexpr Uint32 RGBA_BYTES = SDL_PIXELFORMAT_RGBA32;
}  // namespace

bool decodeImage(const void* data, std::size_t size, DecodedImage& out, std::string& error) {
    if (data == nullptr || size == 0) {
        error = "empty data";
        return false;
    }
    if (size > std::size_t(INT32_MAX)) {
        error = "data too large";
        return false;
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
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, RGBA_BYTES, 0);
    SDL_FreeSurface(loaded);
    if (rgba == nullptr) {
        error = SDL_GetError();
        return false;
    }
    out.width = rgba->w;
    out.height = rgba->h;
    out.rgba.resize(std::size_t(rgba->w) * std::size_t(rgba->h) * 4);
    SDL_LockSurface(rgba);
    const std::size_t rowBytes = std::size_t(rgba->w) * 4;
    for (int y = 0; y < rgba->h; ++y) {
        std::memcpy(out.rgba.data() + std::size_t(y) * rowBytes,
                    static_cast<const uint8_t*>(rgba->pixels) + std::size_t(y) * std::size_t(rgba->pitch),
                    rowBytes);
    }
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    return true;
}

bool writePng(const std::string& fullPath, const std::vector<uint8_t>& rgba, int width, int height,
              std::string& error) {
    if (width <= 0 || height <= 0 || rgba.size() != std::size_t(width) * std::size_t(height) * 4) {
        error = "pixel buffer does not match " + std::to_string(width) + "x" + std::to_string(height);
        return false;
    }
    // The surface only borrows the pixels; IMG_SavePNG reads them.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width,
                                                              height, 32, width * 4, RGBA_BYTES);
    if (surface == nullptr) {
        error = SDL_GetError();
        return false;
    }
    const int rc = IMG_SavePNG(surface, fullPath.c_str());
    SDL_FreeSurface(surface);
    if (rc != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace engine
