// Off-screen pictures drawn through a window or headless renderer (see SdlRenderer.h).
#include <SDL.h>

#include <cstring>
#include <memory>

#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SdlRendererImpl.h"

namespace engine {

// Sends all drawing up to endPicture() into a picture instead of the frame. On false,
// picture.active stays unset, so a matching endPicture() call would return false as well and the
// caller has to draw another way. Pictures don't nest: a second begin is refused while one is
// open.
bool SdlRenderer::beginPicture(int widthPx, int heightPx, const AffineTransform& designToTarget,
                               const Color4B& clearColor) {
    Impl& s = *impl_;
    if (s.picture.active || widthPx <= 0 || heightPx <= 0 || s.renderer == nullptr) return false;
    // With a surface the picture borrows the frame's own pixels, so only the exact size fits: an
    // 800x600 surface refuses a 400x300 picture.
    if (s.surface != nullptr && (s.surface->w != widthPx || s.surface->h != heightPx)) return false;
    s.flush();  // what the frame queued belongs to the frame
    SDL_RenderFlush(s.renderer);
    if (s.surface != nullptr) {
        // The picture is drawn where the frame is (the kept pieces' run-length blits go straight
        // onto this surface); the frame's pixels wait aside.
        SDL_Surface* f = s.surface;
        // Counted by pitch, not width, because rows may be padded. endPicture() copies back the
        // same pitch times height.
        const std::size_t bytes = std::size_t(f->pitch) * std::size_t(f->h);
        s.picture.frame = std::make_unique_for_overwrite<uint8_t[]>(bytes);
        SDL_LockSurface(f);
        std::memcpy(s.picture.frame.get(), f->pixels, bytes);
        SDL_UnlockSurface(f);
    } else {
        SDL_Texture* target =
            SDL_CreateTexture(s.renderer, Impl::SURFACE_FORMAT, SDL_TEXTUREACCESS_TARGET, widthPx, heightPx);
        // Read before the switch below, so endPicture() can return to whatever target was set;
        // null stands for the default one.
        SDL_Texture* frameTarget = SDL_GetRenderTarget(s.renderer);
        if (target == nullptr || SDL_SetRenderTarget(s.renderer, target) != 0) {
            ENGINE_WARN("renderer: no %dx%d target texture for a picture (%s); drawing it apart", widthPx,
                        heightPx, SDL_GetError());
            if (target != nullptr) SDL_DestroyTexture(target);
            return false;
        }
        s.picture.target = target;
        s.picture.frameTarget = frameTarget;
    }
    s.batchTexture = nullptr;
    s.picture.active = true;
    s.picture.width = widthPx;
    s.picture.height = heightPx;
    s.picture.designToTarget = designToTarget;
    // endPicture() puts this count back, so draws made for the picture don't show up in the
    // frame's total.
    s.picture.frameDrawCalls = s.drawCalls;
    // Needed before any drawing: the surface still shows the frame, and a new target texture
    // starts with undefined content.
    clear(clearColor);
    return true;
}

// Copies the finished picture into the other renderer's surface, then restores the frame whether
// or not the copy worked. A false return therefore usually means the picture is over but lost;
// only the first check leaves an open picture open.
bool SdlRenderer::endPicture(SdlRenderer& into) {
    Impl& s = *impl_;
    if (!s.picture.active || &into == this) return false;
    // Draws still queued would be missing from the copy and would land on the restored frame.
    s.flush();
    SDL_RenderFlush(s.renderer);
    Impl& d = *into.impl_;
    const int w = s.picture.width, h = s.picture.height;
    bool moved = false;
    if (d.surface != nullptr && d.surface->w == w && d.surface->h == h) {
        SDL_RenderFlush(d.renderer);  // nothing it queued may land on the picture later
        SDL_LockSurface(d.surface);
        if (s.surface != nullptr) {
            SDL_LockSurface(s.surface);
            moved = SDL_ConvertPixels(w, h, s.surface->format->format, s.surface->pixels, s.surface->pitch,
                                      d.surface->format->format, d.surface->pixels, d.surface->pitch) == 0;
            SDL_UnlockSurface(s.surface);
        } else {
            // Reads the current render target, so this has to come before the frame's target is
            // set again below.
            moved = SDL_RenderReadPixels(s.renderer, nullptr, d.surface->format->format, d.surface->pixels,
                                         d.surface->pitch) == 0;
        }
        SDL_UnlockSurface(d.surface);
        d.presentedValid = false;
    }
    if (!moved)
        ENGINE_ERROR("renderer: cannot hand over a %dx%d picture: %s", w, h,
                     d.surface == nullptr || d.surface->w != w || d.surface->h != h ? "the sizes differ"
                                                                                    : SDL_GetError());
    if (s.surface != nullptr) {
        SDL_Surface* f = s.surface;
        SDL_LockSurface(f);
        std::memcpy(f->pixels, s.picture.frame.get(), std::size_t(f->pitch) * std::size_t(f->h));
        SDL_UnlockSurface(f);
        s.picture.frame.reset();  // a whole frame of memory, needed again only at the next picture
    } else {
        // The target is switched away first, so the renderer isn't drawing into the texture while
        // it is destroyed.
        SDL_SetRenderTarget(s.renderer, s.picture.frameTarget);
        SDL_DestroyTexture(s.picture.target);
        s.picture.target = nullptr;
        s.picture.frameTarget = nullptr;
    }
    s.batchTexture = nullptr;
    s.drawCalls = s.picture.frameDrawCalls;
    s.picture.active = false;
    s.updateTransform();
    return moved;
}

bool SdlRenderer::isDrawingPicture() const {
    return impl_->picture.active;
}

}  // namespace engine
