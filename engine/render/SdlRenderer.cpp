#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"
#include "engine/render/SdlPixelCopy.h"
#include "engine/render/SdlTextureUploads.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/View.h"

namespace engine {

namespace {

// Software targets and their textures: SDL's fast blitters (tinted, scaled, blended) cover
// 32-bit ARGB; for byte-order RGBA targets some of those copies fall to its slow generic blitter.
constexpr Uint32 SURFACE_FORMAT = SDL_PIXELFORMAT_ARGB8888;
// What readPixels hands out, and the uploads of an accelerated renderer.
constexpr Uint32 RGBA_BYTES = SDL_PIXELFORMAT_RGBA32;  // bytes R, G, B, A

// The y-flipping 1:1 mapping for a target `height` pixels tall.
AffineTransform flipY(int height) {
    AffineTransform t;
    t.d = -1.f;
    t.ty = float(height);
    return t;
}

}  // namespace

struct SdlRenderer::Impl {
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

    ~Impl() {
        uploads.reset();  // before the SDL renderer that owns the SDL textures
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
        if (window) SDL_DestroyWindow(window);
        if (ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    void pixelSize(int& w, int& h) const {
        w = h = 0;
        if (surface) {
            w = surface->w;
            h = surface->h;
        } else if (renderer) {
            SDL_GetRendererOutputSize(renderer, &w, &h);
        }
    }

    void updateTransform() {
        int w, h;
        pixelSize(w, h);
        if (view != nullptr) {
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

SdlRenderer::SdlRenderer(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
SdlRenderer::~SdlRenderer() = default;

std::unique_ptr<SdlRenderer> SdlRenderer::createWindow(const std::string& title, int width, int height,
                                                       View* view) {
    auto impl = std::make_unique<Impl>();
    impl->mode = Mode::Window;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        ENGINE_ERROR("renderer: cannot start SDL video: %s", SDL_GetError());
        return nullptr;
    }
    impl->ownsVideo = true;
    impl->window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                                    height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (impl->window == nullptr) {
        ENGINE_ERROR("renderer: cannot open a %dx%d window: %s", width, height, SDL_GetError());
        return nullptr;
    }
    impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_ACCELERATED);
    impl->accelerated = impl->renderer != nullptr;
    if (impl->renderer == nullptr) {
        ENGINE_WARN("renderer: no accelerated renderer (%s); using the software one", SDL_GetError());
        impl->renderer = SDL_CreateRenderer(impl->window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (impl->renderer == nullptr) {
        ENGINE_ERROR("renderer: cannot create a renderer for the window: %s", SDL_GetError());
        return nullptr;
    }
    SDL_SetRenderDrawBlendMode(impl->renderer, SDL_BLENDMODE_BLEND);
    impl->uploads = std::make_unique<SdlTextureUploads>(
        impl->renderer, impl->accelerated ? SDL_ScaleModeLinear : SDL_ScaleModeNearest,
        impl->accelerated ? RGBA_BYTES : SURFACE_FORMAT);
    impl->pixelCopies = !impl->accelerated;
    impl->view = view;
    impl->tellView();
    impl->updateTransform();
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createHeadless(int widthPx, int heightPx, View* view) {
    auto impl = std::make_unique<Impl>();
    impl->mode = Mode::Headless;
    // Event polling wants the video subsystem; the dummy driver needs no display. Drawing
    // itself does not depend on it, so a failure here is not fatal.
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0)
            impl->ownsVideo = true;
        else
            ENGINE_WARN("renderer: dummy video driver unavailable (%s); drawing anyway", SDL_GetError());
    }
    if (widthPx <= 0 || heightPx <= 0 || !impl->makeSurfaceTarget(widthPx, heightPx)) {
        if (widthPx <= 0 || heightPx <= 0)
            ENGINE_ERROR("renderer: bad headless size %dx%d", widthPx, heightPx);
        return nullptr;
    }
    impl->view = view;
    impl->tellView();
    impl->updateTransform();
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

std::unique_ptr<SdlRenderer> SdlRenderer::createOffscreen(int widthPx, int heightPx,
                                                          const AffineTransform& designToTarget) {
    auto impl = std::make_unique<Impl>();
    impl->mode = Mode::Offscreen;
    if (widthPx <= 0 || heightPx <= 0) {
        ENGINE_ERROR("renderer: bad off-screen size %dx%d", widthPx, heightPx);
        return nullptr;
    }
    if (!impl->makeSurfaceTarget(widthPx, heightPx)) return nullptr;
    impl->hasFixedTransform = true;
    impl->fixedTransform = designToTarget;
    impl->updateTransform();
    return std::unique_ptr<SdlRenderer>(new SdlRenderer(std::move(impl)));
}

void SdlRenderer::drawTriangles(Texture2D* texture, const Vertex* vertices, int count) {
    impl_->add(texture, vertices, count, false);
}

void SdlRenderer::drawOpaqueTriangles(Texture2D* texture, const Vertex* vertices, int count) {
    impl_->add(texture, vertices, count, true);
}

void SdlRenderer::Impl::add(Texture2D* texture, const Vertex* vertices, int count, bool opaque) {
    count -= count % 3;
    if (vertices == nullptr || count <= 0) return;
    const bool solid = texture == nullptr;
    const int texW = solid ? 0 : texture->getPixelsWide(), texH = solid ? 0 : texture->getPixelsHigh();
    const AffineTransform& t = designToTarget;
    Vertex quad[6];  // positions in target pixels
    for (int i = 0; i < count;) {
        const int n = count - i >= 6 ? 6 : 3;
        for (int k = 0; k < n; ++k) {
            quad[k] = vertices[i + k];
            quad[k].position = t.apply(quad[k].position);
        }
        i += n;
        // Blended at alpha 0 the triangles leave every pixel as it is (hidden pictures at
        // opacity 0 may be as large as the whole stage).
        if (!opaque && std::all_of(quad, quad + n, [](const Vertex& v) { return v.color.a == 0; })) continue;
        PixelCopy c;
        if (pixelCopies && n == 6 && findPixelCopy(quad, texW, texH, c) && copy(texture, c, opaque)) continue;
        if (!batch.empty() && (solid != batchSolid || batchTexture.get() != texture || opaque != batchOpaque))
            flush();
        if (batch.empty()) {
            batchSolid = solid;
            batchTexture = texture;
            batchOpaque = opaque;
        }
        for (int k = 0; k < n; ++k) {
            const Vertex& v = quad[k];
            batch.push_back(SDL_Vertex{SDL_FPoint{v.position.x, v.position.y},
                                       SDL_Color{v.color.r, v.color.g, v.color.b, v.color.a},
                                       SDL_FPoint{v.uv.x, v.uv.y}});
        }
    }
}

void SdlRenderer::clear(const Color4B& color) {
    Impl& s = *impl_;
    s.batch.clear();
    s.batchTexture = nullptr;
    s.updateTransform();
    s.drawCalls = 0;
    s.presentedValid = false;
    SDL_SetRenderDrawColor(s.renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(s.renderer);
}

void SdlRenderer::present() {
    Impl& s = *impl_;
    s.flush();
    s.batchTexture = nullptr;
    s.lastFrameDrawCalls = s.drawCalls;
    if (s.uploads) s.uploads->endFrame();
    if (s.mode == Mode::Window) {
        if (s.keepPresented) {
            s.presented = s.readTarget();
            s.presentedValid = true;
        }
        SDL_RenderPresent(s.renderer);
    } else {
        SDL_RenderFlush(s.renderer);
    }
}

AffineTransform SdlRenderer::getDesignToTarget() const {
    return impl_->designToTarget;
}

bool SdlRenderer::getVisibleWorldRect(Rect& out) const {
    int w, h;
    impl_->pixelSize(w, h);
    const AffineTransform& m = impl_->designToTarget;
    if (w <= 0 || h <= 0 || std::fabs(m.a * m.d - m.b * m.c) < 1e-12f) return false;
    out = m.inverse().apply(Rect(0.f, 0.f, float(w), float(h)));
    return true;
}

void SdlRenderer::flush() {
    impl_->flush();
}

SdlRenderer::Mode SdlRenderer::getMode() const {
    return impl_->mode;
}

void SdlRenderer::setView(View* view) {
    impl_->flush();
    impl_->view = view;
    impl_->tellView();
    impl_->updateTransform();
}

View* SdlRenderer::getView() const {
    return impl_->view;
}

void SdlRenderer::setDesignToTarget(const AffineTransform& designToTarget) {
    impl_->flush();
    impl_->hasFixedTransform = true;
    impl_->fixedTransform = designToTarget;
    impl_->updateTransform();
}

int SdlRenderer::getPixelWidth() const {
    int w, h;
    impl_->pixelSize(w, h);
    return w;
}

int SdlRenderer::getPixelHeight() const {
    int w, h;
    impl_->pixelSize(w, h);
    return h;
}

void SdlRenderer::handleResize() {
    impl_->flush();
    impl_->tellView();
    impl_->updateTransform();
}

void SdlRenderer::resize(int width, int height) {
    Impl& s = *impl_;
    if (width <= 0 || height <= 0) {
        ENGINE_ERROR("renderer: bad size %dx%d", width, height);
        return;
    }
    if (s.mode == Mode::Window) {
        s.flush();
        SDL_SetWindowSize(s.window, width, height);
    } else if (!s.makeSurfaceTarget(width, height)) {
        return;
    }
    handleResize();
}

std::vector<uint8_t> SdlRenderer::readPixels() {
    Impl& s = *impl_;
    if (s.mode == Mode::Window && s.keepPresented && s.presentedValid) return s.presented;
    return s.readTarget();
}

void SdlRenderer::setKeepPresentedFrame(bool keep) {
    impl_->keepPresented = keep;
    if (!keep) {
        impl_->presented.clear();
        impl_->presentedValid = false;
    }
}

bool SdlRenderer::saveFrameToPng(const std::string& fullPath) {
    const std::vector<uint8_t> pixels = readPixels();
    std::string error;
    if (!writePng(fullPath, pixels, getPixelWidth(), getPixelHeight(), error)) {
        ENGINE_ERROR("renderer: cannot save the frame to %s: %s", fullPath.c_str(), error.c_str());
        return false;
    }
    return true;
}

SDL_Window* SdlRenderer::getSdlWindow() const {
    return impl_->window;
}
SDL_Renderer* SdlRenderer::getSdlRenderer() const {
    return impl_->renderer;
}

int SdlRenderer::getWindowWidth() const {
    if (impl_->window == nullptr) return getPixelWidth();
    int w, h;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return w;
}

int SdlRenderer::getWindowHeight() const {
    if (impl_->window == nullptr) return getPixelHeight();
    int w, h;
    SDL_GetWindowSize(impl_->window, &w, &h);
    return h;
}

Vec2 SdlRenderer::windowToPixel(float x, float y) const {
    const int ww = getWindowWidth(), wh = getWindowHeight();
    if (ww <= 0 || wh <= 0) return Vec2(x, y);
    return Vec2(x * float(getPixelWidth()) / float(ww), y * float(getPixelHeight()) / float(wh));
}

void SdlRenderer::setPixelCopies(bool on) {
    impl_->flush();
    impl_->pixelCopies = on;
}

bool SdlRenderer::getPixelCopies() const {
    return impl_->pixelCopies;
}

bool SdlRenderer::isAccelerated() const {
    return impl_->accelerated;
}
int SdlRenderer::getLastFrameDrawCalls() const {
    return impl_->lastFrameDrawCalls;
}
int SdlRenderer::getDrawCallsThisFrame() const {
    return impl_->drawCalls;
}

}  // namespace engine
