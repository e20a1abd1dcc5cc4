// Events and listeners.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

// Only pointers to Node are used here, so a forward declaration is enough.
class Node;

// One finger's contact, with its current, previous and starting positions. The constructor is
// private, so touches come from create() and begin in the autorelease pool; makeRef() is a friend
// because it calls that constructor.
class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location);
    int getId() const { return id_; }
    // Design points, origin bottom-left.
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    void setLocation(const Vec2& p);

private:
    Touch() = default;
    int id_ = 0;
    Vec2 location_, previous_, start_;
    template <class T, class I>
    friend T* makeRef(I&&);
};

// Base of the delivered events. Not reference-counted: whoever creates an event owns it, and the
// virtual destructor permits deletion through a base pointer.
class Event {
public:
    enum class Type { Touch, Custom, PhysicsContact };
    explicit Event(Type t) : type_(t) {}
    virtual ~Event() = default;
    Type getType() const { return type_; }
    // One-way: nothing in this class clears the flag, so an event object that is reused stays
    // stopped.
    void stopPropagation() { stopped_ = true; }
    bool isStopped() const { return stopped_; }
    Node* getCurrentTarget() const { return currentTarget_; }
    void setCurrentTarget(Node* n) { currentTarget_ = n; }

private:
    Type type_;
    bool stopped_ = false;
    // Not retained; the event does not keep the node alive.
    Node* currentTarget_ = nullptr;
};

// Carries one phase for its whole list of touches. The pointers are raw and not retained, so the
// touches must stay alive as long as the event uses them.
class EventTouch : public Event {
public:
    enum class Phase { Began, Moved, Ended, Cancelled };
    EventTouch(Phase p, std::vector<Touch*> touches)
        : Event(Type::Touch), phase_(p), touches_(std::move(touches)) {}
    Phase getPhase() const { return phase_; }
    const std::vector<Touch*>& getTouches() const { return touches_; }

private:
    Phase phase_;
    std::vector<Touch*> touches_;
};

// A named event with optional user data, valid only during delivery.
class EventCustom : public Event {
public:
    explicit EventCustom(std::string name, void* userData = nullptr)
        : Event(Type::Custom), name_(std::move(name)), userData_(userData) {}
    const std::string& getEventName() const { return name_; }
    // Untyped and not owned: sender and receiver must agree on the real type, and the sender keeps
    // the data alive during delivery.
    void* getUserData() const { return userData_; }
    void setUserData(void* d) { userData_ = d; }

private:
    std::string name_;
    void* userData_;
};

// Common state of listeners. Outside code can switch enabled_, while node, priority, pause and
// registration have no public setters; EventDispatcher reaches them as a friend. node_ is a raw
// pointer and holds no reference.
class EventListener : public Ref {
public:
    enum class Type { TouchOneByOne, Custom, PhysicsContact };
    Type getType() const { return type_; }
    // The node whose drawing order sets this listener's scene-graph priority, or null for a
    // fixed-priority listener.
    Node* getAssociatedNode() const { return node_; }
    int getFixedPriority() const { return fixedPriority_; }
    void setEnabled(bool e) { enabled_ = e; }
    bool isEnabled() const { return enabled_; }
    bool isPaused() const { return paused_; }
    bool isRegistered() const { return registered_; }
    virtual EventListener* clone() const = 0;

protected:
    explicit EventListener(Type t) : type_(t) {}
    friend class EventDispatcher;
    Type type_;
    Node* node_ = nullptr;
    int fixedPriority_ = 0;
    bool enabled_ = true;
    // Kept apart from enabled_, so pausing and resuming need not overwrite what setEnabled()
    // chose.
    bool paused_ = false;
    bool registered_ = false;
};

// One finger at a time: the listener that claims a touch (onTouchBegan returns true) receives
// its moves and its end. With swallowing, a claimed touch reaches no listener below.
class EventListenerTouchOneByOne : public EventListener {
public:
    static EventListenerTouchOneByOne* create();
    EventListenerTouchOneByOne* clone() const override;
    void setSwallowTouches(bool s) { swallow_ = s; }
    bool isSwallowTouches() const { return swallow_; }

    // Unset callbacks are empty, and calling an empty std::function throws std::bad_function_call,
    // so test each one before calling it.
    std::function<bool(Touch*, Event*)> onTouchBegan;
    std::function<void(Touch*, Event*)> onTouchMoved;
    std::function<void(Touch*, Event*)> onTouchEnded;
    std::function<void(Touch*, Event*)> onTouchCancelled;

    // Touches this listener has claimed and not yet released.
    std::vector<Touch*> claimedTouches;

protected:
    EventListenerTouchOneByOne() : EventListener(Type::TouchOneByOne) {}
    // Off by default: claiming a touch does not hide it from other listeners until
    // setSwallowTouches(true).
    bool swallow_ = false;
    template <class T, class I>
    friend T* makeRef(I&&);
};

// Pairs an event name with one callback. The name has no setter, so it stays as given to create().
class EventListenerCustom : public EventListener {
public:
    static EventListenerCustom* create(const std::string& name, std::function<void(EventCustom*)> cb);
    EventListenerCustom* clone() const override;
    const std::string& getEventName() const { return name_; }
    // Without a callback this does nothing. The name is not compared here, so the caller must
    // already have matched the event to getEventName().
    void invoke(EventCustom* e) {
        if (callback_) callback_(e);
    }

protected:
    EventListenerCustom() : EventListener(Type::Custom) {}
    std::string name_;
    std::function<void(EventCustom*)> callback_;
    template <class T, class I>
    friend T* makeRef(I&&);
};

}  // namespace engine
