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
// Dead slots before the filed children that are kept for reuse however few children are filed.
constexpr std::size_t DEAD_SLOTS_KEPT = 32;
// Filed entries looked at one by one, from the front, before a departing child is searched for.
constexpr std::ptrdiff_t NEAR_FRONT = 8;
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
    for (const Resting* r = restingBegin(); r != restingEnd(); ++r) r->node->disarmGeometryReport();
    if (owner_->getChildWatch() == this) owner_->setChildWatch(nullptr);
    owner_ = nullptr;
    moving_.clear();
    resting_.clear();
    restingFront_ = 0;
}

// Asked of nearly every moving child on every query: inline in the walk.
inline bool RightEdgeIndex::surelyRightOf(Moving& m, float x) {
    const engine::Node& n = *m.node;
    const float posX = n.getPositionX();
    const uint32_t shape = n.getShapeVersion();
    if (m.known && shape == m.refShape) {
        const float low = m.refMaxX + (posX - m.refX) - (m.refSlack + SHIFT_SLACK * std::fabs(posX));
        return low > x;  // false for NaN
    }
    // A shape that changes from query to query (a turning or growing child) would need its box
    // worked out on every one; one that changed once is worked out again, which gives the
    // shifted edge back for the moves to come.
    const bool changing = shape != m.lastShape;
    m.lastShape = shape;
    return changing && anchorRightOf(n, posX, x);
}

bool RightEdgeIndex::anchorRightOf(const engine::Node& n, float posX, float x) {
    // The anchor point of a node whose anchor lies within its content (or that ignores it: the
    // origin corner) is a point of the content, and the position is where the transform takes
    // it, so the box, the bounds of the transformed content, reaches at least the position
    // whatever the angle and scale. Its corners and edge are some float roundings of terms no
    // larger than the |position| and the scaled extent |sx·w| + |sy·h|: the same slack as the
    // shifted edge's covers them.
    const engine::Vec2& a = n.getAnchorPoint();
    if (!n.isIgnoreAnchorPointForPosition() && !(a.x >= 0.f && a.x <= 1.f && a.y >= 0.f && a.y <= 1.f)) return false;
    const engine::Size& size = n.getContentSize();
    const float extent = std::fabs(n.getScaleX() * size.width) + std::fabs(n.getScaleY() * size.height);
    const float low = posX - SHIFT_SLACK * (1.f + std::fabs(posX) + 3.f * extent);
    return low > x;  // false for NaN, and for an infinite extent
}

void RightEdgeIndex::collectAtOrLeftOf(float x, std::vector<engine::Node*>& out) {
    // The resting list first: a child filed below has been handed out already.
    for (const Resting* r = restingBegin(); r != restingEnd(); ++r) {
        if (!(r->maxX <= x)) break;
        out.push_back(r->node);
    }
    // Walked by pointer: nothing below touches the moving list but the walk itself, which drops
    // a filed child by moving the last entry into its place (that entry is looked at next).
    Moving* m = moving_.data();
    Moving* end = m + moving_.size();
    while (m != end) {
        const uint32_t version = m->node->getTransformVersion();
        if (version != m->version) {
            m->version = version;
            m->quiet = 0;
            m->exact = false;
        } else if (++m->quiet >= REST_QUERIES) {
            // Filed under its exact edge, so never skipped by the bound.
            const float maxX = m->exact ? m->refMaxX : workOut(*m);
            if (maxX <= x) out.push_back(m->node);
            if (!std::isnan(maxX)) {
                rest(m->node, maxX);
                *m = *--end;
                continue;
            }
            ++m;
            continue;
        }
        if (!m->exact) {
            if (surelyRightOf(*m, x)) {
                ++m;
                continue;
            }
            workOut(*m);
        }
        if (m->refMaxX <= x) out.push_back(m->node);
        ++m;
    }
    moving_.erase(moving_.begin() + (end - moving_.data()), moving_.end());
}

