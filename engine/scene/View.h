// The view: the frame (physical pixels) and the design resolution that maps onto it.
//
// With ResolutionPolicy::FixedWidth the design width always spans the frame width; the visible
// design height follows the frame's aspect ratio (it replaces the design height). Scale factor
// = frame width / design width on both axes. The visible origin is (0, 0).
#pragma once

#include <string>

#include "engine/core/Types.h"

namespace engine {

enum class ResolutionPolicy { ExactFit, ShowAll, NoBorder, FixedWidth, FixedHeight };

class View {
public:
    explicit View(std::string title = "", Size frameSize = Size(540, 960));
    virtual ~View() = default;

    const std::string& getTitle() const { return title_; }
    // Physical size of the drawing surface in pixels.
    void setFrameSize(const Size& size);
    const Size& getFrameSize() const { return frameSize_; }

    void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
    // The effective design size (for FixedWidth: design width × visible height).
    const Size& getDesignResolutionSize() const { return designSize_; }
    ResolutionPolicy getResolutionPolicy() const { return policy_; }
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;
    float getScaleX() const { return scaleX_; }
    float getScaleY() const { return scaleY_; }

    // Frame pixel (origin top-left, y down) to design point (origin bottom-left, y up) and back.
    Vec2 frameToDesign(const Vec2& pixel) const;
    Vec2 designToFrame(const Vec2& point) const;

private:
    void update();
    std::string title_;
    Size frameSize_;
    Size requestedDesign_;
    Size designSize_;
    ResolutionPolicy policy_ = ResolutionPolicy::ShowAll;
    float scaleX_ = 1.f;
    float scaleY_ = 1.f;
    Vec2 viewportOrigin_;  // in frame pixels
};

}  // namespace engine
