// A bar that shows part of a sprite: the sprite cropped to `percentage` of its size, growing
// from the midpoint side. Per axis, with change rate r (0: that axis is always whole, 1: it
// follows the percentage) the shown fraction is f = 1 − r·(1 − percentage/100), placed as
// [m − m·f, m + (1 − m)·f] of the size for midpoint m. So midpoint (0, 0) with rate (1, 0)
// reveals from the left edge; midpoint (1, 0) from the right; (0.5, 0.5) from the centre.
//
// The timer draws the sprite in its own space (the sprite's position, scale and rotation are
// not used; its frame, flips, colour and opacity are). Content size = the sprite's.
#pragma once

#include "engine/render/Sprite.h"
#include "engine/scene/Node.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { Bar };

    static ProgressTimer* create(Sprite* sprite);
    bool initWithSprite(Sprite* sprite);

    void setType(Type type) { type_ = type; }
    Type getType() const { return type_; }
    void setMidpoint(const Vec2& midpoint);  // each component clamped to 0..1
    const Vec2& getMidpoint() const { return midpoint_; }
    void setBarChangeRate(const Vec2& rate);  // each component clamped to 0..1
    const Vec2& getBarChangeRate() const { return barChangeRate_; }
    void setPercentage(float percentage);  // clamped to 0..100
    float getPercentage() const { return percentage_; }
    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return sprite_.get(); }
    // Tints the sprite.
    void setColor(const Color3B& color) override;

    // The shown part of the content, in node space (empty size when nothing shows).
    Rect getShownRect() const;

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    ProgressTimer();
    template <class T, class I>
    friend T* makeRef(I&&);

private:
    RefPtr<Sprite> sprite_;
    Type type_ = Type::Bar;
    Vec2 midpoint_{0.5f, 0.5f};
    Vec2 barChangeRate_{1.f, 1.f};
    float percentage_ = 0.f;
};

}  // namespace engine
