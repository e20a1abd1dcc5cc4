/*
 * Maps between design coordinates and frame pixels. The constructor and both setters store their
 * input and call update, which derives the scales, design size and viewport origin together; the
 * conversions and visible-area getters only read those. A new input must therefore also end in
 * update.
 */
#include "engine/scene/View.h"

#include <algorithm>

namespace engine {

View::View(std::string title, Size frameSize) : title_(std::move(title)), frameSize_(frameSize) {
    update();
}

void View::setFrameSize(const Size& size) {
    frameSize_ = size;
    update();
}

void View::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
    requestedDesign_ = Size(width, height);
    policy_ = policy;
    update();
}

void View::update() {
    // Reset first, since only ShowAll and NoBorder compute an offset below.
    viewportOrigin_ = Vec2();
    if (requestedDesign_.width <= 0.f || requestedDesign_.height <= 0.f || frameSize_.width <= 0.f ||
        frameSize_.height <= 0.f) {
        // No design resolution yet: one design point per pixel.
        designSize_ = frameSize_;
        // Also keeps the divisions below away from a zero size.
        scaleX_ = scaleY_ = 1.f;
        return;
    }
    const float sx = frameSize_.width / requestedDesign_.width;
    const float sy = frameSize_.height / requestedDesign_.height;
    designSize_ = requestedDesign_;
    switch (policy_) {
        case ResolutionPolicy::ExactFit:
            scaleX_ = sx;
            scaleY_ = sy;
            break;
        case ResolutionPolicy::ShowAll:
        case ResolutionPolicy::NoBorder: {
            // ShowAll letterboxes (the whole design is seen); NoBorder crops (the frame is filled).
            const float s = policy_ == ResolutionPolicy::ShowAll ? std::min(sx, sy) : std::max(sx, sy);
            scaleX_ = scaleY_ = s;
            // Design 960x640 in a 1280x720 frame: ShowAll scales by 1.125 and leaves 100 pixels on
            // each side; NoBorder scales by 1.333 and the origin's y is about -66.7, below the
            // frame.
            viewportOrigin_ = Vec2((frameSize_.width - requestedDesign_.width * s) * 0.5f,
                                   (frameSize_.height - requestedDesign_.height * s) * 0.5f);
            break;
        }
        case ResolutionPolicy::FixedWidth:
            scaleX_ = scaleY_ = sx;
            // The height follows the frame: the same example gives 960x540, so layouts must not
            // assume the requested height.
            designSize_ = Size(requestedDesign_.width, frameSize_.height / sx);
            break;
        case ResolutionPolicy::FixedHeight:
            scaleX_ = scaleY_ = sy;
            designSize_ = Size(frameSize_.width / sy, requestedDesign_.height);
            break;
    }
}

Size View::getVisibleSize() const {
    // Only NoBorder pushes part of the design outside the frame. In the example 720 / 1.333 leaves
    // 540 of 640 points visible, starting at y = 50.
    if (policy_ == ResolutionPolicy::NoBorder && scaleX_ > 0.f) {
        return Size(std::min(designSize_.width, frameSize_.width / scaleX_),
                    std::min(designSize_.height, frameSize_.height / scaleY_));
    }
    return designSize_;
}

Vec2 View::getVisibleOrigin() const {
    if (policy_ == ResolutionPolicy::NoBorder) {
        const Size visible = getVisibleSize();
        return Vec2((designSize_.width - visible.width) * 0.5f, (designSize_.height - visible.height) * 0.5f);
    }
    return Vec2();
}

// Expects pixel y measured downwards from the frame's top, hence the flip before the offset and
// scale are undone.
Vec2 View::frameToDesign(const Vec2& pixel) const {
    // viewportOrigin_ is the design area's bottom-left corner in frame pixels measured y-up.
    const float upY = frameSize_.height - pixel.y;
    return Vec2((pixel.x - viewportOrigin_.x) / scaleX_, (upY - viewportOrigin_.y) / scaleY_);
}

// Inverse of frameToDesign: scale, offset, then flip.
Vec2 View::designToFrame(const Vec2& point) const {
    const float upY = point.y * scaleY_ + viewportOrigin_.y;
    return Vec2(point.x * scaleX_ + viewportOrigin_.x, frameSize_.height - upY);
}

}  // namespace engine
