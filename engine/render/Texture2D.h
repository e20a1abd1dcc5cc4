// A picture in memory (RGBA8888 pixels). Renderers upload it lazily and cache the upload by the
// texture's identity, so a texture can be loaded and measured without any renderer.
// Point size = pixel size / the director's content scale factor.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Texture2D : public Ref {
public:
    // Decodes a PNG (or any format SDL_image reads) from a full path; null + one log line on failure.
    static Texture2D* createWithFile(const std::string& fullPath);
    static Texture2D* createWithEncodedData(const void* data, std::size_t size,
                                            const std::string& nameForLog);
    // Takes RGBA8888 pixels, rows top to bottom.
    static Texture2D* createWithPixels(std::vector<uint8_t> rgba, int widthPx, int heightPx);

    int getPixelsWide() const { return width_; }
    int getPixelsHigh() const { return height_; }
    Size getContentSizeInPixels() const { return Size(float(width_), float(height_)); }
    Size getContentSize() const;  // points
    const std::vector<uint8_t>& getPixels() const { return pixels_; }
    // Incremented whenever the pixels change, so renderers re-upload.
    uint64_t getGeneration() const { return generation_; }
    void replacePixels(std::vector<uint8_t> rgba, int widthPx, int heightPx);
    // The picture mirrored across its main diagonal (texel (x, y) = this texture's (y, x)),
    // made on first use and kept in step with this texture's pixels. Quads whose texture axes
    // are swapped against the screen's (frames stored turned) draw from it, because SDL's
    // software renderer cannot draw such a quad exactly. Draw-thread only.
    Texture2D* getTransposed() const;
    // Renderer-private cache slot.
    void* rendererHandle = nullptr;
    void (*rendererHandleFree)(void*) = nullptr;

protected:
    Texture2D() = default;
    ~Texture2D() override;
    friend class TextureCache;
    // Not autoreleased: the caller owns the one reference (safe on a loading thread).
    static Texture2D* decodeOwned(const void* data, std::size_t size, std::string& error);
    template <class T, class I>
    friend T* makeRef(I&&);
    std::vector<uint8_t> pixels_;
    int width_ = 0;
    int height_ = 0;
    uint64_t generation_ = 1;
    mutable RefPtr<Texture2D> transposed_;
    mutable uint64_t transposedFrom_ = 0;  // generation the transposed copy was made from
};

// Textures by key (the full path, or any name given to addImage with data).
class TextureCache {
public:
    static TextureCache& instance();
    // Loads through FileUtils' search paths; null when missing or undecodable (logged once).
    // The key is the full path; a name already cached (as given or resolved) is not reloaded.
    Texture2D* addImage(const std::string& name);
    // The same without logging: on failure `error` says why (for callers that log one line of
    // their own naming their file).
    Texture2D* addImage(const std::string& name, std::string& error);
    void addTexture(const std::string& key, Texture2D* texture);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    std::size_t size() const;

private:
    // Guards textures_: sprite sheets may be loaded on a loading thread.
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, RefPtr<Texture2D>>> textures_;
};

}  // namespace engine
