// Delivers touches and custom events to listeners.
//
// Scene-graph priority: listeners attached to nodes are tried in reverse drawing order (what is
// drawn on top first). Fixed-priority listeners come before them when their priority is < 0 and
// after them when > 0. Only nodes in the running scene, not paused, and visible along their
// ancestors receive touches. Custom events go to every enabled listener of that name
// (scene-graph ones in the same order, then fixed), synchronously. Adding or removing listeners
// during a dispatch is safe: a listener added during a dispatch first hears the next one; one
// removed is not called again.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/event/Event.h"

namespace engine {

class EventDispatcher {
public:
    EventDispatcher();
    ~EventDispatcher();

    void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
    void addEventListenerWithFixedPriority(EventListener* listener, int priority);
    // A fixed-priority (1) custom listener; returns it so it can be removed.
    EventListenerCustom* addCustomEventListener(const std::string& name,
                                                std::function<void(EventCustom*)> cb);

    void removeEventListener(EventListener* listener);
    void removeEventListenersForTarget(Node* node, bool recursive = false);
    void removeCustomEventListeners(const std::string& name);
    void removeAllEventListeners();

    void pauseEventListenersForTarget(Node* node, bool recursive = false);
    void resumeEventListenersForTarget(Node* node, bool recursive = false);

    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }

    void dispatchEvent(Event* event);
    void dispatchCustomEvent(const std::string& name, void* userData = nullptr);
    void dispatchTouch(EventTouch::Phase phase, Touch* touch);

    // Registered listeners of a type in delivery order (used by the physics world for contact
    // listeners): fixed priority < 0, then scene-graph ones by drawing order (top first), then
    // fixed > 0; disabled and paused ones included. The list is shared and kept until listeners
    // come or go or the drawing order of their nodes changes, so asking every contact costs a
    // check, not a sort. Hold the list and a ScopedDispatch while calling them, and skip any
    // that is not registered, enabled and unpaused when its turn comes.
    using ListenerList = std::shared_ptr<const std::vector<EventListener*>>;
    ListenerList listenersInOrder(EventListener::Type type);
    std::size_t listenerCount() const;

    // Marks a delivery in progress for its lifetime: listeners removed meanwhile stay allocated
    // (unregistered) and listeners added meanwhile wait until the outermost delivery ends.
    class ScopedDispatch {
    public:
        explicit ScopedDispatch(EventDispatcher& d) : d_(d) { ++d_.dispatching_; }
        ~ScopedDispatch() {
            if (--d_.dispatching_ == 0) d_.cleanRemoved();
        }
        ScopedDispatch(const ScopedDispatch&) = delete;
        ScopedDispatch& operator=(const ScopedDispatch&) = delete;

    private:
        EventDispatcher& d_;
    };

private:
    void cleanRemoved();
    void setPausedForTarget(Node* node, bool recursive, bool paused);
    void addListener(EventListener* listener);
    void unregister(EventListener* listener);
    // Registered listeners of a type (and, for custom ones, a name) in delivery order. With
    // `touchable` only those that may receive a new touch: scene-graph listeners must belong to
    // a running node visible through its ancestors in the running scene.
    std::vector<EventListener*> ordered(EventListener::Type type, const std::string* name, bool touchable,
                                        bool graphFirst);

    // A delivery order kept between dispatches. It holds while no listener was added or removed
    // (version_) and the running scene and every node on the scene-graph listeners' ancestor
    // chains keep their parent, z and order of arrival, which is all the order reads. Pausing
    // and enabling do not change it: deliveries skip those listeners as they go.
    struct ChainStep {
        const Node* node;  // null ends one listener's chain
        int z;
        unsigned arrival;
    };
    struct KeptOrder {
        uint64_t version = 0;  // 0: never made
        const Node* running = nullptr;
        std::vector<ChainStep> chains;  // leaf first, one chain per scene-graph listener in the list
        ListenerList list;
    };
    bool holds(const KeptOrder& kept) const;
    const ListenerList& keptOrder(KeptOrder& kept, EventListener::Type type, const std::string* name,
                                  bool graphFirst);
    void listenersChanged() { ++version_; }

    void dispatchCustom(EventCustom* event);
    // Unregisters the listeners of one node; false when it had none.
    bool unregisterListenersOf(const Node* node);

    std::vector<EventListener*> listeners_;  // retained
    // Registered scene-graph listeners by node, in the order they were added. Pausing, resuming
    // and removing the listeners of one node (every node entering, leaving or dying, most with
    // none) look here instead of at every listener. A listener is in it exactly while it is
    // registered with a node: added with addEventListenerWithSceneGraphPriority, dropped by
    // unregister; a node's entry goes when its last listener does.
    std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;
    std::vector<EventListener*> toAdd_;      // retained, added after the current dispatch
    uint64_t version_ = 1;
    KeptOrder typeOrders_[3];  // listenersInOrder, by EventListener::Type
    std::unordered_map<std::string, KeptOrder> customOrders_;  // by event name
    int dispatching_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
