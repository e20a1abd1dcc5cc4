#include "engine/action/Action.h"

namespace engine {

bool Action::isDone() const {
    return true;
}

void Action::startWithTarget(Node* target) {
    originalTarget_ = target;
    target_ = target;
}

// Clearing the target marks the action as stopped: composites check it after every call into a
// member, because a member's callback may stop the whole action (or remove its node).
void Action::stop() {
    target_ = nullptr;
}

void Action::step(float) {}

void Action::update(float) {}

}  // namespace engine
