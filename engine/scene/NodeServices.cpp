// Node: scheduled callbacks, actions and the physics body, forwarded to the director's services.
#include <utility>

#include "engine/action/Action.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scheduler.h"

namespace engine {

namespace {
Scheduler* scheduler() {
    return Director::getInstance()->getScheduler();
}
ActionManager* actions() {
    return Director::getInstance()->getActionManager();
}
}  // namespace

void Node::scheduleUpdate() {
    scheduleUpdateWithPriority(0);
}

void Node::scheduleUpdateWithPriority(int priority) {
    // The node is retained for the call so update() may remove (and so release) the node itself.
    scheduler()->scheduleUpdate(
        [this](float dt) {
            RefPtr<Node> keep(this);
            update(dt);
        },
        this, priority, !running_);
    inScheduler_ = true;
    updateScheduled_ = true;
}

void Node::unscheduleUpdate() {
    if (inScheduler_) scheduler()->unscheduleUpdate(this);
    updateScheduled_ = false;
}

void Node::update(float) {}

void Node::schedule(std::function<void(float)> callback, float interval, const std::string& key) {
    schedule(std::move(callback), interval, Scheduler::REPEAT_FOREVER, 0.f, key);
}

void Node::schedule(std::function<void(float)> callback, float interval, unsigned repeat, float delay,
                    const std::string& key) {
    if (!callback) return;
    scheduler()->schedule(
        [this, cb = std::move(callback)](float dt) {
            RefPtr<Node> keep(this);
            cb(dt);
        },
        this, interval, repeat, delay, !running_, key);
    inScheduler_ = true;
}

void Node::scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
    schedule(std::move(callback), 0.f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    if (inScheduler_) scheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return inScheduler_ && scheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
    // A paused node must stay paused: what it schedules next waits too. (An unpaused state on
    // record is dropped, so the call is needed for a pause state alone as well.)
    if (inScheduler_) scheduler()->unscheduleAllKeepingPause(this);
    updateScheduled_ = false;
}

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    // The scheduler holds the node's pause state (pause() while running counts too).
    actions()->addAction(action, this, !running_ || (inScheduler_ && scheduler()->isTargetPaused(this)));
    inActionManager_ = true;
    return action;
}

void Node::stopAllActions() {
    if (inActionManager_) actions()->removeAllActionsFromTarget(this);
}
void Node::stopAction(Action* action) {
    if (action) actions()->removeAction(action);
}
void Node::stopActionByTag(int tag) {
    if (inActionManager_) actions()->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    if (inActionManager_) actions()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return inActionManager_ ? actions()->getActionByTag(tag, this) : nullptr;
}
std::size_t Node::getNumberOfRunningActions() const {
    return inActionManager_ ? actions()->getNumberOfRunningActionsInTarget(this) : 0;
}

void Node::setPhysicsBody(PhysicsBody* body) {
    if (body == physicsBody_) return;
    if (body) body->retain();
    if (PhysicsBody* old = std::exchange(physicsBody_, nullptr)) {
        if (running_) old->nodeExited();
        old->attachToNode(nullptr);
        old->release();
    }
    physicsBody_ = body;
    if (body) {
        body->attachToNode(this);
        if (running_) body->nodeEntered();
    }
}

}  // namespace engine
