// Interval actions (duration > 0 possible) and their composites.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/action/Action.h"
#include "engine/core/Types.h"

namespace engine {

class Animation;
class Sprite;
class SpriteFrame;

// Timing rule: the first step after startWithTarget counts as time 0 (update(0)), whatever its
// dt; every later step adds its dt. Progress t = elapsed / duration, snapped to 1 within
// TIME_EPSILON (duration 0: t = 1), and the action is done once elapsed reaches the duration.
// So an action of D seconds whose first step comes at frame k ends at frame k + D×60 under a
// fixed 1/60 s step; the manager gives an action its first step in the first update after it
// was added.
class ActionInterval : public FiniteTimeAction {
public:
    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    // Seconds since the first step (the first step itself counts as 0).
    float getElapsed() const { return float(elapsed_); }
    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override = 0;

protected:
    bool initWithDuration(float d);
    // step()'s clock: advances the elapsed time by dt (the first step after a start counts as 0)
    // and returns the progress to update with. isDone() is clockDone().
    float advanceClock(float dt) {
        if (firstTick_) {
            firstTick_ = false;
            elapsed_ = 0.0;
        } else {
            elapsed_ += dt;
        }
        float t = 1.f;
        if (elapsed_ + TIME_EPSILON < duration_) t = std::max(0.f, float(elapsed_ / duration_));
        return t;
    }
    bool clockDone() const { return elapsed_ + TIME_EPSILON >= duration_; }
    bool firstTick_ = true;  // before elapsed_: fills the gap after duration_
    double elapsed_ = 0.0;   // double: a long action summed from many small steps must not drift

    friend class RepeatForever;  // runs this clock for its inner action (RepeatForever::stepInner)
};

// Runs actions one after another; duration = sum. Zero-length members (instants) act exactly
// once, when reached, even when one long step jumps over them; their own step() and isDone()
// are never consulted.
//
// Timing is that of a chain of nested pairs ((a, b), c)...: each pair (a level of the chain,
// the outermost first) splits its time at its first member's duration, and a member's progress
// is worked out level by level from the outside in with the float operations, starts, stops and
// checks a chain of separate pair objects would make. The levels are records in one block this
// object owns, with the member list after them, so a step reads a line or two of records instead
// of one object per level. A member that is itself a plain Sequence (not a subclass, which may
// update otherwise) is walked in the same loop; a DelayTime member, whose update does nothing,
// is started and stopped but not updated.
class Sequence : public ActionInterval {
public:
    static Sequence* create(std::vector<FiniteTimeAction*> actions);
    // count actions from an array; null entries are skipped as in the other forms.
    static Sequence* create(FiniteTimeAction* const* actions, std::size_t count);
    template <class... A>
    static Sequence* create(FiniteTimeAction* first, A*... rest) {
        FiniteTimeAction* const actions[] = {first, rest...};
        return create(actions, 1 + sizeof...(rest));
    }
    Sequence* clone() const override;
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ~Sequence() override;
    bool canReleaseLater() const override;
    // The members in the order they run (at least two: a shorter list is padded with no-ops).
    std::size_t getMemberCount() const { return count_; }
    FiniteTimeAction* getMember(std::size_t i) const { return members()[i]; }

protected:
    bool initWithTwo(FiniteTimeAction* a, FiniteTimeAction* b);

private:
    enum class Kind : uint8_t {
        LEVEL,    // the next level of this chain (the first member of every level but the deepest)
        CALL,     // an action updated by a call
        CHAINED,  // a plain Sequence, walked in the same loop
        IDLE,     // a DelayTime: started and stopped, never updated
    };
    // One pair of the chain. Durations are fixed when the chain is built: a later setDuration()
    // on a member changes none of them, at any level alike.
    struct Level {
        float duration;   // seconds: length[0] + length[1], not below zero (level 0 runs on duration_)
        float length[2];  // seconds: the first member's duration (the next level's), the second's
        int8_t last;      // member being run, -1 before the level's first update of a run
        uint8_t flags;    // FIRED_FIRST/FIRED_SECOND: a zero-length member acted in this run; RUNNING
        Kind kind[2];
    };
    static constexpr uint8_t FIRED_FIRST = 1, FIRED_SECOND = 2;
    // Seconds: run()'s short descent takes levels whose first member is longer than this.
    static constexpr float DESCENT_MIN_LENGTH = 2.f * TIME_EPSILON;
    // Started and not stopped since; level 0 has target_ for it.
    static constexpr uint8_t RUNNING = 4;

