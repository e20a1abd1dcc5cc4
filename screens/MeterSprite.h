// A horizontal gauge of two pictures: the empty gauge (this sprite's own frame) and, laid over
// its centre, a bar that reveals the full gauge from the left edge up to a percentage.
//
// The bar is the only child: a ProgressTimer of the full sprite with z-order and tag
// PROGRESS_TAG, midpoint (0, 0) and change rate (1, 0). A new gauge shows 100 %.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Sprite.h"

namespace engine {
class ProgressTimer;
}

namespace morvek {

class MeterSprite : public engine::Sprite {
public:
    static constexpr int PROGRESS_TAG = 1;
    static constexpr int PROGRESS_Z = 1;
    static constexpr float MIN_PERCENTAGE = 0.f;
    static constexpr float MAX_PERCENTAGE = 100.f;

    // Frame names of the sprite-frame cache. Null when either name is empty or missing.
    static MeterSprite* create(const std::string& emptyFrame, const std::string& fullFrame);
    virtual bool initWithFrameNames(const std::string& emptyFrame, const std::string& fullFrame);

    // Clamped into 0..100.
    void setPercentage(float percentage);
    // The bar's percentage, or 0 without a bar.
    float getPercentage() const;
    engine::ProgressTimer* getProgress() const;

protected:
    MeterSprite() = default;
    template <class T, class I>
    friend T* engine::makeRef(I&&);
};

}  // namespace morvek
