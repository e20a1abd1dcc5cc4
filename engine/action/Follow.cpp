// Follow: moves the target (normally a layer) so the followed node sits at the centre of the
// window, within the world rectangle when one is given.
#include <algorithm>

#include "engine/action/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"

namespace engine {

Follow* Follow::create(Node* followed, const Rect& worldRect) {
    if (!followed) return nullptr;
    return makeRef<Follow>([&](Follow* a) {
        a->followed_ = followed;
        followed->retain();
        a->worldRect_ = worldRect;
        a->bounded_ = worldRect.size.width != 0.f || worldRect.size.height != 0.f;
        return true;
    });
}

Follow::~Follow() {
    if (followed_) followed_->release();
}

Follow* Follow::clone() const {
    return create(followed_, worldRect_);
}

Follow* Follow::reverse() const {
    return clone();
}

// Done once the followed node has left the running scene.
bool Follow::isDone() const {
    return !followed_->isRunning();
}

void Follow::stop() {
    Action::stop();
}

void Follow::step(float) {
    if (!target_) return;
    // The window size is read every step, so a view set up after the action was made counts.
    const Size win = Director::getInstance()->getWinSize();
    fullScreen_ = Vec2(win.width, win.height);
    halfScreen_ = fullScreen_ * 0.5f;
    const Vec2 wanted = halfScreen_ - followed_->getPosition();
    if (!bounded_) {
        target_->setPosition(wanted);
        return;
    }
    // Layer positions that keep the world rectangle covering the window: from (window − world
    // max) to −world origin. A world narrower (or lower) than the window leaves that axis alone.
    leftBoundary_ = fullScreen_.x - worldRect_.getMaxX();
    rightBoundary_ = -worldRect_.getMinX();
    bottomBoundary_ = fullScreen_.y - worldRect_.getMaxY();
    topBoundary_ = -worldRect_.getMinY();
    Vec2 pos = target_->getPosition();
    if (leftBoundary_ <= rightBoundary_) pos.x = std::clamp(wanted.x, leftBoundary_, rightBoundary_);
    if (bottomBoundary_ <= topBoundary_) pos.y = std::clamp(wanted.y, bottomBoundary_, topBoundary_);
    target_->setPosition(pos);
}

}  // namespace engine