    // count >= 2 non-null members, retained here.
    bool initWithMembers(FiniteTimeAction* const* members, std::size_t count);
    FiniteTimeAction** members() const { return reinterpret_cast<FiniteTimeAction**>(levels_ + (count_ - 1)); }
    // Member i (0: first, 1: second) of a level; null for the first member of a non-deepest level.
    FiniteTimeAction* memberOf(std::size_t level, int i) const;
    bool runs(std::size_t level) const { return level == 0 ? target_ != nullptr : (levels_[level].flags & RUNNING) != 0; }
    void startMember(std::size_t level, int i, Node* target);
    void stopMember(std::size_t level, int i);
    void updateMember(std::size_t level, int i, float t);
    // One update of the chain from `level` of `s` in; members that are chained Sequences continue
    // the same loop.
    static void run(Sequence* s, std::size_t level, float t);
    // Makes member `found` (!= last) of a level the one being run: finishes the first member or
    // rewinds the second one, then starts it. False when a member's callback stopped the level.
    bool switchTo(std::size_t level, int found, Node* target);

    // Forgets the idle window; any walk of the levels, start or stop does.
    void closeIdleWindow() {
        idleFrom_ = 1.f;
        idleTo_ = 0.f;
    }
    // After a walk from level 0 that ended at an idle member of length > 0 at `level`: the
    // span of level-0 time within which the same walk would again end there, changing nothing.
    void openIdleWindow(std::size_t level, int found);

    Level* levels_ = nullptr;  // count_ - 1 levels, outermost first, then count_ member pointers
    uint32_t count_ = 0;
    // Level-0 seconds (t × duration_): while an update's time falls in [idleFrom_, idleTo_], the
    // member being run is an idle one well inside its span, no level would switch, and the
    // update has nothing to do. The bounds keep a margin far above the rounding the levels'
    // arithmetic can add, so the decision is the one the full walk would make. Empty (from >
    // to) unless set by openIdleWindow; closed by every walk, start and stop.
    float idleFrom_ = 1.f;
    float idleTo_ = 0.f;
};

// Runs actions at the same time; duration = the longest.
class Spawn : public ActionInterval {
public:
    static Spawn* create(std::vector<FiniteTimeAction*> actions);
    // count actions from an array; null entries are skipped as in the other forms.
    static Spawn* create(FiniteTimeAction* const* actions, std::size_t count);
    template <class... A>
    static Spawn* create(FiniteTimeAction* first, A*... rest) {
        FiniteTimeAction* const actions[] = {first, rest...};
        return create(actions, 1 + sizeof...(rest));
    }
    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ~Spawn() override;
    bool canReleaseLater() const override;

protected:
    bool initWithTwo(FiniteTimeAction* a, FiniteTimeAction* b);
    FiniteTimeAction* one_ = nullptr;
    FiniteTimeAction* two_ = nullptr;
};

// Loop k of n covers [k·d, (k+1)·d) of the repeat's time, so loops never drift. RepeatForever
// hands the time past the end of a loop to the next one for the same reason.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    bool isDone() const override;
    ~Repeat() override;
    bool canReleaseLater() const override;

protected:
    FiniteTimeAction* inner_ = nullptr;
    unsigned times_ = 0;
    unsigned total_ = 0;
    float nextDt_ = 0.f;
};

