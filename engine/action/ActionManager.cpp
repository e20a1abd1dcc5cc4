// The action manager: one list of actions per target, targets stepped in the order they first
// got an action.
//
// Re-entrancy: actions run game code (CallFunc) that may add or remove actions — the running
// one included — or remove the node itself. While update() runs, nothing is erased: removed
// slots become null and empty targets are dropped once every target has been stepped. Actions
// and targets added during update() are first stepped in the next update(). The manager holds a
// reference to every target that has actions (dropped only when its entry leaves the tables,
// never while updating_), and to each action it holds; when a step removes its own action, that
// reference is dropped after the step returns (stepping_), so neither can die in the middle of a
// step.
//
// Retiring: the manager's last reference to a stopped action is kept on retired_ and dropped in
// a later update, a bounded share per update (oldest first). Only actions whose destruction is
// pure freeing wait there (canReleaseLater()): a retired action's destructor releases its
// members, animations and sprite frames and nothing else, and never reads its old target —
// which may be gone by then.
#include <algorithm>
#include <cassert>
#include <cstdint>

#include "engine/action/Action.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

// A target's list of actions, the first INLINE_SLOTS of them inside the list itself: every frame
// walks every target's list, and almost all targets run one to three actions, so their slots
// share the entry's cache line instead of sitting in an allocation of their own. Slots stay put
// while the list lives (data_ moves to the heap only when the list outgrows them, and
// then keeps its capacity).
class ActionList {
public:
    ActionList() = default;
    ActionList(const ActionList&) = delete;
    ActionList& operator=(const ActionList&) = delete;
    ~ActionList() {
        if (data_ != inline_) delete[] data_;
    }

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    Action*& operator[](std::size_t i) { return data_[i]; }
    Action** begin() { return data_; }
    Action** end() { return data_ + size_; }
    Action* const* begin() const { return data_; }
    Action* const* end() const { return data_ + size_; }

    void push_back(Action* a) {
        if (size_ == capacity_) {
            Action** grown = new Action*[std::size_t(capacity_) * 2];
            std::copy(data_, data_ + size_, grown);
            if (data_ != inline_) delete[] data_;
            data_ = grown;
            capacity_ *= 2;
        }
        data_[size_++] = a;
    }
    void erase(Action** pos) {
        std::copy(pos + 1, end(), pos);
        --size_;
    }
    void removeNulls() { size_ = uint32_t(std::remove(begin(), end(), nullptr) - begin()); }

private:
    static constexpr uint32_t INLINE_SLOTS = 3;
    Action* inline_[INLINE_SLOTS] = {};
    Action** data_ = inline_;
    uint32_t size_ = 0;
    uint32_t capacity_ = INLINE_SLOTS;
};

}  // namespace

// One cache line each: update() reads paused, the list's size and its first slots together.
struct alignas(64) ActionManager::TargetActions {
    Node* target = nullptr;  // retained while the entry exists
    ActionList actions;      // retained; null = removed during update()
    bool paused = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
    // Releasing a target may destroy it, and its destructor may call back into this manager:
    // empty the tables before releasing anything.
    auto targets = std::move(targets_);
    targets_.clear();
    order_.clear();
    for (auto& [key, entry] : targets) {
        for (Action* a : entry->actions) {
            if (a) a->release();
        }
        entry->target->release();
    }
    // Retired actions hold nothing that calls back, but a loop costs nothing should one do.
    while (!retired_.empty()) {
        std::vector<Action*> retired = std::move(retired_);
        retired_.clear();
        for (Action* a : retired) a->release();
    }
}

void ActionManager::retire(Action* action) {
    if (action->canReleaseLater()) {
        retired_.push_back(action);
    } else if (action == stepping_) {
        ++steppingDropped_;
    } else {
        action->release();
    }
}

void ActionManager::stopAndRetire(std::vector<Action*>& list) {
    for (Action* a : list) {
        a->stop();
        retire(a);
    }
    list.clear();
}

