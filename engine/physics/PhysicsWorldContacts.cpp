// Contact callbacks: the mask rule, delivery to listeners and the pair's push decision.
#include "engine/event/EventDispatcher.h"
#include "engine/physics/PhysicsNative.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

PhysicsShape* shapeOf(cpShape* s) { return static_cast<PhysicsShape*>(cpShapeGetUserData(s)); }

// Both directions must match, so one body's mask alone reports nothing: with category 1 and
// contact test 2 against category 2 and contact test 0, the second test passes (2 & 2) but the
// first gives 1 & 0, and no listener hears of the pair.
bool reported(const PhysicsBody& a, const PhysicsBody& b) {
    return (a.getCategoryBitmask() & b.getContactTestBitmask()) != 0 &&
           (b.getCategoryBitmask() & a.getContactTestBitmask()) != 0;
}

// The same two-way rule on the collision masks. It decides pushing only and is independent of
// reported(), so a pair may push unheard or be heard without pushing.
bool collides(const PhysicsBody& a, const PhysicsBody& b) {
    return (a.getCategoryBitmask() & b.getCollisionBitmask()) != 0 &&
           (b.getCategoryBitmask() & a.getCollisionBitmask()) != 0;
}

// Asked right before each call, because an earlier listener in the same delivery may have removed,
// disabled or paused this one.
bool live(const EventListener& l) { return l.isRegistered() && l.isEnabled() && !l.isPaused(); }

void fillData(PhysicsContact& contact, cpArbiter* arb) {
    PhysicsContactData& d = PhysicsContactAccess::data(contact);
    const cpContactPointSet set = cpArbiterGetContactPointSet(arb);
    // The clamp keeps the copy inside the fixed points array. Entries past count are not cleared
    // and may hold points of an earlier step, so readers must stop at count.
    d.count = set.count < PhysicsContactData::POINT_MAX ? set.count : PhysicsContactData::POINT_MAX;
    d.normal = fromCp(set.normal);
    for (int i = 0; i < d.count; ++i) d.points[i] = fromCp(set.points[i].pointA);
}

// Every contact listener that hears this world (fixed-priority ones and those of nodes in its
// scene) answers, in the dispatcher's delivery order; the pair passes only when all say true. A
// listener may stop the delivery to those after it (Event::stopPropagation). The dispatch guard
// keeps a listener removed by an earlier one allocated until the delivery ends.
template <class Call>
bool deliver(PhysicsWorld* world, PhysicsContact& contact, Call&& call) {
    EventDispatcher* dispatcher = Director::getInstance()->getEventDispatcher();
    // With nobody to ask, nobody objects, so the masks alone decide.
    if (!dispatcher) return true;
    EventDispatcher::ScopedDispatch guard(*dispatcher);
    const EventDispatcher::ListenerList list = dispatcher->listenersInOrder(EventListener::Type::PhysicsContact);
    bool result = true;
    for (EventListener* l : *list) {
        if (!live(*l)) continue;
        Node* node = l->getAssociatedNode();
        if (node && node->getScene() != world->getScene()) continue;
        // Only contact listeners have this type.
        auto& listener = static_cast<EventListenerPhysicsContact&>(*l);
        contact.setCurrentTarget(node);
        // A refusal is remembered but does not end the loop: later listeners are still called, and
        // none of them can turn the result back to true.
        if (!call(listener)) result = false;
        if (contact.isStopped()) break;
    }
    return result;
}

cpBool onBegin(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* world = static_cast<PhysicsWorld*>(data);
    cpShape *sa, *sb;
    cpArbiterGetShapes(arb, &sa, &sb);
    PhysicsShape* a = shapeOf(sa);
    PhysicsShape* b = shapeOf(sb);
    // Decided before any listener runs, so masks changed inside onContactBegin do not alter this
    // answer.
    const bool push = collides(*a->getBody(), *b->getBody());
    if (!reported(*a->getBody(), *b->getBody())) return push;  // false: ignored until separation
    PhysicsContact* contact = PhysicsContactAccess::make(world, a, b);
    // The arbiter carries the contact to the later callbacks of this pair, and onSeparate deletes
    // it. A pair that is not reported never gets one, which is what their null checks detect.
    cpArbiterSetUserData(arb, contact);
    PhysicsContactAccess::setCode(*contact, PhysicsContact::EventCode::Begin);
    fillData(*contact, arb);
    const bool allowed = deliver(world, *contact, [&](EventListenerPhysicsContact& l) {
        return l.onContactBegin ? l.onContactBegin(*contact) : true;
    });
    // Listeners can veto a push but cannot force one the masks forbid. After false, Chipmunk skips
    // pre-solve and post-solve for the pair but still calls separate, so the contact is freed in
    // that case too.
    return allowed && push;
}

