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

    // Listeners of a type in delivery order (used by the physics world for contact listeners):
    // fixed priority < 0, then scene-graph ones by drawing order (top first), then fixed > 0;
    // only enabled, unpaused ones. Hold a ScopedDispatch while calling them, and skip any that
    // is no longer isRegistered() by the time its turn comes.
    std::vector<EventListener*> listenersInOrder(EventListener::Type type);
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
    void dispatchCustom(EventCustom* event);
    std::vector<EventListener*> listeners_;  // retained
    std::vector<EventListener*> toAdd_;      // retained, added after the current dispatch
    int dispatching_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
