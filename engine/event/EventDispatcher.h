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
    EventListenerCustom* addCustomEventListener(const std::string& name, std::function<void(EventCustom*)> cb);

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

    // Listeners of a type in delivery order (used by the physics world for contact listeners).
    std::vector<EventListener*> listenersInOrder(EventListener::Type type);
    std::size_t listenerCount() const;

private:
    void cleanRemoved();
    std::vector<EventListener*> listeners_;  // retained
    std::vector<EventListener*> toAdd_;      // retained, added after the current dispatch
    int dispatching_ = 0;
    bool enabled_ = true;
};

}  // namespace engine