class RepeatForever : public ActionInterval {
public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    void startWithTarget(Node* target) override;
    // Final: stepUntilDone() is the step itself and answers "not done" without asking isDone().
    void step(float dt) final;
    bool isDone() const final { return false; }
    bool stepUntilDone(float dt) final;
    ActionInterval* getInnerAction() const { return inner_; }
    ~RepeatForever() override;
    bool canReleaseLater() const override;

protected:
    ActionInterval* inner_ = nullptr;

private:
    // Whether the inner action's exact type is an engine interval known to keep the
    // ActionInterval clock as its step() and isDone(); then each loop's frame runs that clock
    // here and makes one call (the inner's update) instead of two. Fixed at creation: the
    // inner action never changes.
    bool clockedInner_ = false;
    static bool keepsIntervalClock(const ActionInterval* a);
    void stepInner(float dt) {
        if (clockedInner_) {
            inner_->update(inner_->advanceClock(dt));
        } else {
            inner_->step(dt);
        }
    }
    bool innerDone() const { return clockedInner_ ? inner_->clockDone() : inner_->isDone(); }
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float d);
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
    void update(float) override {}
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float d, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, previous_;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float d, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;

protected:
    Vec2 end_;
};

// A parabolic jump by `delta` with `jumps` hops of `height` each.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float d, const Vec2& delta, float height, int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 delta_, start_, previous_;
    float height_ = 0.f;
    int jumps_ = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float d, const Vec2& position, float height, int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;

protected:
    Vec2 end_;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float d, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float delta_ = 0.f, start_ = 0.f;
};

class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float d, float degrees);
    RotateTo* clone() const override;
    RotateTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float end_ = 0.f, start_ = 0.f, delta_ = 0.f;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float d, float s);
    static ScaleTo* create(float d, float sx, float sy);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float endX_ = 1.f, endY_ = 1.f, startX_ = 1.f, startY_ = 1.f;
};

class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float d, float s);
    static ScaleBy* create(float d, float sx, float sy);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;

protected:
    float byX_ = 1.f, byY_ = 1.f;
};

class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float d, uint8_t opacity);
    FadeTo* clone() const override;
    FadeTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t to_ = 255, from_ = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float d);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;  // a FadeOut
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float d);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;  // a FadeIn
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float d, uint8_t r, uint8_t g, uint8_t b);
    TintTo* clone() const override;
    TintTo* reverse() const override;  // null
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Color3B to_, from_;
};

// Cardinal spline through absolute control points, each segment an equal share of the time
// (tangent at a point = (1 − tension) / 2 × (next − previous)); CatmullRomTo uses tension 0.5.
// Relative like MoveBy: movement the node gets from elsewhere meanwhile adds on top.
class CardinalSplineTo : public ActionInterval {
public:
    static CardinalSplineTo* create(float d, std::vector<Vec2> points, float tension);
    CardinalSplineTo* clone() const override;
    CardinalSplineTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    const std::vector<Vec2>& getPoints() const { return points_; }

protected:
    virtual void updatePosition(const Vec2& p);
    std::vector<Vec2> points_;
    float tension_ = 0.f;
    float deltaT_ = 0.f;
    Vec2 previous_, accumulated_;
};

class CatmullRomTo : public CardinalSplineTo {
public:
    static CatmullRomTo* create(float d, std::vector<Vec2> points);
    CatmullRomTo* clone() const override;
};

// Shows the frames of an Animation on a Sprite target.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    Animate* clone() const override;
    Animate* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    Animation* getAnimation() const { return animation_; }
    ~Animate() override;

protected:
    Animation* animation_ = nullptr;        // retained
    SpriteFrame* originalFrame_ = nullptr;  // retained while running when the frame is to be restored
    std::vector<float> splitTimes_;
    int nextFrame_ = 0;
    unsigned executedLoops_ = 0;

