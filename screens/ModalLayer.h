// The base of every screen laid over another one (pause and loading, stage select, help).
//
// While it is in the running scene it claims every touch that reaches it, so nothing drawn
// below it reacts; menus that are its children are drawn above it and get their touches first.
// Life cycle: onEnter registers a swallowing one-by-one touch listener with scene-graph
// priority for this layer; onExit removes every listener registered for this layer.
#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Layer.h"

namespace morvek {

class ModalLayer : public engine::Layer {
public:
    static ModalLayer* create();
    bool init() override;
    void onEnter() override;
    void onExit() override;

    // Removes the layer from its parent with clean-up (its actions and timers stop). The close
    // button's callback, or called by a subclass to close itself.
    virtual void menuCloseCallBack(engine::Ref* sender);

protected:
    ModalLayer() = default;
    template <class T, class I>
    friend T* engine::makeRef(I&&);
};

}  // namespace morvek
