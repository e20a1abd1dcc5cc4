/*
 * Keeps retained event listeners and delivers custom events and touches to them, ordered by fixed
 * priority or by where their nodes stand in the drawing. Deliveries run under a ScopedDispatch:
 * while one is open, added listeners wait in toAdd_ and removed ones merely lose registered_, and
 * cleanRemoved settles both lists when the outermost one ends. Orders come from ordered() and,
 * except for new touches, are kept by keptOrder until version_, the running scene or an ancestor
 * chain changes. Began decides which listeners claim a touch and later phases look up those
 * claims, so Began has to come first.
 */
#include "engine/event/EventDispatcher.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"

namespace engine {

namespace {

using NodePath = std::vector<const Node*>;  // root first

// Walks up to the root, then reverses, so two paths under one root can be compared from index 0. A
// null node gives an empty path.
NodePath pathOf(const Node* node) {
    NodePath path;
    for (; node; node = node->getParent()) path.push_back(node);
    std::reverse(path.begin(), path.end());
    return path;
}

// Whether the node at the end of `a` is drawn before the one at the end of `b` (same root).
// Drawing order (as Node::visit draws): children with z < 0, the node, then the rest; siblings
// by z, then by order of arrival.
bool drawnBefore(const NodePath& a, const NodePath& b) {
    // Skips the shared ancestors; i ends at the first level where the two paths part.
    std::size_t i = 0;
    while (i < a.size() && i < b.size() && a[i] == b[i]) ++i;
    if (i == a.size() && i == b.size()) return false;       // the same node
    // For example, with a = {R} and b = {R, C}, a child C of z -1 is drawn behind R, so the answer
    // is false; with z 0 it is true.
    if (i == a.size()) return b[i]->getLocalZOrder() >= 0;  // a is an ancestor of b
    if (i == b.size()) return a[i]->getLocalZOrder() < 0;   // b is an ancestor of a
    // Both paths go on past the same parent, so x and y are siblings and their z values can be
    // compared directly. This relies on the common root.
    const Node* x = a[i];
    const Node* y = b[i];
    if (x->getLocalZOrder() != y->getLocalZOrder()) return x->getLocalZOrder() < y->getLocalZOrder();
    return x->getOrderOfArrival() < y->getOrderOfArrival();
}

bool visibleAlong(const NodePath& path) {
    return std::all_of(path.begin(), path.end(), [](const Node* n) { return n->isVisible(); });
}

// Parents go in before their children, and the node itself is included.
void collectTree(Node* node, std::vector<Node*>& out) {
    out.push_back(node);
    for (Node* child : node->getChildren()) collectTree(child, out);
}

}  // namespace

EventDispatcher::EventDispatcher() = default;

EventDispatcher::~EventDispatcher() {
    // Emptied first: a release below may destroy a node whose destructor comes back here.
    byNode_.clear();
    std::vector<EventListener*> all;
    // The members are emptied before anything is released, so a call that comes back in finds no
    // listener to touch.
    all.swap(listeners_);
    all.insert(all.end(), toAdd_.begin(), toAdd_.end());
    toAdd_.clear();
    for (EventListener* l : all) {
        // A listener that someone else still retains can then be added again, since the add
        // methods refuse one whose flag is set.
        l->registered_ = false;
        l->release();
    }
}

// ---- registration ---------------------------------------------------------------------------

void EventDispatcher::addListener(EventListener* listener) {
    listener->retain();
    // The reference taken here is given back by cleanRemoved or the destructor, not by unregister.
    listener->registered_ = true;
    (dispatching_ > 0 ? toAdd_ : listeners_).push_back(listener);
    listenersChanged();
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
    if (!listener || !node) {
        ENGINE_WARN("EventDispatcher: scene-graph listener needs both a listener and a node");
        return;
    }
    if (listener->registered_) {
        ENGINE_WARN("EventDispatcher: listener already added; add listener->clone() instead");
        return;
    }
    // The node, priority and pause state are set before addListener makes the listener part of the
    // lists.
    listener->node_ = node;
    listener->fixedPriority_ = 0;
    // A listener hears nothing until its node runs, and nothing while the node is paused.
    listener->paused_ = !node->isRunning() || Director::getInstance()->getScheduler()->isTargetPaused(node);
    addListener(listener);
    byNode_[node].push_back(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
    if (!listener) return;
    if (listener->registered_) {
        ENGINE_WARN("EventDispatcher: listener already added; add listener->clone() instead");
        return;
    }
    // A null node is what marks a listener as fixed-priority in ordered() and unregister.
    listener->node_ = nullptr;
    listener->fixedPriority_ = priority;
    listener->paused_ = false;
    addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(const std::string& name,
                                                             std::function<void(EventCustom*)> cb) {
    EventListenerCustom* listener = EventListenerCustom::create(name, std::move(cb));
    // Priority 1 puts it behind the scene-graph listeners and behind fixed ones of priority 0 or
    // less.
    addEventListenerWithFixedPriority(listener, 1);
    return listener;
}

// Leaves the pointer in listeners_ or toAdd_ and keeps the reference, so loops over those lists
// may call it. cleanRemoved does the actual dropping afterwards.
void EventDispatcher::unregister(EventListener* listener) {
    if (listener->node_) {
        const auto it = byNode_.find(listener->node_);
        // The entry may already be gone: unregisterListenersOf erases it before calling here.
        if (it != byNode_.end()) {
            std::erase(it->second, listener);
            if (it->second.empty()) byNode_.erase(it);
        }
    }
    listener->registered_ = false;
    listener->node_ = nullptr;
    listenersChanged();
    // Old claims must not survive, or a listener added again later would receive moves of a touch
    // it claimed in its earlier registration.
    if (listener->type_ == EventListener::Type::TouchOneByOne) {
        static_cast<EventListenerTouchOneByOne*>(listener)->claimedTouches.clear();
    }
}

void EventDispatcher::removeEventListener(EventListener* listener) {
    if (!listener || !listener->registered_) return;
    // registered_ lives on the listener and does not say which dispatcher set it, so the lists are
    // searched before anything is changed.
    const bool known = std::find(listeners_.begin(), listeners_.end(), listener) != listeners_.end() ||
                       std::find(toAdd_.begin(), toAdd_.end(), listener) != toAdd_.end();
    if (!known) return;
    unregister(listener);
    // During a dispatch this is left to the outermost ScopedDispatch, because the delivery loop
    // still holds raw pointers to these listeners.
    if (dispatching_ == 0) cleanRemoved();
}

bool EventDispatcher::unregisterListenersOf(const Node* node) {
    const auto it = byNode_.find(node);
    if (it == byNode_.end()) return false;
    // Moved out first, since unregister erases from the vector in byNode_ and would invalidate a
    // loop running over it.
    const std::vector<EventListener*> listeners = std::move(it->second);
    byNode_.erase(it);
    for (EventListener* l : listeners) unregister(l);
    return true;
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
    // Every node's destructor comes here, most nodes with no listener: one look-up each.
    if (!node || byNode_.empty()) return;
    bool any = false;
    if (recursive) {
        std::vector<Node*> nodes;
        collectTree(node, nodes);
        // The call stands left of the || so that it still runs for the remaining nodes once any is
        // true.
        for (const Node* n : nodes) any = unregisterListenersOf(n) || any;
    } else {
        any = unregisterListenersOf(node);
    }
    if (any && dispatching_ == 0) cleanRemoved();
}

void EventDispatcher::removeCustomEventListeners(const std::string& name) {
    // Listeners added during the current dispatch sit in toAdd_, so both lists are searched.
    for (auto* list : {&listeners_, &toAdd_}) {
        for (EventListener* l : *list) {
            if (l->registered_ && l->type_ == EventListener::Type::Custom &&
                static_cast<EventListenerCustom*>(l)->getEventName() == name) {
                unregister(l);
            }
        }
    }
    if (dispatching_ == 0) cleanRemoved();
}

void EventDispatcher::removeAllEventListeners() {
    for (auto* list : {&listeners_, &toAdd_}) {
        for (EventListener* l : *list) unregister(l);
    }
    if (dispatching_ == 0) cleanRemoved();
}

void EventDispatcher::cleanRemoved() {
    // Lists first, releases after: a release may destroy a node whose destructor comes back here.
    std::vector<EventListener*> dropped;
    // The survivors keep their relative order, which the stable sorts in ordered() use to break
    // ties.
    std::erase_if(listeners_, [&](EventListener* l) {
        if (l->registered_) return false;
        dropped.push_back(l);
        return true;
    });
    // A listener added and removed within the same dispatch ends up in dropped without having
    // entered listeners_.
    for (EventListener* l : toAdd_) {
        if (l->registered_)
            listeners_.push_back(l);
        else
            dropped.push_back(l);
    }
    // addListener already raised version_, but a nested dispatch may since have kept an order made
    // without the waiting listeners. Raising it again makes that order stale.
    if (!dropped.empty() || !toAdd_.empty()) listenersChanged();
    toAdd_.clear();
    for (EventListener* l : dropped) l->release();
}

void EventDispatcher::pauseEventListenersForTarget(Node* node, bool recursive) {
    setPausedForTarget(node, recursive, true);
}

void EventDispatcher::resumeEventListenersForTarget(Node* node, bool recursive) {
    setPausedForTarget(node, recursive, false);
}

void EventDispatcher::setPausedForTarget(Node* node, bool recursive, bool paused) {
    // Every node entering or leaving the running scene comes here, most with no listener: one
    // look-up each.
    if (!node || byNode_.empty()) return;
    const auto setFor = [&](const Node* n) {
        const auto it = byNode_.find(n);
        if (it == byNode_.end()) return;
        // The flag is overwritten, not counted: two pauses are undone by one resume.
        for (EventListener* l : it->second) l->paused_ = paused;
    };
    if (!recursive) {
        setFor(node);
        return;
    }
    std::vector<Node*> nodes;
    collectTree(node, nodes);
    for (const Node* n : nodes) setFor(n);
}

// Removed listeners stay in the lists until cleanRemoved runs, so the vector sizes alone would
// count too many during a dispatch.
std::size_t EventDispatcher::listenerCount() const {
    std::size_t n = 0;
    for (const EventListener* l : listeners_) n += l->registered_ ? 1 : 0;
    for (const EventListener* l : toAdd_) n += l->registered_ ? 1 : 0;
    return n;
}

// ---- ordering -------------------------------------------------------------------------------

std::vector<EventListener*> EventDispatcher::ordered(EventListener::Type type, const std::string* name,
                                                     bool touchable, bool graphFirst) {
    std::vector<EventListener*> fixedBefore, graph, fixedAfter;
    for (EventListener* l : listeners_) {
        if (!l->registered_ || l->type_ != type) continue;
        // The cast relies on callers passing a name only together with Type::Custom.
        if (name && static_cast<EventListenerCustom*>(l)->getEventName() != *name) continue;
        if (l->node_)
            graph.push_back(l);
        else
            (l->fixedPriority_ < 0 ? fixedBefore : fixedAfter).push_back(l);
    }
    const auto byPriority = [](const EventListener* a, const EventListener* b) {
        return a->fixedPriority_ < b->fixedPriority_;
    };
    std::stable_sort(fixedBefore.begin(), fixedBefore.end(), byPriority);
    std::stable_sort(fixedAfter.begin(), fixedAfter.end(), byPriority);

    if (!graph.empty()) {
        // Only the listeners' own ancestor chains are looked at, not the whole tree: custom
        // events go out every frame.
        const Scene* running = Director::getInstance()->getRunningScene();
        // The path is stored with its listener so that it is built once, not at each comparison of
        // the sort.
        struct Keyed {
            EventListener* listener;
            NodePath path;
        };
        std::vector<Keyed> inTree;
        std::vector<EventListener*> outside;  // not under the running scene (e.g. in a transition)
        for (EventListener* l : graph) {
            NodePath path = pathOf(l->node_);
            // drawnBefore needs a common root, so only nodes under the running scene are sorted.
            // With no running scene they all count as outside.
            if (running && path.front() == running) {
                if (touchable && (!l->node_->isRunning() || !visibleAlong(path))) continue;
                inTree.push_back(Keyed{l, std::move(path)});
            } else if (!touchable) {
                outside.push_back(l);
            }
        }
        // Top of the drawing first; listeners of one node keep the order they were added in.
        std::stable_sort(inTree.begin(), inTree.end(),
                         [](const Keyed& a, const Keyed& b) { return drawnBefore(b.path, a.path); });
        graph.clear();
        for (const Keyed& k : inTree) graph.push_back(k.listener);
        // These have no place in the running scene's drawing, so they follow the sorted ones in
        // the order they were added.
        graph.insert(graph.end(), outside.begin(), outside.end());
    }

    std::vector<EventListener*> out;
    out.reserve(fixedBefore.size() + graph.size() + fixedAfter.size());
    // With fixed priorities -1 and 1, custom events go graph, -1, 1, while the other types go -1,
    // graph, 1.
    if (graphFirst) {
        out.insert(out.end(), graph.begin(), graph.end());
        out.insert(out.end(), fixedBefore.begin(), fixedBefore.end());
    } else {
        out.insert(out.end(), fixedBefore.begin(), fixedBefore.end());
        out.insert(out.end(), graph.begin(), graph.end());
    }
    out.insert(out.end(), fixedAfter.begin(), fixedAfter.end());
    return out;
}

// The version is compared before any stored node is looked at: a node's destructor removes its
// listeners, which raises version_, so pointers in a stale order are not followed.
bool EventDispatcher::holds(const KeptOrder& kept) const {
    if (!kept.list || kept.version != version_ || kept.running != Director::getInstance()->getRunningScene())
        return false;
    // Every chain ends in a null step, so a chain that grew or shrank fails before `k` runs off.
    std::size_t k = 0;
    while (k < kept.chains.size()) {
        // The chain's first node is a registered listener's node, alive while version_ holds.
        for (const Node* n = kept.chains[k].node; n; n = n->getParent(), ++k) {
            const ChainStep& step = kept.chains[k];
            if (step.node != n || step.z != n->getLocalZOrder() || step.arrival != n->getOrderOfArrival())
                return false;
        }
        // Take a kept chain A, R, null. If A lost its parent, the walk stops at k = 1, where R is
        // still recorded, and fails here. If R gained a parent P, the null step fails to match P
        // in the loop above.
        if (kept.chains[k].node) return false;
        ++k;
    }
    return true;
}

const EventDispatcher::ListenerList& EventDispatcher::keptOrder(KeptOrder& kept, EventListener::Type type,
                                                                const std::string* name, bool graphFirst) {
    if (holds(kept)) return kept.list;
    // Touchable is false, so hidden nodes stay in the list; visibility is not among the things
    // holds() checks.
    std::vector<EventListener*> list = ordered(type, name, false, graphFirst);
    kept.chains.clear();
    for (const EventListener* l : list) {
        if (!l->node_) continue;
        for (const Node* n = l->node_; n; n = n->getParent())
            kept.chains.push_back(ChainStep{n, n->getLocalZOrder(), n->getOrderOfArrival()});
        kept.chains.push_back(ChainStep{nullptr, 0, 0});
    }
    kept.version = version_;
    kept.running = Director::getInstance()->getRunningScene();
    // A new vector replaces the old one instead of changing it, because a delivery further up the
    // stack may still be walking the old list through its own shared pointer.
    kept.list = std::make_shared<const std::vector<EventListener*>>(std::move(list));
    return kept.list;
}

EventDispatcher::ListenerList EventDispatcher::listenersInOrder(EventListener::Type type) {
    // The enum value is the array index, so it has to lie between 0 and 2.
    return keptOrder(typeOrders_[static_cast<int>(type)], type, nullptr, false);
}

// ---- delivery -------------------------------------------------------------------------------

void EventDispatcher::dispatchEvent(Event* event) {
    if (!event) return;
    switch (event->getType()) {
        case Event::Type::Custom:
            dispatchCustom(static_cast<EventCustom*>(event));
            break;
        case Event::Type::Touch: {
            auto* touchEvent = static_cast<EventTouch*>(event);
            // Each touch gets an event of its own in dispatchTouch, so stopping delivery of one
            // touch does not stop the others.
            for (Touch* t : touchEvent->getTouches()) dispatchTouch(touchEvent->getPhase(), t);
            break;
        }
        case Event::Type::PhysicsContact:
            // The physics world calls its contact listeners itself (listenersInOrder).
            break;
    }
}

void EventDispatcher::dispatchCustomEvent(const std::string& name, void* userData) {
    // The event lives on the stack and is gone when this returns, so a listener must not keep the
    // pointer.
    EventCustom event(name, userData);
    dispatchCustom(&event);
}

void EventDispatcher::dispatchCustom(EventCustom* event) {
    if (!enabled_) return;
    // Opened before the list is fetched, so listeners a callback removes stay allocated until the
    // loop is done.
    ScopedDispatch guard(*this);
    const std::string& name = event->getEventName();
    // The first dispatch of a name creates an empty entry, which holds() rejects because its list
    // is null. The shared pointer is copied, as a nested dispatch of this name may replace the
    // kept one.
    const ListenerList list = keptOrder(customOrders_[name], EventListener::Type::Custom, &name, true);
    for (EventListener* l : *list) {
        // State may have changed since the list was made: skip what was removed or paused.
        if (!l->registered_ || !l->enabled_ || l->paused_) continue;
        // The callback may remove its own node from the scene; this reference keeps the node alive
        // until the listener's turn ends.
        RefPtr<Node> keepNode(l->node_);
        event->setCurrentTarget(l->node_);
        static_cast<EventListenerCustom*>(l)->invoke(event);
        if (event->isStopped()) break;
    }
    // The caller may keep the event, so it is not left pointing at a node that could die.
    event->setCurrentTarget(nullptr);
}

void EventDispatcher::dispatchTouch(EventTouch::Phase phase, Touch* touch) {
    if (!enabled_ || !touch) return;
    // A handler may drop the last other reference to the touch while the loop still needs it.
    RefPtr<Touch> keepTouch(touch);
    EventTouch event(phase, {touch});
    ScopedDispatch guard(*this);

    if (phase == EventTouch::Phase::Began) {
        // Made afresh for each new touch, since it depends on visibility and on nodes running,
        // which a kept order does not track.
        const std::vector<EventListener*> list =
            ordered(EventListener::Type::TouchOneByOne, nullptr, true, false);
        for (EventListener* l : list) {
            if (!l->registered_ || !l->enabled_ || l->paused_) continue;
            auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
            // A copy: the callback may replace itself.
            const auto began = listener->onTouchBegan;
            if (!began) continue;
            RefPtr<Node> keepNode(l->node_);
            event.setCurrentTarget(l->node_);
            const bool claimed = began(touch, &event);
            // If the callback removed its own listener, unregister has already cleared the claims,
            // and adding one now would leave it behind.
            if (claimed && l->registered_) {
                listener->claimedTouches.push_back(touch);
                // Listeners further down never see this Began, so they cannot claim the touch and
                // get none of its later phases. Without swallowing, several listeners may claim
                // the same touch.
                if (listener->isSwallowTouches()) break;
            }
            if (event.isStopped()) break;
        }
        return;
    }

    // Moves and ends go to the claimers only, wherever their node now is; an end or a cancel
    // releases the claim even when the listener is paused or disabled.
    const bool last = phase != EventTouch::Phase::Moved;
    const ListenerList list = listenersInOrder(EventListener::Type::TouchOneByOne);
    for (EventListener* l : *list) {
        if (!l->registered_) continue;
        auto* listener = static_cast<EventListenerTouchOneByOne*>(l);
        auto& claimed = listener->claimedTouches;
        // Claims are matched by pointer, so the later phases must arrive with the same Touch
        // object as Began.
        const auto it = std::find(claimed.begin(), claimed.end(), touch);
        if (it == claimed.end()) continue;
        // Erased before the handler runs, because the handler may itself change claimedTouches,
        // for instance by removing the listener, and make the iterator invalid.
        if (last) claimed.erase(it);
        if (!l->enabled_ || l->paused_) continue;
        // Copied like onTouchBegan, so a handler can replace itself while it is running.
        const auto handler = phase == EventTouch::Phase::Moved   ? listener->onTouchMoved
                             : phase == EventTouch::Phase::Ended ? listener->onTouchEnded
                                                                 : listener->onTouchCancelled;
        if (!handler) continue;
        RefPtr<Node> keepNode(l->node_);
        event.setCurrentTarget(l->node_);
        handler(touch, &event);
        if (event.isStopped()) break;
    }
}

}  // namespace engine
