#include "stage/RightEdgeIndex.h"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace morvek {

namespace {
// Relative slack of a moved child's shifted right edge against the edge its box would have.
// The box's edge is max(corner x) + (position x - anchor term), a handful of float roundings of
// terms no larger than the |x position|s and three times the larger |edge| of the reference box
// (the corners and the anchor term lie within the box's extent from its origin corner), so it
// and the shift refMaxX + (x - refX) can differ by some 1e-6 of those terms: 1e-4 of them is far
// beyond that and still a few hundredths of a point at stage coordinates.
constexpr float SHIFT_SLACK = 1e-4f;
}  // namespace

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
            m.exact = false;
        } else {
            ++m.quiet;
        }
        // A child about to rest is filed under its exact edge, so only others may be skipped.
        if (!m.exact && m.quiet < REST_QUERIES && surelyRightOf(m, x)) {
            ++i;
            continue;
        }
        const float maxX = m.exact ? m.refMaxX : workOut(m);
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

float RightEdgeIndex::workOut(Moving& m) {
    const engine::Rect box = m.node->getBoundingBox();
    m.refShape = m.node->getShapeVersion();
    m.refX = m.node->getPositionX();
    m.refMaxX = box.getMaxX();
    const float extent = std::max(std::fabs(box.getMinX()), std::fabs(m.refMaxX));
    m.refSlack = SHIFT_SLACK * (1.f + std::fabs(m.refX) + 3.f * extent);
    // A box that is not finite gives no bound to shift.
    m.known = std::isfinite(m.refSlack) && std::isfinite(m.refMaxX);
    m.exact = true;
    return m.refMaxX;
}

bool RightEdgeIndex::surelyRightOf(const Moving& m, float x) {
    if (!m.known || m.node->getShapeVersion() != m.refShape) return false;
    const float posX = m.node->getPositionX();
    const float low = m.refMaxX + (posX - m.refX) - (m.refSlack + SHIFT_SLACK * std::fabs(posX));
    return low > x;  // false for NaN
}

void RightEdgeIndex::rest(engine::Node* child, float maxX) {
    const auto at = std::upper_bound(resting_.begin(), resting_.end(), maxX,
                                     [](float key, const Resting& e) { return key < e.maxX; });
    resting_.insert(at, Resting{maxX, child});
    child->armGeometryReport();
}

}  // namespace morvek
