// Layers: a full-window node (content size = window size, anchor ignored) and a solid colour layer.
#pragma once

#include "engine/scene/Node.h"

namespace engine {

class Layer : public Node {
public:
    static Layer* create();
    bool init() override;

protected:
    Layer();
    template <class T, class I>
    friend T* makeRef(I&&);
};

// A solid rectangle of one colour covering its content size.
class LayerColor : public Layer {
public:
    static LayerColor* create();
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);
    bool init() override;
    virtual bool initWithColor(const Color4B& color, float width, float height);
    virtual bool initWithColor(const Color4B& color);

    void draw(Renderer& renderer, const AffineTransform& nodeToWorld, uint8_t displayedOpacity) override;

protected:
    LayerColor();
    template <class T, class I>
    friend T* makeRef(I&&);
};

}  // namespace engine
