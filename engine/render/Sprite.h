// A node that shows a sprite frame (or a whole texture). Content size = the frame's original
// (untrimmed) size in points; the trimmed rectangle is drawn at its offset inside it.
#pragma once

#include <string>

#include "engine/render/Quad.h"
#include "engine/scene/Node.h"

namespace engine {

class Texture2D;
class SpriteFrame;

class Sprite : public Node {
public:
    static Sprite* create();                              // empty sprite, no texture
    static Sprite* create(const std::string& imageFile);  // through TextureCache / search paths
    static Sprite* createWithSpriteFrameName(const std::string& frameName);
    static Sprite* createWithSpriteFrame(SpriteFrame* frame);
    static Sprite* createWithTexture(Texture2D* texture);

    bool init() override;
    virtual bool initWithFile(const std::string& imageFile);
    virtual bool initWithSpriteFrameName(const std::string& frameName);
    virtual bool initWithSpriteFrame(SpriteFrame* frame);
    virtual bool initWithTexture(Texture2D* texture);

    virtual void setSpriteFrame(SpriteFrame* frame);
    void setSpriteFrame(const std::string& frameName);  // ignored when the frame is missing
    SpriteFrame* getSpriteFrame() const { return frame_.get(); }
    // Shows the whole texture (content size follows it).
    virtual void setTexture(Texture2D* texture);
    Texture2D* getTexture() const;

    virtual void setFlippedX(bool f) { flippedX_ = f; }
    virtual void setFlippedY(bool f) { flippedY_ = f; }
    bool isFlippedX() const { return flippedX_; }
    bool isFlippedY() const { return flippedY_; }

    // The picture's rectangle in node space (trim offset and flips applied) with its texture
    // coordinates; false when the sprite shows nothing.
    bool getQuad(SpriteQuad& out) const;
    // Vertex colour: the tint with the drawn opacity (straight alpha).
    Color4B drawColor(uint8_t displayedOpacity) const { return Color4B(color_, displayedOpacity); }

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    Sprite();
    ~Sprite() override;
    template <class T, class I>
    friend T* makeRef(I&&);
    RefPtr<SpriteFrame> frame_;
    bool flippedX_ = false;
    bool flippedY_ = false;
};

}  // namespace engine
