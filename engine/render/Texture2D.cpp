/*
 * Holds RGBA pictures and a cache of them by path, and lets the bulky pixels come and go. A
 * texture's size is set when it is made, while its pixels may be decoded later from the encoded
 * bytes it keeps, streamed in bands, or dropped again and replaced by one opacity bit per texel.
 * pixelsMutex_ guards that state, and the methods ending in Locked expect it to be held.
 * replacePixels() raises generation_, by which the transposed copy is recognised as stale.
 * TextureCache reads and decodes files outside its own mutex and takes it only to search or change
 * its list.
 */
#include "engine/render/Texture2D.h"

#include <algorithm>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
// Pictures up to this size (texels) decode on first use; larger ones decode at once, so a header
// that lies about a huge size costs nothing before it is found out.
constexpr std::size_t MAX_DEFERRED_TEXELS = std::size_t(4096) * 4096;
// Rows a streamed upload hands over at once (a 2048-texel-wide sheet: 256 KB).
constexpr int STREAM_BAND_ROWS = 32;
}  // namespace

Texture2D::~Texture2D() {
    if (rendererHandle != nullptr && rendererHandleFree != nullptr) rendererHandleFree(rendererHandle);
}

// The caller owns the one reference of the result and must release or autorelease it. The encoded
// bytes are not kept here; a caller that wants the pixels to be droppable sets encoded_ itself, as
// TextureCache::add() does.
Texture2D* Texture2D::decodeOwned(const void* data, std::size_t size, std::string& error) {
    DecodedImage image;
    if (!decodeImage(data, size, image, error)) return nullptr;
    auto* texture = new Texture2D();
    texture->pixels_ = std::move(image.rgba);
    texture->width_ = image.width;
    texture->height_ = image.height;
    return texture;
}

Texture2D* Texture2D::deferOwned(std::string encoded, const std::string& nameForLog, std::string& error) {
    int width = 0;
    int height = 0;
    Texture2D* texture = nullptr;
    // Only the header is read on this path. The product is taken in size_t, so two large int sides
    // do not overflow int. A 4096x4096 picture is just within the limit and would take 64 MiB once
    // decoded.
    if (readPngSize(encoded.data(), encoded.size(), width, height) &&
        std::size_t(width) * std::size_t(height) <= MAX_DEFERRED_TEXELS) {
        texture = new Texture2D();
        texture->width_ = width;
        texture->height_ = height;
    } else {
        // Not a PNG header we can read: decode now, so the size is known.
        texture = decodeOwned(encoded.data(), encoded.size(), error);
        if (texture == nullptr) return nullptr;
    }
    // The bytes are moved only now, because decodeOwned() above still reads them. They stay even
    // after an immediate decode, so the pixels can be dropped and decoded again.
    texture->encoded_ = std::make_shared<const std::string>(std::move(encoded));
    texture->nameForLog_ = nameForLog;
    return texture;
}

