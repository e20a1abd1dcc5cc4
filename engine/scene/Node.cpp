// Node: construction, hierarchy and life-cycle hooks.
#include "engine/scene/Node.h"

#include <algorithm>

#include "engine/action/Action.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace engine {

namespace {
// Global insertion counter: children with equal z keep the order they were added in.
unsigned g_orderOfArrival = 0;

// Drawing order among siblings: by z, then by arrival.
bool drawsBefore(const Node* a, const Node* b) {
    const int za = a->getLocalZOrder();
    const int zb = b->getLocalZOrder();
    return za != zb ? za < zb : a->getOrderOfArrival() < b->getOrderOfArrival();
}

// Where `child` is in `children`, or end. A sorted list (every z or arrival change of a child
// marks its parent's list unsorted) is searched by drawing order; an unsorted one, or a miss,
// falls back to looking at each.
std::vector<Node*>::iterator findChild(std::vector<Node*>& children, bool sorted, const Node* child) {
    if (sorted) {
        const auto at = std::lower_bound(children.begin(), children.end(), child, drawsBefore);
        if (at != children.end() && *at == child) return at;
    }
    return std::find(children.begin(), children.end(), child);
}
}  // namespace

Node* Node::create() {
    return makeRef<Node>([](Node* n) { return n->init(); });
}

bool Node::init() {
    return true;
}

Node::Node() = default;

Node::~Node() {
    releaseChildren();
    Director* director = Director::getInstance();
    director->getEventDispatcher()->removeEventListenersForTarget(this);
    if (inScheduler_) director->getScheduler()->unscheduleAllForTarget(this);
    if (inActionManager_) director->getActionManager()->removeAllActionsFromTarget(this);
    if (physicsBody_) {
        PhysicsBody* body = std::exchange(physicsBody_, nullptr);
        body->attachToNode(nullptr);
        body->release();
    }
}

void Node::releaseChildren() {
    std::vector<Node*> children;
    children.swap(children_);
    for (Node* child : children) {
        child->parent_ = nullptr;
        child->release();
    }
}

std::vector<RefPtr<Node>> Node::childrenSnapshot() const {
    sortChildrenIfNeeded();
    return std::vector<RefPtr<Node>>(children_.begin(), children_.end());
}

// ---- hierarchy ------------------------------------------------------------------------------

void Node::addChild(Node* child) {
    addChild(child, child ? child->localZ_ : 0);
}

void Node::addChild(Node* child, int localZOrder) {
    addChild(child, localZOrder, child ? child->name_ : std::string());
}

void Node::addChild(Node* child, int localZOrder, int tag) {
    if (child) child->tag_ = tag;
    addChild(child, localZOrder, child ? child->name_ : std::string());
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        ENGINE_WARN("Node::addChild: null child ignored (check the factory's result before adding)");
        return;
    }
    if (child->parent_) {
        ENGINE_WARN("Node::addChild: child already has a parent; call removeFromParent() first");
        return;
    }
    if (child == this) {
        ENGINE_WARN("Node::addChild: a node cannot be its own child");
        return;
    }
    child->name_ = name;
    insertChild(child, localZOrder);
    child->geometryReportArmed_ = false;  // armed only by a watch of its new parent
    if (childWatch_) childWatch_->childAdded(child);
    if (running_) {
        child->onEnter();
        if (transitionFinished_ && child->parent_ == this) child->onEnterTransitionDidFinish();
    }
}

void Node::insertChild(Node* child, int z) {
    child->retain();
    child->parent_ = this;
    child->localZ_ = z;
    child->orderOfArrival_ = ++g_orderOfArrival;
    // A sorted list stays sorted: the newest child goes after every child of its z or below (it
    // arrived last), so a stage adding a few children a frame to a hundred never sorts them all.
    if (childrenDirty_ || children_.empty() || !drawsBefore(child, children_.back())) {
        if (!children_.empty() && drawsBefore(child, children_.back())) childrenDirty_ = true;
        children_.push_back(child);
        return;
    }
    children_.insert(std::upper_bound(children_.begin(), children_.end(), child, drawsBefore), child);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->parent_ != this) return;
    detachChild(child, cleanup);
}

