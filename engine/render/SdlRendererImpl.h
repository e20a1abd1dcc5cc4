// The SDL renderer's state (internal to SdlRenderer*.cpp, which share it).
#pragma once

#include <SDL.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/render/SdlPixelCopy.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SdlTextureUploads.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/View.h"

namespace engine {

struct SdlRenderer::Impl {
    // Software targets and their textures: SDL's fast blitters (tinted, scaled, blended) cover
    // 32-bit ARGB; for byte-order RGBA targets some of those copies fall to its slow generic blitter.
    static constexpr Uint32 SURFACE_FORMAT = SDL_PIXELFORMAT_ARGB8888;
    // What readPixels hands out, and the uploads of an accelerated renderer.
    static constexpr Uint32 RGBA_BYTES = SDL_PIXELFORMAT_RGBA32;  // bytes R, G, B, A

    // The y-flipping 1:1 mapping for a target `height` pixels tall.
    static AffineTransform flipY(int height) {
        AffineTransform t;
        t.d = -1.f;
        t.ty = float(height);
        return t;
    }

    Mode mode = Mode::Headless;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Surface* surface = nullptr;  // headless and offscreen targets
    bool accelerated = false;
    bool ownsVideo = false;  // we initialised the video subsystem and quit it again
    std::unique_ptr<SdlTextureUploads> uploads;

    View* view = nullptr;
    bool hasFixedTransform = false;
    AffineTransform fixedTransform;
    AffineTransform designToTarget;

    std::vector<SDL_Vertex> batch;
    RefPtr<Texture2D> batchTexture;
    bool batchSolid = true;
    bool batchOpaque = false;  // drawn with SDL_BLENDMODE_NONE
    // Software renderers: upright 1:1 quads go to SDL_RenderCopy / SDL_RenderFillRect.
    bool pixelCopies = false;

    bool keepPresented = false;
    bool presentedValid = false;
    std::vector<uint8_t> presented;
    int drawCalls = 0;
    int lastFrameDrawCalls = 0;

    // An off-screen picture being drawn through this renderer (beginPicture..endPicture). While
    // active the target, its size and the design-to-target transform are the picture's; what the
    // frame had is kept here and put back at the end.
    struct Picture {
        bool active = false;
        int width = 0, height = 0;
        AffineTransform designToTarget;
        SDL_Texture* target = nullptr;       // window: the picture's target texture
        SDL_Texture* frameTarget = nullptr;  // window: the target the frame was drawn into
        std::unique_ptr<uint8_t[]> frame;    // surface: the frame's pixels (rows of the surface's pitch)
        int frameDrawCalls = 0;
    } picture;

    ~Impl() {
        uploads.reset();  // before the SDL renderer that owns the SDL textures
        if (picture.target) SDL_DestroyTexture(picture.target);
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void pixelSize(int& w, int& h) const {
        w = h = 0;
        if (picture.active) {
            w = picture.width;
            h = picture.height;
        } else if (surface) {
            w = surface->w;
            h = surface->h;
        } else if (renderer) {
            SDL_GetRendererOutputSize(renderer, &w, &h);
        }
    }

    void updateTransform() {
        int w, h;
        pixelSize(w, h);
        if (picture.active) {
            designToTarget = picture.designToTarget;
        } else if (view != nullptr) {
            // The view's mapping is affine; read it back from three points.
            const Vec2 o = view->designToFrame(Vec2(0, 0));
            const Vec2 x = view->designToFrame(Vec2(1, 0)) - o;
            const Vec2 y = view->designToFrame(Vec2(0, 1)) - o;
            designToTarget = AffineTransform{x.x, x.y, y.x, y.y, o.x, o.y};
        } else if (hasFixedTransform) {
            designToTarget = fixedTransform;
        } else {
            designToTarget = flipY(h);
        }
    }

    void tellView() {
        if (view == nullptr) return;
        int w, h;
        pixelSize(w, h);
        if (w > 0 && h > 0 && view->getFrameSize() != Size(float(w), float(h)))
            view->setFrameSize(Size(float(w), float(h)));
    }

    bool makeSurfaceTarget(int w, int h) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SURFACE_FORMAT);
        if (s == nullptr) {
            ENGINE_ERROR("renderer: cannot create a %dx%d surface: %s", w, h, SDL_GetError());
            return false;
        }
        SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
        if (r == nullptr) {
            ENGINE_ERROR("renderer: cannot create a software renderer: %s", SDL_GetError());
            SDL_FreeSurface(s);
            return false;
        }
        batch.clear();
        batchTexture = nullptr;
        uploads.reset();
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        surface = s;
        renderer = r;
        SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
        uploads = std::make_unique<SdlTextureUploads>(renderer, SDL_ScaleModeNearest, SURFACE_FORMAT, true);
        pixelCopies = true;
        presentedValid = false;
        return true;
    }

