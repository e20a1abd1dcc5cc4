#include "stage/RightEdgeIndex.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace morvek {

void RightEdgeIndex::attach(engine::Node* owner) {
    assert(owner && !owner_ && !owner->getChildWatch() &&
           "RightEdgeIndex::attach: give it a node without a watch, once (detach first to move it)");
    owner_ = owner;
    owner->setChildWatch(this);
    for (engine::Node* child : owner->getChildren()) startMoving(child);
}

void RightEdgeIndex::detach() {
    if (!owner_) return;
    for (const Resting& r : resting_) r.node->disarmGeometryReport();
    if (owner_->getChildWatch() == this) owner_->setChildWatch(nullptr);
    owner_ = nullptr;
    moving_.clear();
    resting_.clear();
}

void RightEdgeIndex::collectAtOrLeftOf(float x, std::vector<engine::Node*>& out) {
    // The resting list first: a child filed below has been handed out already.
    for (const Resting& r : resting_) {
        if (!(r.maxX <= x)) break;
        out.push_back(r.node);
    }
    for (std::size_t i = 0; i < moving_.size();) {
        Moving& m = moving_[i];
        const uint32_t version = m.node->getTransformVersion();
        if (version != m.version) {
            m.version = version;
            m.quiet = 0;
        } else {
            ++m.quiet;
        }
        const float maxX = m.node->getBoundingBox().getMaxX();
        if (maxX <= x) out.push_back(m.node);
        if (m.quiet >= REST_QUERIES && !std::isnan(maxX)) {
            rest(m.node, maxX);
            m = moving_.back();
            moving_.pop_back();
            continue;
        }
        ++i;
    }
}

void RightEdgeIndex::childAdded(engine::Node* child) { startMoving(child); }

void RightEdgeIndex::childRemoved(engine::Node* child) {
    const auto m = std::find_if(moving_.begin(), moving_.end(), [child](const Moving& e) { return e.node == child; });
    if (m != moving_.end()) {
        *m = moving_.back();
        moving_.pop_back();
        return;
    }
    // A resting child still has the box it was filed under, so its place is found by that box.
    const float maxX = child->getBoundingBox().getMaxX();
    auto r = std::lower_bound(resting_.begin(), resting_.end(), maxX,
                              [](const Resting& e, float key) { return e.maxX < key; });
    while (r != resting_.end() && r->maxX == maxX && r->node != child) ++r;
    if (r == resting_.end() || r->node != child) {
        assert(false && "RightEdgeIndex: a resting child's box changed unheard (a geometry write bypassed Node's setters)");
        r = std::find_if(resting_.begin(), resting_.end(), [child](const Resting& e) { return e.node == child; });
        if (r == resting_.end()) return;
    }
    resting_.erase(r);
}

void RightEdgeIndex::childGeometryChanged(engine::Node* child) {
    // The box has already changed, so the filed place is looked for by the child itself. Rare:
    // a child rests only after REST_QUERIES quiet queries.
    const auto r = std::find_if(resting_.begin(), resting_.end(), [child](const Resting& e) { return e.node == child; });
    if (r == resting_.end()) return;  // armed by someone else
    resting_.erase(r);
    startMoving(child);
}

void RightEdgeIndex::startMoving(engine::Node* child) {
    moving_.push_back(Moving{child, child->getTransformVersion(), 0});
}

void RightEdgeIndex::rest(engine::Node* child, float maxX) {
    const auto at = std::upper_bound(resting_.begin(), resting_.end(), maxX,
                                     [](float key, const Resting& e) { return key < e.maxX; });
    resting_.insert(at, Resting{maxX, child});
    child->armGeometryReport();
}

}  // namespace morvek
