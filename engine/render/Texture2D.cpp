#include "engine/render/Texture2D.h"

#include <algorithm>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"
#include "engine/scene/Director.h"

namespace engine {

Texture2D::~Texture2D() {
    if (rendererHandle != nullptr && rendererHandleFree != nullptr) rendererHandleFree(rendererHandle);
}

Texture2D* Texture2D::decodeOwned(const void* data, std::size_t size, std::string& error) {
    DecodedImage image;
    if (!decodeImage(data, size, image, error)) return nullptr;
    auto* texture = new Texture2D();
    texture->pixels_ = std::move(image.rgba);
    texture->width_ = image.width;
    texture->height_ = image.height;
    return texture;
}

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
    const float scale = Director::getInstance()->getContentScaleFactor();
    return Size(float(width_) / scale, float(height_) / scale);
}

void Texture2D::replacePixels(std::vector<uint8_t> rgba, int widthPx, int heightPx) {
    if (widthPx <= 0 || heightPx <= 0 || rgba.size() != std::size_t(widthPx) * std::size_t(heightPx) * 4) {
        ENGINE_ERROR("texture replacePixels: %zu bytes do not make %dx%d RGBA pixels", rgba.size(), widthPx,
                     heightPx);
        return;
    }
    pixels_ = std::move(rgba);
    width_ = widthPx;
    height_ = heightPx;
    ++generation_;
}

Texture2D* Texture2D::getTransposed() const {
    if (transposed_ && transposedFrom_ == generation_) return transposed_.get();
    std::vector<uint8_t> out(pixels_.size());
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            std::copy_n(&pixels_[(std::size_t(y) * std::size_t(width_) + std::size_t(x)) * 4], 4,
                        &out[(std::size_t(x) * std::size_t(height_) + std::size_t(y)) * 4]);
    if (!transposed_) {
        auto* t = new Texture2D();
        transposed_ = t;
        t->release();  // the RefPtr holds it
    }
    transposed_->replacePixels(std::move(out), height_, width_);
    transposedFrom_ = generation_;
    return transposed_.get();
}

// ---- TextureCache --------------------------------------------------------------------------

TextureCache& TextureCache::instance() {
    static TextureCache cache;
    return cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    std::string error;
    Texture2D* texture = addImage(name, error);
    if (texture == nullptr) ENGINE_ERROR("texture %s: %s", name.c_str(), error.c_str());
    return texture;
}

Texture2D* TextureCache::addImage(const std::string& name, std::string& error) {
    if (Texture2D* cached = getTextureForKey(name)) return cached;
    const FileUtils& files = FileUtils::instance();
    const std::string fullPath = files.fullPathForFilename(name);
    if (fullPath.empty()) {
        error = "file not found in the search paths";
        return nullptr;
    }
    const std::optional<std::string> bytes = files.getStringFromFile(fullPath);
    if (!bytes) {
        error = "cannot read " + fullPath;
        return nullptr;
    }
    std::string decodeError;
    Texture2D* owned = Texture2D::decodeOwned(bytes->data(), bytes->size(), decodeError);
    if (owned == nullptr) {
        error = "cannot decode " + fullPath + ": " + decodeError;
        return nullptr;
    }
    RefPtr<Texture2D> texture(owned);
    owned->release();  // the RefPtr holds the only reference now
    std::lock_guard lock(mutex_);
    // Another thread may have loaded the same file meanwhile: keep the first.
    for (auto& [key, t] : textures_)
        if (key == fullPath) return t.get();
    textures_.emplace_back(fullPath, texture);
    return texture.get();
}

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
        if (entry.first != key && (fullPath.empty() || entry.first != fullPath)) return false;
        dropped.push_back(std::move(entry.second));
        return true;
    });
    textures_.erase(last, textures_.end());
}

void TextureCache::removeTexture(Texture2D* texture) {
    std::lock_guard lock(mutex_);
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
