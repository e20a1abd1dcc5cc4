// Director: the singleton, scene switching and the frame loop.
#include "engine/scene/Director.h"

#include <utility>

#include "engine/action/Action.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/Transition.h"

namespace engine {

namespace {
Director* g_director = nullptr;
const Color4B CLEAR_COLOR(0, 0, 0, 255);
}  // namespace

Director* Director::getInstance() {
    if (!g_director) g_director = new Director();
    return g_director;
}

void Director::resetInstance() {
    Director* d = g_director;
    if (!d) return;
    // Tear down while every service still exists: node destructors reach the scheduler, the
    // action manager and the dispatcher through getInstance().
    d->purgeScenes();
    // Work other threads posted before the scenes ended (a loading thread the leaving scene
    // waited for) runs now, while the services its references reach still exist.
    d->scheduler_->drainMainThreadQueue();
    for (auto& [id, touch] : d->touches_) touch->release();
    d->touches_.clear();
    AutoreleasePool::instance().clear();
    d->actionManager_->removeAllActions();
    d->eventDispatcher_->removeAllEventListeners();
    d->scheduler_->unscheduleAll();
    AutoreleasePool::instance().clear();
    g_director = nullptr;
    delete d;
}

Director::Director()
    : scheduler_(std::make_unique<Scheduler>()),
      actionManager_(std::make_unique<ActionManager>()),
      eventDispatcher_(std::make_unique<EventDispatcher>()) {}

Director::~Director() = default;

void Director::setView(View* view) {
    view_.reset(view);
}

// ---- scenes ---------------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    if (!scene) {
        ENGINE_WARN("Director::runWithScene: null scene (check the scene factory's result)");
        return;
    }
    if (runningScene_ || nextScene_) {
        ENGINE_WARN("Director::runWithScene: a scene is already running; use replaceScene");
        replaceScene(scene);
        return;
    }
    // The first scene starts at once, so it is running before the first frame.
    scene->retain();
    nextScene_ = scene;
    setNextScene();
}

void Director::replaceScene(Scene* scene) {
    if (!scene) {
        ENGINE_WARN("Director::replaceScene: null scene (check the scene factory's result)");
        return;
    }
    if (scene == nextScene_) return;
    scene->retain();
    if (nextScene_) nextScene_->release();
    nextScene_ = scene;
}

void Director::end() {
    purgePending_ = true;
}

void Director::setNextScene() {
    Scene* next = std::exchange(nextScene_, nullptr);
    if (!next) return;
    Scene* old = std::exchange(runningScene_, nullptr);  // the running reference moves here

    if (auto* oldTransition = dynamic_cast<TransitionScene*>(old)) {
        // Superseded before its end: complete it, so its in-scene is the scene that leaves.
        oldTransition->finish();
        Scene* in = oldTransition->getInScene();
        in->retain();
        oldTransition->onExit();
        oldTransition->cleanup();
        oldTransition->release();
        old = in;
    }

    if (old == next) {
        // Replacing a scene by itself: it simply stays.
        old->release();
        runningScene_ = next;
        return;
    }

    if (auto* transition = dynamic_cast<TransitionScene*>(next)) {
        // The transition holds the old scene and runs its exit hooks over its duration.
        transition->start(old);
        if (old) old->release();
    } else if (old) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
        old->release();
    }
    runningScene_ = next;
    next->onEnter();
    next->onEnterTransitionDidFinish();
}

void Director::transitionFinished(TransitionScene* transition) {
    if (runningScene_ != transition) return;
    Scene* in = transition->getInScene();
    in->retain();
    runningScene_ = in;
    // The transition's own update is running this; the scheduler and the node wrapper keep it
    // alive until that call returns.
    transition->onExit();
    transition->cleanup();
    transition->release();
}

void Director::purgeScenes() {
    if (Scene* pending = std::exchange(nextScene_, nullptr)) pending->release();
    if (Scene* old = std::exchange(runningScene_, nullptr)) {
        old->onExitTransitionDidStart();
        old->onExit();
        old->cleanup();
        old->release();
    }
}

// ---- frame loop -----------------------------------------------------------------------------

void Director::pause() {
    paused_ = true;
}

void Director::resume() {
    paused_ = false;
}

void Director::mainLoop(float dt, bool draw) {
    scheduler_->drainMainThreadQueue();
    if (!animating_) return;
    if (!paused_) {
        // Actions move first so timers and updates see this frame's positions.
        actionManager_->update(dt * scheduler_->getTimeScale());
        scheduler_->update(dt);
    }
    if (purgePending_) {
        purgePending_ = false;
        purgeScenes();
    } else if (nextScene_) {
        setNextScene();
    }
    if (draw && renderer_) drawScene();
    AutoreleasePool::instance().clear();
    ++totalFrames_;
    elapsed_ += dt;
}

void Director::drawScene() {
    if (!renderer_) return;
    renderer_->clear(CLEAR_COLOR);
    if (runningScene_) runningScene_->visit(*renderer_, AffineTransform::IDENTITY, 255);
    renderer_->present();
}

// ---- sizes ----------------------------------------------------------------------------------

Size Director::getWinSize() const {
    return view_ ? view_->getDesignResolutionSize() : Size();
}

Size Director::getWinSizeInPixels() const {
    return getWinSize() * contentScaleFactor_;
}

Size Director::getVisibleSize() const {
    return view_ ? view_->getVisibleSize() : Size();
}

Vec2 Director::getVisibleOrigin() const {
    return view_ ? view_->getVisibleOrigin() : Vec2();
}

}  // namespace engine