// Decodes at once and does not keep the encoded bytes, so releasePixels() leaves such a texture's
// pixels in memory.
Texture2D* Texture2D::createWithEncodedData(const void* data, std::size_t size,
                                            const std::string& nameForLog) {
    std::string error;
    Texture2D* texture = decodeOwned(data, size, error);
    if (texture == nullptr) {
        ENGINE_ERROR("texture %s: cannot decode: %s", nameForLog.c_str(), error.c_str());
        return nullptr;
    }
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithFile(const std::string& fullPath) {
    const std::optional<std::string> bytes = FileUtils::instance().getStringFromFile(fullPath);
    if (!bytes) {
        ENGINE_ERROR("texture %s: cannot read the file", fullPath.c_str());
        return nullptr;
    }
    return createWithEncodedData(bytes->data(), bytes->size(), fullPath);
}

Texture2D* Texture2D::createWithPixels(std::vector<uint8_t> rgba, int widthPx, int heightPx) {
    // Four bytes per texel: a 2x3 picture must bring exactly 24 bytes. The sides are checked
    // first, so no negative value reaches the size_t product.
    if (widthPx <= 0 || heightPx <= 0 || rgba.size() != std::size_t(widthPx) * std::size_t(heightPx) * 4) {
        ENGINE_ERROR("texture from pixels: %zu bytes do not make %dx%d RGBA pixels", rgba.size(), widthPx,
                     heightPx);
        return nullptr;
    }
    return makeRef<Texture2D>([&](Texture2D* t) {
        t->pixels_ = std::move(rgba);
        t->width_ = widthPx;
        t->height_ = heightPx;
        return true;
    });
}

Size Texture2D::getContentSize() const {
    // Pixels to points: at a scale factor of 2, a picture 256 pixels wide is 128 points wide.
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Size(float(width_) / scale, float(height_) / scale);
}

// Fills pixels_ from the encoded bytes if they are absent; the caller holds pixelsMutex_. It does
// nothing when pixels are present or there is nothing to decode from.
void Texture2D::decodeLocked() const {
    // A failed picture keeps its transparent stand-in, so only a first failure gets here.
    if (!pixels_.empty() || !encoded_) return;
    DecodedImage image;
    std::string error;
    if (decodeImage(encoded_->data(), encoded_->size(), image, error)) {
        // The size has been handed out already and frames may have been checked against it, so a
        // picture of another size counts as a failure rather than changing width_ and height_.
        if (image.width == width_ && image.height == height_) {
            pixels_ = std::move(image.rgba);
            return;
        }
        error = "the picture is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                ", its header said " + std::to_string(width_) + "x" + std::to_string(height_);
    }
    ENGINE_ERROR("texture %s: cannot decode: %s (it draws nothing)", nameForLog_.c_str(), error.c_str());
    decodeFailed_ = true;
    // Transparent texels of the size already given out, so every reader sees a whole picture
    // that shows nothing (deferOwned bounds this size).
    pixels_.assign(std::size_t(width_) * std::size_t(height_) * 4, 0);
}

// The lock ends with the call, but the reference does not: a later releasePixels() or
// replacePixels() changes the vector it refers to.
const std::vector<uint8_t>& Texture2D::getPixels() const {
    std::lock_guard lock(pixelsMutex_);
    decodeLocked();
    return pixels_;
}

bool Texture2D::hasPixelsInMemory() const {
    std::lock_guard lock(pixelsMutex_);
    return !pixels_.empty();
}

void Texture2D::dropPixelsLocked() const {
    // Pixels without encoded bytes are the only copy and must stay. A failed picture keeps its
    // transparent texels too, since dropping them would make the next use decode and log the
    // failure again.
    if (!encoded_ || pixels_.empty() || decodeFailed_) return;
    const std::size_t texels = std::size_t(width_) * std::size_t(height_);
    // One bit per texel, set where alpha is 255, lets isOpaqueRect() answer later without
    // decoding. Rounding up gives 100 texels two words. A mask left by an earlier drop or by
    // streaming is reused, as it describes the same picture.
    if (opaqueMask_.empty()) {
        opaqueMask_.assign((texels + 63) / 64, 0);
        for (std::size_t i = 0; i < texels; ++i)
            if (pixels_[i * 4 + 3] == 255) opaqueMask_[i / 64] |= uint64_t(1) << (i % 64);
    }
    std::vector<uint8_t>().swap(pixels_);  // gives the memory back, not just the size
}

// Hands the picture to `band` from the top down, without filling pixels_ when the row decoder
// manages it. `band` runs with pixelsMutex_ held. If row decoding breaks off midway, the fallback
// starts again at row 0 with the full height, so `band` must accept rows it has already received.
bool Texture2D::streamPixels(const std::function<bool(int y0, int rows, const uint8_t* rgba)>& band) const {
    std::lock_guard lock(pixelsMutex_);
    if (pixels_.empty() && encoded_) {
        // Rows land in a ring of bands; a full band (or the last rows) goes to `band`.
        struct Bands : PngRowSink {
            const Texture2D& t;
            const std::function<bool(int, int, const uint8_t*)>& band;
            std::vector<uint8_t> rows;
            std::vector<uint64_t> mask;
            std::size_t rowBytes = 0;
            int start = 0;
            bool refused = false;
            Bands(const Texture2D& texture, const std::function<bool(int, int, const uint8_t*)>& b)
                : t(texture), band(b) {}
            bool begin(int w, int h) override {
                // A size other than the one given out stops the row decoder, and decodeLocked()
                // then reports the mismatch.
                if (w != t.width_ || h != t.height_) return false;
                rowBytes = std::size_t(w) * 4;
                // Two bands, so the row above a band's first row is still there while it decodes.
                rows.resize(rowBytes * std::size_t(STREAM_BAND_ROWS) * 2);
                // An empty mask tells done() to skip the alpha test, because the texture already
                // has its bits.
                if (t.opaqueMask_.empty()) mask.assign((std::size_t(w) * std::size_t(h) + 63) / 64, 0);
                return true;
            }
            uint8_t* row(int y) override {
                // Row y lives in slot y % 64, so bands begin at slot 0 or 32 and their rows lie
                // one after another: rows 64 to 95 reuse slots 0 to 31.
                return rows.data() + std::size_t(y % (STREAM_BAND_ROWS * 2)) * rowBytes;
            }
            bool done(int y) override {
                if (!mask.empty()) {
                    const uint8_t* r = row(y);
                    // Bits are numbered across the whole picture, without padding at row ends: at
                    // width 100, texel 30 of row 1 is bit 130, which is bit 2 of word 2.
                    const std::size_t first = std::size_t(y) * std::size_t(t.width_);
                    for (std::size_t x = 0; x < std::size_t(t.width_); ++x)
                        if (r[x * 4 + 3] == 255) mask[(first + x) / 64] |= uint64_t(1) << ((first + x) % 64);
                }
                // The last band may be short: a height of 70 gives bands of 32, 32 and 6 rows.
                const bool bandFull = (y + 1) % STREAM_BAND_ROWS == 0 || y + 1 == t.height_;
                if (!bandFull) return true;
                if (!band(start, y + 1 - start, row(start))) {
                    // Marks a stop asked for by `band`, so that it is not taken for a decoding
                    // failure and the whole picture is not decoded for nothing.
                    refused = true;
                    return false;
                }
                start = y + 1;
                return true;
            }
        } sink(*this, band);
        std::string error;
        const PngDecodeResult result = decodePngRows(encoded_->data(), encoded_->size(), sink, error);
        if (result == PngDecodeResult::Decoded) {
            // The mask is stored only after a complete decode; a partial one would report the
            // unread rows as not opaque.
            if (!sink.mask.empty()) opaqueMask_ = std::move(sink.mask);
            return true;
        }
        if (sink.refused) return false;
        // Not for the row decoder, or broken: the whole-picture path decodes (or logs the one
        // line and leaves the transparent stand-in), and the bands come from memory below.
        decodeLocked();
    }
    return !pixels_.empty() && band(0, height_, pixels_.data());  // in memory: one band
}

void Texture2D::releasePixels() {
    std::lock_guard lock(pixelsMutex_);
    dropPixelsLocked();
}

// x1 and y1 are exclusive. An empty or reversed rectangle counts as outside, so isOpaqueRect()
// answers false for it.
bool Texture2D::rectInsideLocked(int x0, int y0, int x1, int y1) const {
    return x0 >= 0 && y0 >= 0 && x1 <= width_ && y1 <= height_ && x0 < x1 && y0 < y1;
}

bool Texture2D::isOpaqueRect(int x0, int y0, int x1, int y1) const {
    std::lock_guard lock(pixelsMutex_);
    if (!rectInsideLocked(x0, y0, x1, y1)) return false;
    // Decodes only when neither source is there; a mask alone is enough for the answer.
    if (pixels_.empty() && opaqueMask_.empty()) decodeLocked();
    if (decodeFailed_) return false;
    const std::size_t width = std::size_t(width_);
    if (!pixels_.empty()) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* row = pixels_.data() + (std::size_t(y) * width + std::size_t(x0)) * 4;
            for (int x = 0; x < x1 - x0; ++x)
                if (row[std::size_t(x) * 4 + 3] != 255) return false;
        }
        return true;
    }
    for (int y = y0; y < y1; ++y) {
        // Whole 64-texel words where the row covers them, single bits at its two ends.
        std::size_t i = std::size_t(y) * width + std::size_t(x0);
        const std::size_t end = std::size_t(y) * width + std::size_t(x1);
        // For example, width 100, row 1 and x from 0 to 100 cover bits 100 to 199: this loop takes
        // 100 to 127, the next compares the word for 128 to 191 at once, and the last takes 192 to
        // 199.
        for (; i < end && i % 64 != 0; ++i)
            if ((opaqueMask_[i / 64] >> (i % 64) & 1) == 0) return false;
        for (; i + 64 <= end; i += 64)
            if (opaqueMask_[i / 64] != ~uint64_t(0)) return false;
        for (; i < end; ++i)
            if ((opaqueMask_[i / 64] >> (i % 64) & 1) == 0) return false;
    }
    return true;
}

