/*
 * Shows two scenes for a set time, then lets the outgoing one go. The incoming scene is retained
 * at init and the outgoing one in start; neither becomes a child, so hooks and drawing are passed
 * on to them by hand. onEnter schedules the per-frame update, which adds up time until finish
 * drops the outgoing scene, and only then is the director told. From then on finished_ stops
 * onExit and cleanup from reaching the incoming scene, which lives on.
 */
#include "engine/scene/Transition.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Director.h"

namespace engine {

namespace {
// Same margin as the scheduler's timers: a 0.5 s transition ends on frame 30 at 60 Hz.
constexpr float TRANSITION_EPSILON = 1e-6f;
}  // namespace

TransitionScene::TransitionScene() = default;

TransitionScene::~TransitionScene() {
    if (outScene_) outScene_->release();
    if (inScene_) inScene_->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* inScene) {
    if (!inScene) {
        ENGINE_WARN("TransitionScene: no incoming scene (check the scene factory's result)");
        return false;
    }
    if (!Scene::init()) return false;
    // A negative duration becomes 0, which ends the transition on its first update.
    duration_ = std::max(0.f, duration);
    inScene->retain();
    inScene_ = inScene;
    return true;
}

void TransitionScene::start(Scene* outScene) {
    if (outScene == inScene_) outScene = nullptr;  // replacing a scene by itself: nothing leaves
    // Retained before the old one is released, so passing the scene already held cannot destroy
    // it.
    if (outScene) outScene->retain();
    if (outScene_) outScene_->release();
    outScene_ = outScene;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    scheduleUpdate();
    if (outScene_ && outScene_->isRunning()) outScene_->onExitTransitionDidStart();
    if (!inScene_->isRunning()) inScene_->onEnter();
}

void TransitionScene::update(float dt) {
    if (finished_) return;
    elapsed_ = std::min(duration_, elapsed_ + dt);
    if (elapsed_ + TRANSITION_EPSILON < duration_) return;
    // Snaps away the margin, so a progress computed from elapsed_ ends at exactly 1.
    elapsed_ = duration_;
    finish();
    Director::getInstance()->transitionFinished(this);
}

void TransitionScene::finish() {
    if (finished_) return;
    // Set before any hook runs, so a hook that leads back here returns at once.
    finished_ = true;
    unscheduleUpdate();
    // The member is emptied first, so hooks run below find no outgoing scene here; its reference
    // moves to `out` and is released last.
    if (Scene* out = std::exchange(outScene_, nullptr)) {
        if (out->isRunning()) out->onExit();
        out->cleanup();
        out->release();
    }
    if (inScene_->isRunning()) inScene_->onEnterTransitionDidFinish();
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (finished_) return;
    // Left before the end (the director was reset or ended): both scenes leave with it.
    if (outScene_ && outScene_->isRunning()) outScene_->onExit();
    // The outgoing scene had its onExitTransitionDidStart in onEnter; the incoming one still needs
    // it before onExit.
    if (inScene_->isRunning()) {
        inScene_->onExitTransitionDidStart();
        inScene_->onExit();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (finished_) return;
    if (outScene_) outScene_->cleanup();
    inScene_->cleanup();
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    Scene::visit(renderer, parentToWorld, parentOpacity);
    if (outScene_) outScene_->visit(renderer, parentToWorld, parentOpacity);
    inScene_->visit(renderer, parentToWorld, parentOpacity);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene) {
    return create(duration, scene, Color3B::BLACK);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    return makeRef<TransitionFade>([&](TransitionFade* t) {
        if (!t->initWithDuration(duration, scene)) return false;
        t->color_ = color;
        return true;
    });
}

// Replaces the base drawing, so just one of the two scenes is visited each frame.
void TransitionFade::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!visible_) return;
    // First half: the outgoing scene under a rising veil; second half: the incoming one under a
    // falling veil. The veil is opaque at the midpoint.
    const float progress = std::clamp(getProgress(), 0.f, 1.f);
    float veil = 0.f;
    if (progress < 0.5f) {
        if (outScene_) outScene_->visit(renderer, parentToWorld, parentOpacity);
        veil = progress * 2.f;
    } else {
        inScene_->visit(renderer, parentToWorld, parentOpacity);
        veil = (1.f - progress) * 2.f;
    }
    // Adding 0.5 rounds to nearest: at progress 0.25 the veil is 0.5, and a parent opacity of 255
    // gives 128. At progress 1 alpha is 0 and no quad is drawn.
    const uint8_t alpha = uint8_t(std::clamp(veil, 0.f, 1.f) * float(parentOpacity) + 0.5f);
    if (alpha == 0) return;

    const Size win = Director::getInstance()->getWinSize();
    const Color4B c(color_, alpha);
    const Vec2 p0 = parentToWorld.apply(Vec2(0.f, 0.f));
    const Vec2 p1 = parentToWorld.apply(Vec2(win.width, 0.f));
    const Vec2 p2 = parentToWorld.apply(Vec2(win.width, win.height));
    const Vec2 p3 = parentToWorld.apply(Vec2(0.f, win.height));
    // Two triangles sharing the p0-p2 diagonal cover the window.
    const Vertex quad[6] = {{p0, c, {}}, {p1, c, {}}, {p2, c, {}}, {p0, c, {}}, {p2, c, {}}, {p3, c, {}}};
    renderer.drawTriangles(nullptr, quad, 6);
}

}  // namespace engine
