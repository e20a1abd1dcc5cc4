// Contacts between two bodies and the listener that hears them.
//
// A PhysicsContact exists from the begin callback of a reported pair until its separate callback;
// the same object is handed to every callback of that pair. Callbacks run on the main thread
// inside PhysicsWorld::step. They must not change the world directly; adding or removing bodies
// (including removing nodes that carry them) is safe because the world defers it to the end of
// the step.
#pragma once

#include <functional>

#include "engine/core/Types.h"
#include "engine/event/Event.h"

namespace engine {

class PhysicsShape;
class PhysicsWorld;

struct PhysicsContactData {
    static constexpr int POINT_MAX = 2;
    int count = 0;
    Vec2 points[POINT_MAX];
    Vec2 normal;  // from shape A towards shape B
};

class PhysicsContact : public Event {
public:
    enum class EventCode { None, Begin, PreSolve, PostSolve, Separate };

    PhysicsShape* getShapeA() const { return shapeA_; }
    PhysicsShape* getShapeB() const { return shapeB_; }
    // Points of the latest step's contact manifold (empty in separate callbacks).
    const PhysicsContactData& getContactData() const { return data_; }
    EventCode getEventCode() const { return code_; }
    PhysicsWorld* getWorld() const { return world_; }

private:
    friend struct PhysicsContactAccess;
    PhysicsContact(PhysicsWorld* world, PhysicsShape* a, PhysicsShape* b)
        : Event(Type::PhysicsContact), world_(world), shapeA_(a), shapeB_(b) {}
    PhysicsWorld* world_;
    PhysicsShape* shapeA_;
    PhysicsShape* shapeB_;
    PhysicsContactData data_;
    EventCode code_ = EventCode::None;
};

// Pre-solve: may change this step's restitution and friction, or ignore the pair until it
// separates.
class PhysicsContactPreSolve {
public:
    float getRestitution() const;
    void setRestitution(float restitution);
    float getFriction() const;
    void setFriction(float friction);
    void ignore();

private:
    friend struct PhysicsContactAccess;
    explicit PhysicsContactPreSolve(void* arbiter) : arbiter_(arbiter) {}
    void* arbiter_;  // the simulation's contact record
};

class PhysicsContactPostSolve {
public:
    float getRestitution() const;
    float getFriction() const;

private:
    friend struct PhysicsContactAccess;
    explicit PhysicsContactPostSolve(void* arbiter) : arbiter_(arbiter) {}
    void* arbiter_;
};

// Register with EventDispatcher::addEventListenerWithSceneGraphPriority(listener, node); a world
// calls the listeners of nodes in its own scene (and fixed-priority ones) for every reported
// pair, in the dispatcher's delivery order. Unset callbacks count as "true" where a result is
// needed. Begin: the pair may push each other only when every listener answers true. Pre-solve:
// false skips the push for this step. Post-solve runs only for pairs the solver actually pushed
// (two dynamic bodies, or a dynamic one against a fixed one).
class EventListenerPhysicsContact : public EventListener {
public:
    static EventListenerPhysicsContact* create();
    EventListenerPhysicsContact* clone() const override;

    std::function<bool(PhysicsContact&)> onContactBegin;
    std::function<bool(PhysicsContact&, PhysicsContactPreSolve&)> onContactPreSolve;
    std::function<void(PhysicsContact&, const PhysicsContactPostSolve&)> onContactPostSolve;
    std::function<void(PhysicsContact&)> onContactSeparate;

protected:
    EventListenerPhysicsContact() : EventListener(Type::PhysicsContact) {}
    template <class T, class I>
    friend T* makeRef(I&&);
};

}  // namespace engine