void ActionManager::releaseRetired() {
    if (retired_.empty()) return;
    const std::size_t n = std::min(retired_.size(), std::max(RETIRE_PER_UPDATE, retired_.size() / RETIRE_SHARE));
    // Moved out first: the list stays consistent whatever a release does. The batch's storage is
    // kept from update to update.
    releasing_.assign(retired_.begin(), retired_.begin() + std::ptrdiff_t(n));
    retired_.erase(retired_.begin(), retired_.begin() + std::ptrdiff_t(n));
    for (Action* a : releasing_) a->release();
    releasing_.clear();
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
    assert(action && target && "ActionManager::addAction needs an action and a target node");
    if (!action || !target) return;
    // A running action has a target until it is stopped; one object cannot run twice.
    assert(!action->getTarget() && "this action is already running: run a clone() of it instead");
    if (action->getTarget()) {
        ENGINE_ERROR("ActionManager::addAction: action (tag %d) is already running; not added again",
                     action->getTag());
        return;
    }
    auto it = targets_.find(target);
    if (it == targets_.end()) {
        auto entry = std::make_unique<TargetActions>();
        entry->target = target;
        entry->paused = paused;
        target->retain();
        it = targets_.emplace(target, std::move(entry)).first;
        order_.push_back(it->second.get());
    }
    auto& list = it->second->actions;
    action->retain();
    list.push_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAllActions() {
    std::vector<Node*> targets;
    for (const TargetActions* entry : order_) targets.push_back(entry->target);
    for (Node* t : targets) removeAllActionsFromTarget(t);
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::vector<Action*> dropped;
    auto& list = it->second->actions;
    for (Action*& a : list) {
        if (a) dropped.push_back(std::exchange(a, nullptr));
    }
    if (updating_) holes_ += dropped.size();
    Node* held = nullptr;
    if (!updating_) {
        held = it->second->target;
        order_.erase(std::find(order_.begin(), order_.end(), it->second.get()));
        targets_.erase(it);
    }
    stopAndRetire(dropped);
    if (held) held->release();
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    auto it = targets_.find(action->getOriginalTarget());
    if (it == targets_.end()) return;
    auto& list = it->second->actions;
    auto pos = std::find(list.begin(), list.end(), action);
    if (pos == list.end()) return;  // finished or stopped already
    std::vector<Action*> dropped{action};
    if (updating_) {
        *pos = nullptr;
        ++holes_;
    } else {
        list.erase(pos);
    }
    Node* held = nullptr;
    if (!updating_ && list.empty()) {
        held = it->second->target;
        order_.erase(std::find(order_.begin(), order_.end(), it->second.get()));
        targets_.erase(it);
    }
    stopAndRetire(dropped);
    if (held) held->release();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
    auto it = targets_.find(target);
    if (it == targets_.end()) return;
    std::vector<Action*> matching;
    for (Action* a : it->second->actions) {
        if (a && a->getTag() == tag) matching.push_back(a);
    }
    for (Action* a : matching) removeAction(a);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return nullptr;
    for (Action* a : it->second->actions) {
        if (a && a->getTag() == tag) return a;
    }
    return nullptr;
}

std::size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
    auto it = targets_.find(target);
    if (it == targets_.end()) return 0;
    const auto& list = it->second->actions;
    return std::size_t(std::count_if(list.begin(), list.end(), [](Action* a) { return a != nullptr; }));
}

void ActionManager::pauseTarget(Node* target) {
    if (auto it = targets_.find(target); it != targets_.end()) it->second->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (auto it = targets_.find(target); it != targets_.end()) it->second->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
    auto it = targets_.find(target);
    return it != targets_.end() && it->second->paused;
}

void ActionManager::update(float dt) {
    assert(!updating_ && "ActionManager::update must not be called from inside an action");
    if (updating_) return;
    // Before stepping: the actions retired in this update wait for the next ones.
    releaseRetired();
    updating_ = true;
    const std::size_t targetCount = order_.size();
    for (std::size_t i = 0; i < targetCount; ++i) {
        // No entry leaves the tables while updating_, so the pointer holds, and so does the
        // entry's reference to its target.
        TargetActions* entry = order_[i];
        if (entry->paused) continue;
        const std::size_t actionCount = entry->actions.size();
        for (std::size_t j = 0; j < actionCount && !entry->paused; ++j) {
            Action* a = entry->actions[j];
            if (!a) continue;
            stepping_ = a;
            const bool done = a->stepUntilDone(dt);
            stepping_ = nullptr;
            // The step may have removed the action (slot now null) or added others (appended).
            if (done && entry->actions[j] == a) {
                entry->actions[j] = nullptr;
                ++holes_;
                a->stop();
                retire(a);
            }
            for (; steppingDropped_ > 0; --steppingDropped_) a->release();
        }
    }
    updating_ = false;
    if (holes_ == 0) return;
    holes_ = 0;

    // Drop removed slots and targets left without actions. Releases come last, after the tables
    // are consistent again, because a released target may call back into the manager.
    std::vector<Node*> emptied;
    std::erase_if(order_, [&](TargetActions* entry) {
        auto& list = entry->actions;
        list.removeNulls();
        if (!list.empty()) return false;
        Node* target = entry->target;
        emptied.push_back(target);
        targets_.erase(target);  // destroys the entry
        return true;
    });
    for (Node* t : emptied) t->release();
}

}  // namespace engine
