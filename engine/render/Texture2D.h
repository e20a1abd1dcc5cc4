// A picture in memory (RGBA8888 pixels). Renderers upload it lazily and cache the upload by the
// texture's identity, so a texture can be loaded and measured without any renderer.
// Point size = pixel size / the director's content scale factor.
#pragma once

#include <cstdint>
#include <functional>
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
    // The RGBA pixels (width * height * 4 bytes). A texture made from an encoded picture keeps
    // the encoded bytes and decodes them here on first need (and again after releasePixels);
    // a picture that turns out undecodable logs one line naming it and is transparent from then
    // on, so it draws nothing. Safe from any thread; the reference stays valid until releasePixels or
    // replacePixels, which only the drawing thread calls.
    const std::vector<uint8_t>& getPixels() const;
    // Whether the pixels are decoded and in memory now (no decoding).
    bool hasPixelsInMemory() const;
    // The pixels in bands of whole rows, for an upload: band(y0, rows, rgba) gets rows y0 to
    // y0 + rows - 1 (width * 4 bytes each). A picture that is not in memory decodes band by band
    // without being kept (its opacity mask is made on the way), so uploading a released picture
    // costs one band of memory, not a second picture. False when `band` refuses one. Runs under
    // the texture's lock: `band` must not call this texture.
    bool streamPixels(const std::function<bool(int y0, int rows, const uint8_t* rgba)>& band) const;
    // Drops the CPU pixels of a texture that can decode them again from its kept encoded bytes
    // (others keep theirs): for a renderer that holds its own copy after an upload. An opacity
    // mask (1 bit a texel) stays, so isOpaqueRect needs no pixels. The generation does not change:
    // the picture is the same. Drawing thread only.
    void releasePixels();
    // Whether every texel of [x0, x1) x [y0, y1) has alpha 255; false when the rectangle is empty,
    // leaves the texture or the picture has no pixels. Safe from any thread.
    bool isOpaqueRect(int x0, int y0, int x1, int y1) const;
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
    // The same, but only the picture's size is read now (a PNG's header; other formats and huge
    // pictures decode at once); the pixels decode on first getPixels. Null with `error` set when the size
    // cannot be read or the data cannot be decoded.
    static Texture2D* deferOwned(std::string encoded, const std::string& nameForLog, std::string& error);
    template <class T, class I>
    friend T* makeRef(I&&);
    void decodeLocked() const;      // pixelsMutex_ held
    void dropPixelsLocked() const;  // pixelsMutex_ held
    bool rectInsideLocked(int x0, int y0, int x1, int y1) const;
    // Guards pixels_, opaqueMask_ and decodeFailed_: the pixels may be decoded on a loading
    // thread while the drawing thread uploads or releases them.
    mutable std::mutex pixelsMutex_;
    mutable std::vector<uint8_t> pixels_;
    // The encoded picture the pixels decode from (shared, never changed); null for pixels given
    // directly or replaced, which are the only copy.
    std::shared_ptr<const std::string> encoded_;
    std::string nameForLog_;
    mutable bool decodeFailed_ = false;
    // Bit (y * width_ + x) set when texel (x, y) is opaque; made when the pixels are released.
    mutable std::vector<uint64_t> opaqueMask_;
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
    // As addImage, but only the picture's size is read now: the pixels decode on first use, so a
    // picture that turns out undecodable is logged then (one line naming the file) and draws
    // nothing. A name already cached is returned as it is.
    Texture2D* addImageDeferred(const std::string& name, std::string& error);
    void addTexture(const std::string& key, Texture2D* texture);
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    void removeAllTextures();
    std::size_t size() const;

private:
    Texture2D* add(const std::string& name, bool deferred, std::string& error);
    // Guards textures_: sprite sheets may be loaded on a loading thread.
    mutable std::mutex mutex_;
    std::vector<std::pair<std::string, RefPtr<Texture2D>>> textures_;
};

}  // namespace engine