    void add(Texture2D* texture, const Vertex* vertices, int count, bool opaque);

    // Draws the quad `c` describes as a rectangle copy or fill; false when it has to go as
    // geometry after all (a scaled or mirrored piece not kept yet).
    bool copy(Texture2D* texture, const PixelCopy& c, bool opaque) {
        const SDL_BlendMode mode = opaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (texture == nullptr) {
            flush();
            SDL_SetRenderDrawBlendMode(renderer, mode);
            SDL_SetRenderDrawColor(renderer, c.color.r, c.color.g, c.color.b, c.color.a);
            const SDL_Rect dst{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
            if (SDL_RenderFillRect(renderer, &dst) != 0)
                ENGINE_ERROR("renderer: SDL_RenderFillRect failed: %s", SDL_GetError());
            ++drawCalls;
            return true;
        }
        const SDL_Rect src{c.src.x, c.src.y, c.src.w, c.src.h}, dst{c.dst.x, c.dst.y, c.dst.w, c.dst.h};
        const bool whole = src.w == dst.w && src.h == dst.h && !c.flipX && !c.flipY;
        const auto flip =
            SDL_RendererFlip((c.flipX ? SDL_FLIP_HORIZONTAL : 0) | (c.flipY ? SDL_FLIP_VERTICAL : 0));
        const SdlPiece piece = whole ? SdlPiece{uploads->get(texture), nullptr}
                                     : uploads->getPiece(texture, src, dst.w, dst.h, flip);
        if (piece.runs != nullptr && surface != nullptr) {
            // Straight onto the target surface, after what the renderer has queued. Blending
            // shows an opaque draw's texels as they are, so the runs serve those too.
            flush();
            SDL_RenderFlush(renderer);
            SDL_SetClipRect(surface, nullptr);
            SDL_SetSurfaceColorMod(piece.runs, c.color.r, c.color.g, c.color.b);
            SDL_SetSurfaceAlphaMod(piece.runs, c.color.a);
            SDL_Rect to = dst;
            if (SDL_BlitSurface(piece.runs, nullptr, surface, &to) != 0)
                ENGINE_ERROR("renderer: SDL_BlitSurface failed: %s", SDL_GetError());
            ++drawCalls;
            return true;
        }
        SDL_Texture* sdlTexture = piece.texture;
        if (sdlTexture == nullptr) return whole;  // whole: nothing to show (empty, or a logged failure)
        flush();
        SDL_SetTextureBlendMode(sdlTexture, mode);
        SDL_SetTextureColorMod(sdlTexture, c.color.r, c.color.g, c.color.b);
        SDL_SetTextureAlphaMod(sdlTexture, c.color.a);
        if (SDL_RenderCopy(renderer, sdlTexture, whole ? &src : nullptr, &dst) != 0)
            ENGINE_ERROR("renderer: SDL_RenderCopy failed: %s", SDL_GetError());
        ++drawCalls;
        return true;
    }

    void flush() {
        if (batch.empty()) return;
        SDL_Texture* texture = nullptr;
        if (!batchSolid) {
            texture = batchTexture ? uploads->get(batchTexture.get()) : nullptr;
            if (texture == nullptr) {  // nothing to show (empty texture or a logged SDL failure)
                batch.clear();
                return;
            }
        }
        // The blend mode is read when the geometry is queued, so it may change per batch.
        const SDL_BlendMode mode = batchOpaque ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        if (texture != nullptr)
            SDL_SetTextureBlendMode(texture, mode);
        else
            SDL_SetRenderDrawBlendMode(renderer, mode);
        if (SDL_RenderGeometry(renderer, texture, batch.data(), int(batch.size()), nullptr, 0) != 0)
            ENGINE_ERROR("renderer: SDL_RenderGeometry failed: %s", SDL_GetError());
        ++drawCalls;
        batch.clear();
    }

    std::vector<uint8_t> readTarget() {
        flush();
        int w, h;
        pixelSize(w, h);
        std::vector<uint8_t> pixels(std::size_t(w) * std::size_t(h) * 4);
        if (w <= 0 || h <= 0) return pixels;
        if (surface) {
            SDL_RenderFlush(renderer);
            SDL_LockSurface(surface);
            if (SDL_ConvertPixels(w, h, surface->format->format, surface->pixels, surface->pitch, RGBA_BYTES,
                                  pixels.data(), w * 4) != 0)
                ENGINE_ERROR("renderer: cannot read the frame back: %s", SDL_GetError());
            SDL_UnlockSurface(surface);
        } else if (SDL_RenderReadPixels(renderer, nullptr, RGBA_BYTES, pixels.data(), w * 4) != 0) {
            ENGINE_ERROR("renderer: cannot read the frame back: %s", SDL_GetError());
        }
        return pixels;
    }
};

}  // namespace engine
