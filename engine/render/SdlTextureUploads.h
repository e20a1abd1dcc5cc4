// The SDL_Textures one SDL renderer made from Texture2Ds (internal to the SDL renderer).
//
// Each Texture2D that was drawn carries in rendererHandle a record of its uploads, one per
// SDL renderer; freeing the texture destroys them and tells their owners, and destroying an
// owner (dropAll) removes its uploads from every texture. So neither side outlives the other
// with a dangling pointer.
#pragma once

#include <SDL.h>

#include <unordered_set>

namespace engine {

class Texture2D;

class SdlTextureUploads {
public:
    SdlTextureUploads(SDL_Renderer* renderer, SDL_ScaleMode scaleMode)
        : renderer_(renderer), scaleMode_(scaleMode) {}
    ~SdlTextureUploads() { dropAll(); }
    SdlTextureUploads(const SdlTextureUploads&) = delete;
    SdlTextureUploads& operator=(const SdlTextureUploads&) = delete;

    // The texture's current pixels on this renderer; null when it has none or SDL fails.
    SDL_Texture* get(Texture2D* texture);
    // Destroys every upload made by this renderer (before the SDL renderer goes away).
    void dropAll();
    // Called from a texture's free hook.
    void forget(Texture2D* texture) { textures_.erase(texture); }

private:
    SDL_Renderer* renderer_;
    SDL_ScaleMode scaleMode_;
    std::unordered_set<Texture2D*> textures_;
};

}  // namespace engine
