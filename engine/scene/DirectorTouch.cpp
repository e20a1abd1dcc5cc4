// Director: touch input, from window pixels or injected design points, to the dispatcher.
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"

namespace engine {

// Turns one finger event into a listener call. touches_ holds one retained Touch for each finger
// that is down, and it is updated before the listeners run, so a listener that injects another
// touch sees the new state.
void Director::dispatchTouch(int phaseValue, int id, const Vec2& point) {
    const auto phase = EventTouch::Phase(phaseValue);
    auto it = touches_.find(id);
    if (phase == EventTouch::Phase::Began) {
        if (it != touches_.end()) {
            // A finger that never lifted (lost event): cancel it before it starts again.
            RefPtr<Touch> stale(it->second);
            // Gives up the map's reference; the local one keeps the touch alive until the
            // Cancelled dispatch returns.
            it->second->release();
            touches_.erase(it);
            eventDispatcher_->dispatchTouch(EventTouch::Phase::Cancelled, stale.get());
        }
        Touch* touch = Touch::create(id, point);
        // The map's own reference keeps the touch alive across frames, until its end or cancel.
        touch->retain();
        touches_[id] = touch;
        eventDispatcher_->dispatchTouch(phase, touch);
        return;
    }
    if (it == touches_.end()) return;  // moves and ends of an unknown finger are ignored
    RefPtr<Touch> touch(it->second);
    touch->setLocation(point);
    // Ended and Cancelled both forget the finger first, so a Began for the same id from a listener
    // starts a new touch instead of cancelling this one.
    if (phase != EventTouch::Phase::Moved) {
        it->second->release();
        touches_.erase(it);
    }
    eventDispatcher_->dispatchTouch(phase, touch.get());
}

void Director::injectTouchBegan(int id, const Vec2& p) {
    dispatchTouch(int(EventTouch::Phase::Began), id, p);
}
void Director::injectTouchMoved(int id, const Vec2& p) {
    dispatchTouch(int(EventTouch::Phase::Moved), id, p);
}
void Director::injectTouchEnded(int id, const Vec2& p) {
    dispatchTouch(int(EventTouch::Phase::Ended), id, p);
}
void Director::injectTouchCancelled(int id, const Vec2& p) {
    dispatchTouch(int(EventTouch::Phase::Cancelled), id, p);
}

namespace {
// Without a view the pixel passes through unchanged, with no scaling or flip of the y axis.
Vec2 toDesign(const View* view, const Vec2& pixel) {
    return view ? view->frameToDesign(pixel) : pixel;
}
}  // namespace

void Director::handleTouchBegan(int id, const Vec2& pixel) {
    injectTouchBegan(id, toDesign(view_.get(), pixel));
}
void Director::handleTouchMoved(int id, const Vec2& pixel) {
    injectTouchMoved(id, toDesign(view_.get(), pixel));
}
void Director::handleTouchEnded(int id, const Vec2& pixel) {
    injectTouchEnded(id, toDesign(view_.get(), pixel));
}
void Director::handleTouchCancelled(int id, const Vec2& pixel) {
    injectTouchCancelled(id, toDesign(view_.get(), pixel));
}

}  // namespace engine