void Texture2D::replacePixels(std::vector<uint8_t> rgba, int widthPx, int heightPx) {
    // Checked before anything changes, so a refused call leaves the old picture and its generation
    // as they were.
    if (widthPx <= 0 || heightPx <= 0 || rgba.size() != std::size_t(widthPx) * std::size_t(heightPx) * 4) {
        ENGINE_ERROR("texture replacePixels: %zu bytes do not make %dx%d RGBA pixels", rgba.size(), widthPx,
                     heightPx);
        return;
    }
    std::lock_guard lock(pixelsMutex_);
    pixels_ = std::move(rgba);
    encoded_.reset();  // these pixels are the only copy now
    decodeFailed_ = false;
    // The old bits belong to the old picture and its width, so they must not outlive it.
    opaqueMask_.clear();
    width_ = widthPx;
    height_ = heightPx;
    ++generation_;
}

// The returned texture stays owned by this one and is the same object after a refresh; its pixels
// are rebuilt only when generation_ has moved on.
Texture2D* Texture2D::getTransposed() const {
    if (transposed_ && transposedFrom_ == generation_) return transposed_.get();
    // Asked before decodeLocked() fills the pixels, because afterwards it could not be told
    // whether they were there already. The call takes the lock itself, so it stands outside the
    // block below.
    const bool wasInMemory = hasPixelsInMemory();
    std::vector<uint8_t> out;
    {
        std::lock_guard lock(pixelsMutex_);
        decodeLocked();
        // Texel (x, y) moves to (y, x) in a picture height_ wide. In a 3x2 picture, texel (2, 0)
        // goes from index 2 to index 2 * 2 + 0 = 4, the start of row 2.
        out.resize(pixels_.size());
        for (int y = 0; y < height_; ++y)
            for (int x = 0; x < width_; ++x)
                std::copy_n(&pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4], 4,
                            &out[(std::size_t(x) * std::size_t(height_) + std::size_t(y)) * 4]);
        // Decoded only for this copy: the renderer had already let the pixels go.
        if (!wasInMemory) dropPixelsLocked();
    }
    if (!transposed_) {
        auto* t = new Texture2D();
        transposed_ = t;
        t->release();  // the RefPtr holds it
    }
    // Sides are swapped to match the copy. The copy has no encoded bytes, so its own
    // releasePixels() keeps the pixels.
    transposed_->replacePixels(std::move(out), height_, width_);
    transposedFrom_ = generation_;
    return transposed_.get();
}

