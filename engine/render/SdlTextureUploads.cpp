#include "engine/render/SdlTextureUploads.h"

#include <algorithm>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/Texture2D.h"

namespace engine {

namespace {

struct Upload {
    SdlTextureUploads* owner;
    SDL_Texture* texture;
    uint64_t generation;
    int width;
    int height;
};

// What Texture2D::rendererHandle points to.
struct UploadRecord {
    Texture2D* texture;
    std::vector<Upload> uploads;
};

void freeRecord(void* handle) {
    auto* record = static_cast<UploadRecord*>(handle);
    for (const Upload& u : record->uploads) {
        u.owner->forget(record->texture);
        SDL_DestroyTexture(u.texture);
    }
    delete record;
}

UploadRecord* recordOf(Texture2D* texture) {
    if (texture->rendererHandle != nullptr && texture->rendererHandleFree != &freeRecord) {
        // Some other renderer's slot: it gives way (its free hook releases what it held).
        if (texture->rendererHandleFree != nullptr) texture->rendererHandleFree(texture->rendererHandle);
        texture->rendererHandle = nullptr;
    }
    if (texture->rendererHandle == nullptr) {
        texture->rendererHandle = new UploadRecord{texture, {}};
        texture->rendererHandleFree = &freeRecord;
    }
    return static_cast<UploadRecord*>(texture->rendererHandle);
}

}  // namespace

SDL_Texture* SdlTextureUploads::get(Texture2D* texture) {
    const int w = texture->getPixelsWide();
    const int h = texture->getPixelsHigh();
    if (w <= 0 || h <= 0) return nullptr;
    UploadRecord* record = recordOf(texture);
    auto it = std::find_if(record->uploads.begin(), record->uploads.end(),
                           [&](const Upload& u) { return u.owner == this; });
    if (it != record->uploads.end() && it->generation == texture->getGeneration()) return it->texture;
    if (it != record->uploads.end() && (it->width != w || it->height != h)) {
        SDL_DestroyTexture(it->texture);
        record->uploads.erase(it);
        it = record->uploads.end();
    }
    if (it == record->uploads.end()) {
        SDL_Texture* created =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, w, h);
        if (created == nullptr) {
            ENGINE_ERROR("renderer: cannot create a %dx%d texture: %s", w, h, SDL_GetError());
            return nullptr;
        }
        SDL_SetTextureBlendMode(created, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(created, scaleMode_);
        record->uploads.push_back(Upload{this, created, 0, w, h});
        textures_.insert(texture);
        it = record->uploads.end() - 1;
    }
    if (SDL_UpdateTexture(it->texture, nullptr, texture->getPixels().data(), w * 4) != 0) {
        ENGINE_ERROR("renderer: cannot upload a %dx%d texture: %s", w, h, SDL_GetError());
        return nullptr;
    }
    it->generation = texture->getGeneration();
    return it->texture;
}

void SdlTextureUploads::dropAll() {
    for (Texture2D* texture : textures_) {
        auto* record = static_cast<UploadRecord*>(texture->rendererHandle);
        if (record == nullptr || texture->rendererHandleFree != &freeRecord) continue;
        std::erase_if(record->uploads, [&](const Upload& u) {
            if (u.owner != this) return false;
            SDL_DestroyTexture(u.texture);
            return true;
        });
        if (record->uploads.empty()) {
            delete record;
            texture->rendererHandle = nullptr;
            texture->rendererHandleFree = nullptr;
        }
    }
    textures_.clear();
}

}  // namespace engine
