#include "engine/render/SdlRenderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/ImageIO.h"
#include "engine/render/SdlPixelCopy.h"
#include "engine/render/SdlRendererImpl.h"
#include "engine/render/SdlTextureUploads.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/View.h"

namespace engine {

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
        impl->accelerated ? Impl::RGBA_BYTES : Impl::SURFACE_FORMAT);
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
    if (!s.picture.active) s.presentedValid = false;  // a picture leaves the frame as it was
    SDL_SetRenderDrawColor(s.renderer, color.r, color.g, color.b, color.a);
    SDL_RenderClear(s.renderer);
}

void SdlRenderer::present() {
    Impl& s = *impl_;
    s.flush();
    s.batchTexture = nullptr;
    if (s.picture.active) {  // no frame ends inside a picture: endPicture finishes it
        SDL_RenderFlush(s.renderer);
        return;
    }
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
    if (s.picture.active) {
        ENGINE_ERROR("renderer: resize to %dx%d while a picture is drawn; end the picture first", width, height);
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
    if (s.mode == Mode::Window && s.keepPresented && s.presentedValid && !s.picture.active) return s.presented;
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