// ---- TextureCache --------------------------------------------------------------------------

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

// Logs the failure itself, whereas the overloads with `error` leave reporting to the caller.
Texture2D* TextureCache::addImage(const std::string& name) {
    std::string error;
    Texture2D* texture = addImage(name, error);
    if (texture == nullptr) ENGINE_ERROR("texture %s: %s", name.c_str(), error.c_str());
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& name, std::string& error) {
    return add(name, false, error);
}

Texture2D* TextureCache::addImageDeferred(const std::string& name, std::string& error) {
    return add(name, true, error);
}

Texture2D* TextureCache::add(const std::string& name, bool deferred, std::string& error) {
    // A cached texture is returned however it was loaded, so addImage() can hand back one whose
    // pixels are not decoded yet.
    if (Texture2D* cached = getTextureForKey(name)) return cached;
    const FileUtils& files = FileUtils::instance();
    const std::string fullPath = files.fullPathForFilename(name);
    if (fullPath.empty()) {
        error = "file not found in the search paths";
        return nullptr;
    }
    std::optional<std::string> bytes = files.getStringFromFile(fullPath);
    if (!bytes) {
        error = "cannot read " + fullPath;
        return nullptr;
    }
    std::string decodeError;
    Texture2D* owned = nullptr;
    if (deferred) {
        owned = Texture2D::deferOwned(std::move(*bytes), fullPath, decodeError);
    } else {
        owned = Texture2D::decodeOwned(bytes->data(), bytes->size(), decodeError);
        // Kept so a renderer may let the pixels go after its upload (they decode again on need).
        if (owned != nullptr) {
            owned->encoded_ = std::make_shared<const std::string>(std::move(*bytes));
            owned->nameForLog_ = fullPath;
        }
    }
    if (owned == nullptr) {
        error = "cannot decode " + fullPath + ": " + decodeError;
        return nullptr;
    }
    // Declared before the lock, so if another thread's copy wins, this one is destroyed after the
    // mutex is released.
    RefPtr<Texture2D> texture(owned);
    owned->release();  // the RefPtr holds the only reference now
    std::lock_guard lock(mutex_);
    // Another thread may have loaded the same file meanwhile: keep the first.
    for (auto& [key, t] : textures_)
        if (key == fullPath) return t.get();
    textures_.emplace_back(fullPath, texture);
    return texture.get();
}

