/*
 * Draws node trees into a picture, either through the director's SDL renderer or through an
 * off-screen renderer of its own. begin makes the choice and records it in drawing_, which is
 * non-null just while the director's renderer is borrowed. Drawing and reading both follow that
 * pointer, and end moves a borrowed picture into the off-screen renderer, where later reads find
 * it.
 */
#include "engine/render/RenderTexture.h"

#include "engine/core/Log.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

RenderTexture::RenderTexture() = default;

RenderTexture::~RenderTexture() {
    // A picture still open is closed here, so the director's renderer is not left drawing into a
    // picture whose owner is gone.
    if (drawing_ != nullptr) drawing_->endPicture(*renderer_);
}

RenderTexture* RenderTexture::create(int widthPx, int heightPx) {
    Director* director = Director::getInstance();
    Size points = director->getView() ? director->getWinSize() : Size();
    // A win size that is still empty is treated like a missing view, as init would refuse it.
    if (points.width <= 0.f || points.height <= 0.f) {
        const float scale = director->getContentScaleFactor();
        points = Size(float(widthPx) / scale, float(heightPx) / scale);
    }
    return create(widthPx, heightPx, points);
}

RenderTexture* RenderTexture::create(int widthPx, int heightPx, const Size& sizeInPoints) {
    return makeRef<RenderTexture>([&](RenderTexture* r) { return r->init(widthPx, heightPx, sizeInPoints); });
}

bool RenderTexture::init(int widthPx, int heightPx, const Size& sizeInPoints) {
    if (widthPx <= 0 || heightPx <= 0 || sizeInPoints.width <= 0.f || sizeInPoints.height <= 0.f) {
        ENGINE_ERROR("render texture: bad size %dx%d px for %gx%g points", widthPx, heightPx,
                     double(sizeInPoints.width), double(sizeInPoints.height));
        return false;
    }
    // Scales points to pixels and flips y. For 960x640 pixels over 480x320 points, a is 2, d is -2
    // and ty is 640, so (0, 0) maps to pixel (0, 640) and (480, 320) to (960, 0).
    AffineTransform t;
    t.a = float(widthPx) / sizeInPoints.width;
    t.d = -float(heightPx) / sizeInPoints.height;
    t.ty = float(heightPx);
    renderer_ = SdlRenderer::createOffscreen(widthPx, heightPx, t);
    if (!renderer_) return false;
    width_ = widthPx;
    height_ = heightPx;
    sizeInPoints_ = sizeInPoints;
    // Makes the picture transparent from the start, before any begin.
    renderer_->clear(Color4B(0, 0, 0, 0));
    return true;
}

void RenderTexture::begin(const Color4B& clearColor) {
    if (drawing_ != nullptr) {  // begun again: a new picture in the same place
        drawing_->clear(clearColor);
        return;
    }
    // The cast gives null both for no renderer and for one of another kind; either way the own
    // renderer is used, as it is when beginPicture declines.
    auto* screen = dynamic_cast<SdlRenderer*>(Director::getInstance()->getRenderer());
    if (screen != nullptr && screen != renderer_.get() &&
        screen->beginPicture(width_, height_, renderer_->getDesignToTarget(), clearColor)) {
        drawing_ = screen;
        return;
    }
    renderer_->clear(clearColor);
}

void RenderTexture::visit(Node* node, const AffineTransform& parentToWorld) {
    // Starts at full opacity, so the opacity of the node's ancestors plays no part in the picture.
    if (node != nullptr) node->visit(getRenderer(), parentToWorld, 255);
}

void RenderTexture::end() {
    if (drawing_ != nullptr) {
        drawing_->endPicture(*renderer_);
        drawing_ = nullptr;
        return;
    }
    renderer_->present();
}

Renderer& RenderTexture::getRenderer() {
    if (drawing_ != nullptr) return *drawing_;
    return *renderer_;
}

std::vector<uint8_t> RenderTexture::getPixels() {
    // Between begin and end a borrowed picture is not yet in renderer_, so the pixels must come
    // from the renderer drawing it.
    return drawing_ != nullptr ? drawing_->readPixels() : renderer_->readPixels();
}

bool RenderTexture::saveToFile(const std::string& fullPath) {
    return drawing_ != nullptr ? drawing_->saveFrameToPng(fullPath) : renderer_->saveFrameToPng(fullPath);
}

Texture2D* RenderTexture::newTexture() {
    return Texture2D::createWithPixels(getPixels(), width_, height_);
}

}  // namespace engine
