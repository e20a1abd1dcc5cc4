// Actions: things that change a node over time, driven by the ActionManager once per frame.
//
// A finite-time action with duration D receives update(t) with t in [0, 1]; an instant action
// (D = 0) acts in update(1) — so inside a Sequence or Spawn it acts exactly when the composite
// reaches it. An action run on a node is retained by the manager until it is done or stopped;
// stopping an already finished or stopped action is harmless.
#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int INVALID_TAG = -1;

    virtual Action* clone() const = 0;
    // The action that undoes this one, or null when there is none.
    virtual Action* reverse() const = 0;

    virtual bool isDone() const;
    virtual void startWithTarget(Node* target);
    virtual void stop();
    // Advance by dt seconds.
    virtual void step(float dt);
    // The manager's call each frame: step(dt), then whether the action is done. An override
    // must answer as isDone() would right after that step (isDone() reads state only).
    virtual bool stepUntilDone(float dt) {
        step(dt);
        return isDone();
    }
    // Progress in [0, 1].
    virtual void update(float t);
    // Whether the manager may put off this action's last release to a later frame: true when
    // destroying it only frees memory (its own, its members', the animations and frames it
    // holds) and touches no node. An action whose destruction may end objects that act on the
    // world (a function whose captures may own nodes, a retained node) says false and is
    // released at once; composites say true only when all their members do.
    virtual bool canReleaseLater() const { return true; }

    Node* getTarget() const { return target_; }
    void setTarget(Node* t) { target_ = t; }
    Node* getOriginalTarget() const { return originalTarget_; }
    int getTag() const { return tag_; }
    void setTag(int tag) { tag_ = tag; }

protected:
    Action() = default;
    // Field order: the tag first fills the four bytes after the reference count, so target_
    // and the derived classes' stepping fields (duration, elapsed time, a sequence's state) sit
    // close together — a running tree is stepped every frame and each object's reads should
    // fall in as few cache lines as possible.
    int tag_ = INVALID_TAG;
    Node* target_ = nullptr;  // not retained: the manager keeps the node alive
    Node* originalTarget_ = nullptr;
};

class FiniteTimeAction : public Action {
public:
    // Slack (seconds) for comparisons of accumulated time: 30 steps of 1/60 s reach 0.5 s even
    // when the float sum falls a hair short. Far below one frame, far above rounding error.
    static constexpr float TIME_EPSILON = 1e-4f;

    float getDuration() const { return duration_; }
    void setDuration(float d) { duration_ = d; }
    FiniteTimeAction* clone() const override = 0;
    FiniteTimeAction* reverse() const override = 0;

protected:
    float duration_ = 0.f;
};

// Per-target action lists, in the order the actions were added; targets are stepped in the
// order they got their first action. Actions on paused targets do not advance.
//
// addAction calls startWithTarget at once; the action's first step (its time 0) comes in the
// next update(). Actions and targets added during update() wait for the next one. A target is
// retained while it has actions (so a node whose actions were not cleaned up stays alive until
// they end or are stopped), and stepping never frees a node or action it is still using:
// actions may stop themselves, each other or remove their node from inside a step. A finished
// action is stopped and released; removing an action calls its stop().
//
// The manager's last reference to a finished or removed action is dropped a few actions an
// update later rather than at once (see retire()), so a frame that ends many action trees does
// not pay for destroying all of them: the action stops at the same moment, only the freeing
// moves. Actions that are not canReleaseLater() are released at once.
class ActionManager {
public:
    ActionManager();
    ~ActionManager();

    void addAction(Action* action, Node* target, bool paused);
    void removeAllActions();
    void removeAllActionsFromTarget(Node* target);
    void removeAction(Action* action);
    void removeActionByTag(int tag, Node* target);  // the first one with the tag
    void removeAllActionsByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    std::size_t getNumberOfRunningActionsInTarget(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isTargetPaused(const Node* target) const;
    // Steps every running action; actions may add or remove actions (their own included).
    void update(float dt);

private:
    struct TargetActions;
    std::unordered_map<const Node*, std::unique_ptr<TargetActions>> targets_;
    // The entries of targets_ in the order their targets first got an action (an update walks
    // these without a table search per target).
    std::vector<TargetActions*> order_;
    bool updating_ = false;
    // Slots nulled since the last clean-up at the end of update(); the clean-up runs only when
    // there are any (only update() and removals during it null a slot, and a target's list
    // empties only by losing slots).
    std::size_t holes_ = 0;
    // The action update() is stepping, and the manager's references to it dropped (by retire())
    // during that step: they are released once the step has returned, so a step that stops its
    // own action never runs on a freed object. Any other action retire() releases at once.
    Action* stepping_ = nullptr;
    unsigned steppingDropped_ = 0;

    // Takes over the manager's reference to a stopped action that left the tables.
    void retire(Action* action);
    // Releases the oldest retired actions: RETIRE_PER_UPDATE, or 1/RETIRE_SHARE of the list when
    // that is more, so the list shrinks geometrically when it is long and cannot grow without bound.
    void releaseRetired();
    // Stops each action of a list already taken out of the tables, retires it and empties the list.
    void stopAndRetire(std::vector<Action*>& list);
    static constexpr std::size_t RETIRE_PER_UPDATE = 8;
    static constexpr std::size_t RETIRE_SHARE = 8;
    // Stopped actions whose last release by the manager is pending, oldest first. They hold no
    // reference to their old target (stop() cleared it) and their destructors do not touch it.
    std::vector<Action*> retired_;
    std::vector<Action*> releasing_;  // releaseRetired's batch, kept for its storage
};

}  // namespace engine