cpBool onPreSolve(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
    // An unreported pair that got this far is allowed to push; false here would let the bodies
    // pass through each other.
    if (!contact) return cpTrue;
    PhysicsContactAccess::setCode(*contact, PhysicsContact::EventCode::PreSolve);
    fillData(*contact, arb);
    PhysicsContactPreSolve solve = PhysicsContactAccess::preSolve(arb);
    // False drops the push for this step only, and the question is asked again at the next one.
    // All listeners share one solve object, so later ones see the friction and restitution set by
    // earlier ones.
    return deliver(static_cast<PhysicsWorld*>(data), *contact, [&](EventListenerPhysicsContact& l) {
        return l.onContactPreSolve ? l.onContactPreSolve(*contact, solve) : true;
    });
}

void onPostSolve(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
    if (!contact) return;
    PhysicsContactAccess::setCode(*contact, PhysicsContact::EventCode::PostSolve);
    fillData(*contact, arb);
    const PhysicsContactPostSolve solve = PhysicsContactAccess::postSolve(arb);
    deliver(static_cast<PhysicsWorld*>(data), *contact, [&](EventListenerPhysicsContact& l) {
        if (l.onContactPostSolve) l.onContactPostSolve(*contact, solve);
        // The push has already been applied, so there is nothing left to refuse.
        return true;
    });
}

void onSeparate(cpArbiter* arb, cpSpace*, cpDataPointer data) {
    auto* contact = static_cast<PhysicsContact*>(cpArbiterGetUserData(arb));
    if (!contact) return;
    // Detached first, so the arbiter no longer points at an object that is about to be deleted.
    cpArbiterSetUserData(arb, nullptr);
    auto* world = static_cast<PhysicsWorld*>(data);
    // While the world is being destroyed the contact is still freed below, but no listener is
    // called.
    if (!PhysicsWorldAccess::impl(*world).destroying) {
        PhysicsContactAccess::setCode(*contact, PhysicsContact::EventCode::Separate);
        // Touching has ended, so listeners get empty contact data instead of the points of the
        // last step.
        PhysicsContactAccess::data(*contact) = PhysicsContactData();
        deliver(world, *contact, [&](EventListenerPhysicsContact& l) {
            if (l.onContactSeparate) l.onContactSeparate(*contact);
            return true;
        });
    }
    delete contact;
}

}  // namespace

// The default handler serves the pairs that have no handler of their own for their collision
// types. The world travels as userData and comes back as each callback's last argument.
void installContactHandler(cpSpace* space, PhysicsWorld* world) {
    cpCollisionHandler* h = cpSpaceAddDefaultCollisionHandler(space);
    h->beginFunc = onBegin;
    h->preSolveFunc = onPreSolve;
    h->postSolveFunc = onPostSolve;
    h->separateFunc = onSeparate;
    h->userData = world;
}

// ---- contact objects and the listener ---------------------------------------------------------

float PhysicsContactPreSolve::getRestitution() const {
    return float(cpArbiterGetRestitution(static_cast<cpArbiter*>(arbiter_)));
}
// Chipmunk recomputes restitution and friction from the shapes at each step, so an override has to
// be set again in every pre-solve.
void PhysicsContactPreSolve::setRestitution(float r) { cpArbiterSetRestitution(static_cast<cpArbiter*>(arbiter_), r); }
float PhysicsContactPreSolve::getFriction() const {
    return float(cpArbiterGetFriction(static_cast<cpArbiter*>(arbiter_)));
}
void PhysicsContactPreSolve::setFriction(float f) { cpArbiterSetFriction(static_cast<cpArbiter*>(arbiter_), f); }
// Lasts until the shapes separate, unlike returning false from onContactPreSolve, which covers a
// single step.
void PhysicsContactPreSolve::ignore() { cpArbiterIgnore(static_cast<cpArbiter*>(arbiter_)); }

float PhysicsContactPostSolve::getRestitution() const {
    return float(cpArbiterGetRestitution(static_cast<cpArbiter*>(arbiter_)));
}
float PhysicsContactPostSolve::getFriction() const {
    return float(cpArbiterGetFriction(static_cast<cpArbiter*>(arbiter_)));
}

EventListenerPhysicsContact* EventListenerPhysicsContact::create() {
    return makeRef<EventListenerPhysicsContact>([](EventListenerPhysicsContact*) { return true; });
}

// Only the four callbacks are carried over; the copy has to be registered on its own.
EventListenerPhysicsContact* EventListenerPhysicsContact::clone() const {
    EventListenerPhysicsContact* copy = create();
    copy->onContactBegin = onContactBegin;
    copy->onContactPreSolve = onContactPreSolve;
    copy->onContactPostSolve = onContactPostSolve;
    copy->onContactSeparate = onContactSeparate;
    return copy;
}

}  // namespace engine