void RightEdgeIndex::childAdded(engine::Node* child) { startMoving(child); }

void RightEdgeIndex::childRemoved(engine::Node* child) {
    // Only this index arms its owner's children (a new child arrives disarmed), and only those it
    // files: an armed child is filed, unless someone else armed it.
    if (child->isGeometryReportArmed()) {
        if (Resting* r = findResting(child)) {
            eraseResting(r);
            return;
        }
    }
    const auto m = std::find_if(moving_.begin(), moving_.end(), [child](const Moving& e) { return e.node == child; });
    if (m != moving_.end()) {
        *m = moving_.back();
        moving_.pop_back();
        return;
    }
    assert(false && "RightEdgeIndex: a filed child was disarmed or its box changed unheard (a geometry write bypassed Node's setters)");
    Resting* r = std::find_if(restingBegin(), restingEnd(), [child](const Resting& e) { return e.node == child; });
    if (r != restingEnd()) eraseResting(r);
}

void RightEdgeIndex::childGeometryChanged(engine::Node* child) {
    // The box has already changed, so the filed place is looked for by the child itself. Rare:
    // a child rests only after REST_QUERIES quiet queries.
    Resting* r = std::find_if(restingBegin(), restingEnd(), [child](const Resting& e) { return e.node == child; });
    if (r == restingEnd()) return;  // armed by someone else
    eraseResting(r);
    startMoving(child);
}

void RightEdgeIndex::startMoving(engine::Node* child) {
    moving_.push_back(Moving{child, child->getTransformVersion(), 0, child->getShapeVersion()});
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

void RightEdgeIndex::rest(engine::Node* child, float maxX) {
    Resting* const first = restingBegin();
    Resting* const at = std::upper_bound(first, restingEnd(), maxX,
                                         [](float key, const Resting& e) { return key < e.maxX; });
    if (restingFront_ > 0 && at - first <= restingEnd() - at) {
        // Nearer the front, with a dead slot before it: the ones before its place move down.
        std::move(first, at, first - 1);
        *(at - 1) = Resting{maxX, child};
        --restingFront_;
    } else {
        resting_.insert(resting_.begin() + (at - resting_.data()), Resting{maxX, child});
    }
    child->armGeometryReport();
}

RightEdgeIndex::Resting* RightEdgeIndex::findResting(const engine::Node* child) {
    // The children that leave are among the leftmost nearly always (behind a few that are kept
    // for good), so the first few entries are looked at before the search.
    Resting* const near = restingBegin() + std::min<std::ptrdiff_t>(NEAR_FRONT, restingEnd() - restingBegin());
    for (Resting* r = restingBegin(); r != near; ++r)
        if (r->node == child) return r;
    // A filed child still has the box it was filed under.
    const float maxX = child->getBoundingBox().getMaxX();
    Resting* r = std::lower_bound(near, restingEnd(), maxX,
                                  [](const Resting& e, float key) { return e.maxX < key; });
    for (; r != restingEnd() && r->maxX == maxX; ++r)
        if (r->node == child) return r;
    return nullptr;
}

void RightEdgeIndex::eraseResting(Resting* r) {
    Resting* const first = restingBegin();
    if (r - first >= restingEnd() - r) {
        resting_.erase(resting_.begin() + (r - resting_.data()));
        return;
    }
    // Nearer the front (nearly always the front itself): the ones before it move up a slot.
    std::move_backward(first, r, r + 1);
    ++restingFront_;
    // The dead slots are given back once they are at least as many as the filed children: each
    // child moved down then has had a slot dropped for it.
    if (restingFront_ >= DEAD_SLOTS_KEPT && restingFront_ >= restingCount()) {
        resting_.erase(resting_.begin(), resting_.begin() + std::ptrdiff_t(restingFront_));
        restingFront_ = 0;
    }
}

}  // namespace morvek
