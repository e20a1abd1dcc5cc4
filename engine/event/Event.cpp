/*
 * Builds touches and listeners through makeRef(), so each factory returns an autoreleased object
 * that the caller must retain to keep beyond the next pool drain.
 */
#include "engine/event/Event.h"

namespace engine {

// All three positions start equal, so a new touch shows no movement.
Touch* Touch::create(int id, const Vec2& location) {
    return makeRef<Touch>([&](Touch* t) {
        t->id_ = id;
        t->location_ = t->previous_ = t->start_ = location;
        return true;
    });
}

// Shifts the current position into previous_, so call it once per movement: repeating it with the
// same point makes the difference zero. start_ stays put.
void Touch::setLocation(const Vec2& p) {
    previous_ = location_;
    location_ = p;
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::create() {
    return makeRef<EventListenerTouchOneByOne>([](EventListenerTouchOneByOne*) { return true; });
}

EventListenerTouchOneByOne* EventListenerTouchOneByOne::clone() const {
    // A clone has the callbacks and the swallowing, not the registration or the claimed touches.
    return makeRef<EventListenerTouchOneByOne>([this](EventListenerTouchOneByOne* l) {
        l->swallow_ = swallow_;
        l->onTouchBegan = onTouchBegan;
        l->onTouchMoved = onTouchMoved;
        l->onTouchEnded = onTouchEnded;
        l->onTouchCancelled = onTouchCancelled;
        return true;
    });
}

// The initialiser may capture by reference because makeRef() runs it before returning.
EventListenerCustom* EventListenerCustom::create(const std::string& name,
                                                 std::function<void(EventCustom*)> cb) {
    return makeRef<EventListenerCustom>([&](EventListenerCustom* l) {
        l->name_ = name;
        l->callback_ = std::move(cb);
        return true;
    });
}

// The new listener copies the callback and starts unregistered, with default priority and flags.
EventListenerCustom* EventListenerCustom::clone() const {
    return create(name_, callback_);
}

}  // namespace engine