void Node::detachChild(Node* child, bool cleanup) {
    if (child->running_) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup) child->cleanup();
    // The hooks may already have moved the child elsewhere.
    const auto it = findChild(children_, !childrenDirty_, child);
    if (it == children_.end()) return;
    children_.erase(it);
    child->parent_ = nullptr;
    // The watch hears of the departure while the child still shows whether it armed it.
    if (childWatch_) childWatch_->childRemoved(child);
    child->geometryReportArmed_ = false;
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildren(bool cleanup) {
    for (const RefPtr<Node>& child : childrenSnapshot()) {
        if (child->parent_ == this) detachChild(child.get(), cleanup);
    }
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    if (parent_) parent_->removeChild(this, cleanup);
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : children_) {
        if (child->tag_ == tag) return child;
    }
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : children_) {
        if (child->name_ == name) return child;
    }
    return nullptr;
}

const std::vector<Node*>& Node::getChildren() const {
    sortChildrenIfNeeded();
    return children_;
}

Scene* Node::getScene() const {
    const Node* root = this;
    while (root->parent_) root = root->parent_;
    return dynamic_cast<Scene*>(const_cast<Node*>(root));
}

void Node::setLocalZOrder(int z) {
    if (z == localZ_) return;
    localZ_ = z;
    // A reordered child goes after the others of its new z.
    orderOfArrival_ = ++g_orderOfArrival;
    if (parent_) parent_->childrenDirty_ = true;
}

void Node::sortChildrenIfNeeded() const {
    if (!childrenDirty_) return;
    std::sort(children_.begin(), children_.end(), drawsBefore);
    childrenDirty_ = false;
}

// ---- life cycle -----------------------------------------------------------------------------

void Node::onEnter() {
    running_ = true;
    if (physicsBody_) physicsBody_->nodeEntered();
    resume();
    if (children_.empty()) return;  // most nodes: no snapshot to make
    for (const RefPtr<Node>& child : childrenSnapshot()) {
        if (child->parent_ == this && !child->running_) child->onEnter();
    }
}

void Node::onEnterTransitionDidFinish() {
    transitionFinished_ = true;
    if (children_.empty()) return;
    for (const RefPtr<Node>& child : childrenSnapshot()) {
        if (child->parent_ == this && child->running_) child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    transitionFinished_ = false;
    if (children_.empty()) return;
    for (const RefPtr<Node>& child : childrenSnapshot()) {
        if (child->parent_ == this) child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    pauseServices(true);
    if (physicsBody_) physicsBody_->nodeExited();
    running_ = false;
    transitionFinished_ = false;
    if (children_.empty()) return;
    for (const RefPtr<Node>& child : childrenSnapshot()) {
        if (child->parent_ == this && child->running_) child->onExit();
    }
}

void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    if (children_.empty()) return;
    for (const RefPtr<Node>& child : childrenSnapshot()) {
        if (child->parent_ == this) child->cleanup();
    }
}

void Node::pause() { pauseServices(false); }

void Node::pauseServices(bool leaving) {
    Director* director = Director::getInstance();
    // Every asker but the scheduler's own run of callbacks takes a node out of the running scene
    // for paused (a callback scheduled then gets the paused flag, an action starts paused, a
    // listener deaf). So a node leaving it needs the state written only if the scheduler holds
    // anything of it: callbacks (which come with a state), or an unpaused state, which would
    // win over the flag of what the node schedules next.
    if (!leaving || inScheduler_) {
        director->getScheduler()->pauseTarget(this);
        inScheduler_ = true;
    }
    if (inActionManager_) director->getActionManager()->pauseTarget(this);
    director->getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    Director* director = Director::getInstance();
    // For a running node no pause state and an unpaused one mean the same everywhere; one that
    // is not running and resumes on purpose needs it written (see pauseServices).
    if (inScheduler_ || !running_) {
        director->getScheduler()->resumeTarget(this);
        inScheduler_ = true;
    }
    if (inActionManager_) director->getActionManager()->resumeTarget(this);
    director->getEventDispatcher()->resumeEventListenersForTarget(this);
}

}  // namespace engine
