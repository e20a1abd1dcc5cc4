// Building ahead: the nodes of queued objects that will soon come due are made a few a frame,
// so the frame an object comes due only attaches it. The walks that attach (createEnemy and the
// others) and their order are unchanged; a node made ahead is exactly the node they would make,
// and the actions of an enemy or a moving picture made ahead are exactly the ones its doAction
// would make.
#include "actors/GameEnemy.h"
#include "engine/scene/Director.h"
#include "stage/StageLayer.h"

namespace morvek {

engine::RefPtr<engine::Node> StageLayer::takeAhead(std::deque<engine::RefPtr<engine::Node>>& ahead,
                                                   std::size_t index) {
    if (index >= ahead.size()) return {};
    engine::RefPtr<engine::Node> node = std::move(ahead[index]);
    // Nearly always the front (a skipped enemy is the exception): popping it drops one emptied
    // slot, where erase shifts through the general path first.
    if (index == 0)
        ahead.pop_front();
    else
        ahead.erase(ahead.begin() + std::ptrdiff_t(index));
    return node;
}

void StageLayer::dropAheadIfResorted() {
    if (aheadOrder_ == queueOrder_) return;
    aheadOrder_ = queueOrder_;
    aheadEnemies_.clear();
    aheadTriggers_.clear();
    aheadCollisions_.clear();
    aheadImageBacks_.clear();
}

void StageLayer::buildAhead() {
    std::lock_guard<std::mutex> lock(mtx);
    dropAheadIfResorted();
    const float reach =
        spawnHorizon() + BUILD_AHEAD_RANGE * engine::Director::getInstance()->getVisibleSize().width;
    int budget = BUILD_AHEAD_PER_FRAME;
    // The x (view coordinates) at which a queued enemy or trigger comes due.
    auto dueAt = [this](const QueuedObject& entry) { return toView(duePoint(entry)).x; };

    while (budget > 0 && aheadEnemies_.size() < enemyQueue.size()) {
        const QueuedObject& entry = enemyQueue[aheadEnemies_.size()];
        if (!(dueAt(entry) < reach)) break;
        engine::RefPtr<engine::Node> made = makeEnemy(entry);
        // Its movement and frame loop too: a stack of ten coming due in one frame then only runs
        // them. They start on attach (doAction), as before; one whose inputs changed is made anew.
        if (made) static_cast<GameEnemy*>(made.get())->prepareAction();
        aheadEnemies_.push_back(std::move(made));
        --budget;
    }
    while (budget > 0 && aheadTriggers_.size() < triggerQueue.size()) {
        const QueuedObject& object = triggerQueue[aheadTriggers_.size()];
        if (!(dueAt(object) < reach)) break;
        const engine::Vec2 position = jumpPadPosition(object);
        // Only jump pads away from the origin are built; the walk drops or stops at the others.
        if (object.type != "jump" || position == engine::Vec2()) {
            aheadTriggers_.emplace_back();
            continue;
        }
        aheadTriggers_.push_back(makeJumpPad(position));
        --budget;
    }
    while (budget > 0 && aheadCollisions_.size() < collisionQueue.size()) {
        const engine::Rect rect = collisionQueue[aheadCollisions_.size()].rect;
        if (!(toView(rect.origin).x < reach)) break;
        aheadCollisions_.push_back(makeCollision(rect));
        --budget;
    }
    while (budget > 0 && aheadImageBacks_.size() < imageBackQueue.size()) {
        const structImageBack& r = imageBackQueue[aheadImageBacks_.size()];
        if (!(toView(r.position).x < reach)) break;
        engine::RefPtr<engine::Node> made = makeImageBack(r);
        // A picture that moves gets its movement made too, as an enemy does (making it was most
        // of the cost of attaching one); it still starts on attach, and is made anew there if
        // what it was made from changed.
        auto* picture = static_cast<GameObject*>(made.get());
        if (picture && picture->getActionType() != GameObject::NoAction) picture->prepareAction();
        aheadImageBacks_.push_back(std::move(made));
        --budget;
    }
}

}  // namespace morvek
