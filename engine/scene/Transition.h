// Scene transitions. A transition is itself a scene that holds the outgoing and incoming scenes
// for its duration; the director swaps it for the incoming scene when it ends.
//
// Hook order across a transition: out.onExitTransitionDidStart, in.onEnter, (duration passes),
// out.onExit, in.onEnterTransitionDidFinish.
#pragma once

#include "engine/scene/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    Scene* getInScene() const { return inScene_; }
    float getDuration() const { return duration_; }
    // Called by the director when it starts the transition.
    virtual void start(Scene* outScene);
    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) override;
    // Counts the transition's time; finishes it once the duration has passed.
    void update(float dt) override;
    // True once the in-scene has been told the transition is over.
    bool isFinished() const { return finished_; }

protected:
    TransitionScene();
    ~TransitionScene() override;
    friend class Director;
    bool initWithDuration(float duration, Scene* inScene);
    // out.onExit + cleanup, in.onEnterTransitionDidFinish; does not touch the director.
    void finish();
    bool finished_ = false;
    float elapsed_ = 0.f;
    float duration_ = 0.f;
    Scene* inScene_ = nullptr;   // retained
    Scene* outScene_ = nullptr;  // retained
};

// Fades the outgoing scene to a colour over half the duration, then the incoming one in.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene);
    static TransitionFade* create(float duration, Scene* scene, const Color3B& color);
    void visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) override;
    // 0 at the start, 1 at the end.
    float getProgress() const { return duration_ > 0.f ? elapsed_ / duration_ : 1.f; }

protected:
    Color3B color_ = Color3B::BLACK;
    template <class T, class I>
    friend T* makeRef(I&&);
};

}  // namespace engine