// The key is stored as given, without resolving it to a path. An existing entry is replaced, and
// the cache drops its reference to the old texture.
void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (texture == nullptr) return;
    std::lock_guard lock(mutex_);
    for (auto& [k, t] : textures_) {
        if (k == key) {
            t = texture;
            return;
        }
    }
    textures_.emplace_back(key, texture);
}

// Tries the key as written first, which finds textures from addTexture(), then its resolved path,
// under which add() stores files. The path lookup runs between the two locks, not under them. The
// result carries no reference for the caller.
Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    {
        std::lock_guard lock(mutex_);
        for (const auto& [k, t] : textures_)
            if (k == key) return t.get();
    }
    const std::string fullPath = FileUtils::instance().fullPathForFilename(key);
    if (fullPath.empty() || fullPath == key) return nullptr;
    std::lock_guard lock(mutex_);
    for (const auto& [k, t] : textures_)
        if (k == fullPath) return t.get();
    return nullptr;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    const std::string fullPath = FileUtils::instance().fullPathForFilename(key);
    std::vector<RefPtr<Texture2D>> dropped;  // released outside the lock
    std::lock_guard lock(mutex_);
    auto last = std::remove_if(textures_.begin(), textures_.end(), [&](auto& entry) {
        // Both an entry under the key itself and one under its resolved path are removed. When the
        // path is empty, only the exact key can match.
        if (entry.first != key && (fullPath.empty() || entry.first != fullPath)) return false;
        dropped.push_back(std::move(entry.second));
        return true;
    });
    textures_.erase(last, textures_.end());
}

void TextureCache::removeTexture(Texture2D* texture) {
    std::lock_guard lock(mutex_);
    // Compares pointers, so a texture stored under several keys loses all of those entries.
    std::erase_if(textures_, [&](const auto& entry) { return entry.second.get() == texture; });
}

void TextureCache::removeAllTextures() {
    std::lock_guard lock(mutex_);
    textures_.clear();
}

std::size_t TextureCache::size() const {
    std::lock_guard lock(mutex_);
    return textures_.size();
}

}  // namespace engine