private:
    // Quiet window: while an update before the end has max(0, t × duration) in [quietFrom_,
    // quietTo_] (seconds) and the animation still has the frame count, loop count and delay the
    // window was worked out for, the update would change nothing (no loop restart, no frame
    // due), so it returns at once. Opened by an update that ran in full before the end, as the
    // span over which that update's decisions stay the same; empty (from > to) after a start.
    // Exact, not estimated: the bounds are checked with the update's own expressions
    // (loopAt, frameDue), which are monotone in the time.
    float quietFrom_ = 1.f;
    float quietTo_ = 0.f;
    int quietFrames_ = 0;
    unsigned quietLoops_ = 0;
    float quietDelay_ = 0.f;
    // The loop a time (seconds, >= 0) falls in, for a loop of loopLength > 0 seconds.
    static unsigned loopAt(float time, float loopLength, unsigned loops) {
        // The quotient is positive (time >= 0, loopLength > 0), so truncation is its floor.
        return std::min(unsigned((time + TIME_EPSILON) / loopLength), loops - 1);
    }
    // Whether frame i starts at or before inLoop seconds into a loop.
    bool frameDue(int i, float inLoop) const { return splitTimes_[std::size_t(i)] <= inLoop + TIME_EPSILON; }
    // update() past the quiet window's test.
    void updateInFull(float t);
    // At most this many floats openQuietWindow steps its estimated bound down by; past them it
    // leaves the window shut (the full update then runs, which is always right).
    static constexpr int QUIET_BOUND_STEPS = 16;
    // After an update at `time` (seconds, >= 0) in loop `loop` that ran in full.
    void openQuietWindow(float time, unsigned loop, int frames, unsigned loops, float delay, float loopLength);
    bool isQuiet(float time, unsigned loop, unsigned loops, float loopLength) const {
        return loopAt(time, loopLength, loops) == loop &&
               (nextFrame_ >= quietFrames_ || !frameDue(nextFrame_, time - float(loop) * loopLength));
    }

    // The target as a sprite (null when it is none), looked up at each start and whenever the
    // target changes: a frame loop updates every frame, and the type check costs more than the
    // rest of the update.
    Sprite* targetSprite() { return target_ == spriteOf_ ? sprite_ : lookUpSprite(); }
    Sprite* lookUpSprite();
    const Node* spriteOf_ = nullptr;
    Sprite* sprite_ = nullptr;
};

// Wraps an action and scales its time by a factor that may change while it runs.
class Speed : public Action {
public:
    static Speed* create(ActionInterval* action, float speed);
    Speed* clone() const override;
    Speed* reverse() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override;
    float getSpeed() const { return speed_; }
    void setSpeed(float s) { speed_ = s; }
    ActionInterval* getInnerAction() const { return inner_; }
    ~Speed() override;
    bool canReleaseLater() const override;

protected:
    ActionInterval* inner_ = nullptr;
    float speed_ = 1.f;
};

// Keeps the followed node at the centre of the window by moving the target (a layer whose child
// it is), the layer's position clamped to [window − world max, −world origin] so the world
// rectangle keeps covering the window; a zero rectangle means no bounds, and on an axis where
// the world is smaller than the window the layer is left where it is. Done once the followed
// node stops running.
class Follow : public Action {
public:
    static Follow* create(Node* followed, const Rect& worldRect = Rect());
    Follow* clone() const override;
    Follow* reverse() const override;
    void step(float dt) override;
    bool isDone() const override;
    void stop() override;
    ~Follow() override;
    // Its destruction releases the followed node, which may end it.
    bool canReleaseLater() const override { return false; }

protected:
    Node* followed_ = nullptr;  // retained
    Rect worldRect_;
    bool bounded_ = false;
    Vec2 halfScreen_, fullScreen_;
    float leftBoundary_ = 0.f, rightBoundary_ = 0.f, topBoundary_ = 0.f, bottomBoundary_ = 0.f;
};

// A game-defined interval action: the function receives the progress in [0, 1] every frame.
class ActionTween : public ActionInterval {
public:
    static ActionTween* create(float d, std::function<void(Node* target, float t)> fn);
    ActionTween* clone() const override;
    ActionTween* reverse() const override;  // runs the function with 1 - t
    // The function's captures may own anything.
    bool canReleaseLater() const override { return false; }
    void update(float t) override;

protected:
    std::function<void(Node*, float)> fn_;
    bool reversed_ = false;
};

}  // namespace engine
