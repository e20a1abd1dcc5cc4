// The director owns the running scene, the view, the scheduler, the action manager and the
// event dispatcher, and advances them one frame at a time through mainLoop(dt).
//
// One frame (mainLoop): main-thread queue; then, unless paused, actions and the scheduler
// (updates, then timers), both scaled by the scheduler's time scale; the scene switch if one is
// pending; drawing (when a renderer is set and the frame is to be drawn); the autorelease pool
// drain. While animation is stopped only the main-thread queue runs.
//
// Scene switches: runWithScene on an empty director takes effect at once; replaceScene at the
// end of the frame. Without a transition the old scene gets onExitTransitionDidStart, onExit and
// cleanup, then the new one onEnter and onEnterTransitionDidFinish. A TransitionScene becomes
// the running scene until its duration has passed; then its in-scene (already entered) takes
// its place. Replacing during a transition first completes it. Touches are delivered to the
// running scene's tree only, so nodes inside a transition get no new touches. Tests step it with a fixed dt;
// the desktop program drives it from FrameClock.
#pragma once

#include <functional>
#include <map>
#include <memory>

#include "engine/core/Types.h"
#include "engine/scene/View.h"

namespace engine {

class Scene;
class Scheduler;
class ActionManager;
class EventDispatcher;
class Renderer;
class Node;
class Touch;
class TransitionScene;

class Director {
public:
    static Director* getInstance();
    // Ends the running scene, drops everything the director holds and starts afresh (tests).
    static void resetInstance();

    void setView(View* view);  // takes ownership
    View* getView() const { return view_.get(); }
    // Optional; when null nothing is drawn.
    void setRenderer(Renderer* renderer) { renderer_ = renderer; }
    Renderer* getRenderer() const { return renderer_; }

    void runWithScene(Scene* scene);
    // Replaces the running scene at the end of the current frame (a TransitionScene runs first).
    void replaceScene(Scene* scene);
    Scene* getRunningScene() const { return runningScene_; }
    // The scene that will be running after a pending replace (or the running one).
    Scene* getNextScene() const { return nextScene_ ? nextScene_ : runningScene_; }
    // Exits the running scene and drops it (at the end of the frame).
    void end();

    // Pausing stops timers, updates and actions; touches are still delivered.
    void pause();
    void resume();
    bool isPaused() const { return paused_; }
    // The frame loop: while stopped, mainLoop does nothing (the program keeps polling events).
    void stopAnimation() { animating_ = false; }
    void startAnimation() { animating_ = true; }
    bool isAnimating() const { return animating_; }

    void setAnimationInterval(float seconds) { animationInterval_ = seconds; }
    float getAnimationInterval() const { return animationInterval_; }
    void setDisplayStats(bool on) { displayStats_ = on; }
    bool isDisplayStats() const { return displayStats_; }
    void setContentScaleFactor(float f) { contentScaleFactor_ = f; }
    float getContentScaleFactor() const { return contentScaleFactor_; }

    // Design-space sizes from the view; (0, 0) without one.
    Size getWinSize() const;
    Size getWinSizeInPixels() const;
    Size getVisibleSize() const;
    Vec2 getVisibleOrigin() const;

    Scheduler* getScheduler() const { return scheduler_.get(); }
    ActionManager* getActionManager() const { return actionManager_.get(); }
    EventDispatcher* getEventDispatcher() const { return eventDispatcher_.get(); }

    // Advances one frame of dt seconds. `draw` = false skips drawing this frame.
    void mainLoop(float dt, bool draw = true);
    uint64_t getTotalFrames() const { return totalFrames_; }
    // Seconds simulated so far (sum of dt of frames that ran).
    double getElapsedTime() const { return elapsed_; }

    // Draws the running scene into the renderer's current target (used by mainLoop and capture).
    void drawScene();

    // Touch input in frame pixels (origin top-left), e.g. from the window; converted through the
    // view. id distinguishes fingers (single-touch listeners follow the first one down).
    void handleTouchBegan(int id, const Vec2& pixel);
    void handleTouchMoved(int id, const Vec2& pixel);
    void handleTouchEnded(int id, const Vec2& pixel);
    void handleTouchCancelled(int id, const Vec2& pixel);
    // The same in design points (origin bottom-left): what tests and scripts inject.
    void injectTouchBegan(int id, const Vec2& point);
    void injectTouchMoved(int id, const Vec2& point);
    void injectTouchEnded(int id, const Vec2& point);
    void injectTouchCancelled(int id, const Vec2& point);

private:
    Director();
    ~Director();
    friend class TransitionScene;
    void setNextScene();
    // Called by a transition that has run its course: its (already entered) in-scene becomes the
    // running scene at once and the transition leaves.
    void transitionFinished(TransitionScene* transition);
    // Ends the running scene (exit hooks, clean-up) and drops it; also drops a pending one.
    void purgeScenes();
    void dispatchTouch(int phase, int id, const Vec2& point);

    std::unique_ptr<View> view_;
    Renderer* renderer_ = nullptr;
    std::unique_ptr<Scheduler> scheduler_;
    std::unique_ptr<ActionManager> actionManager_;
    std::unique_ptr<EventDispatcher> eventDispatcher_;
    Scene* runningScene_ = nullptr;  // retained
    Scene* nextScene_ = nullptr;     // retained
    bool sendCleanupToScene_ = false;
    bool paused_ = false;
    bool animating_ = true;
    bool displayStats_ = false;
    bool purgePending_ = false;
    float animationInterval_ = 1.f / 60.f;
    float contentScaleFactor_ = 1.f;
    uint64_t totalFrames_ = 0;
    double elapsed_ = 0.0;
    std::map<int, Touch*> touches_;  // fingers down, by id; retained
};

}  // namespace engine
