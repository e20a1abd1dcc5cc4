// Cardinal spline movement through absolute points.
#include <algorithm>

#include "engine/action/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/scene/Node.h"

namespace engine {

namespace {

constexpr float CATMULL_ROM_TENSION = 0.5f;

// The point at lt in [0, 1] between p1 and p2; p0 and p3 shape the tangents. Tangent at a
// point = (1 − tension) / 2 × (next − previous).
Vec2 cardinalSplineAt(const Vec2& p0, const Vec2& p1, const Vec2& p2, const Vec2& p3, float tension,
                      float lt) {
    // The four weights sum to 1 for any lt. At lt = 0 only b2 is non-zero (1) and at lt = 1 only
    // b3 is (1), so the curve passes exactly through p1 and p2 whatever the tension.
    const float t2 = lt * lt;
    const float t3 = t2 * lt;
    const float s = (1.f - tension) / 2.f;
    const float b1 = s * (-t3 + 2.f * t2 - lt);
    const float b2 = s * (-t3 + t2) + (2.f * t3 - 3.f * t2 + 1.f);
    const float b3 = s * (t3 - 2.f * t2 + lt) + (-2.f * t3 + 3.f * t2);
    const float b4 = s * (t3 - t2);
    return {p0.x * b1 + p1.x * b2 + p2.x * b3 + p3.x * b4, p0.y * b1 + p1.y * b2 + p2.y * b3 + p3.y * b4};
}

}  // namespace

CardinalSplineTo* CardinalSplineTo::create(float d, std::vector<Vec2> points, float tension) {
    // update() clamps its indices to [0, last]; an empty list would make last -1 and leave no
    // valid index.
    if (points.empty()) {
        ENGINE_ERROR("CardinalSplineTo::create: no points to move through");
        return nullptr;
    }
    return makeRef<CardinalSplineTo>([&](CardinalSplineTo* a) {
        a->points_ = std::move(points);
        a->tension_ = tension;
        return a->initWithDuration(d);
    });
}

CardinalSplineTo* CardinalSplineTo::clone() const {
    return create(duration_, points_, tension_);
}

CardinalSplineTo* CardinalSplineTo::reverse() const {
    // The points are absolute, so the same path is walked backwards simply by listing them from
    // last to first.
    std::vector<Vec2> reversed(points_.rbegin(), points_.rend());
    return create(duration_, std::move(reversed), tension_);
}

void CardinalSplineTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Each segment between two consecutive points gets the same share of the progress.
    deltaT_ = points_.size() > 1 ? 1.f / float(points_.size() - 1) : 1.f;
    // Only the baseline for detecting outside movement: the curve ignores where the node stands,
    // so the first update places it on the path.
    previous_ = target->getPosition();
    accumulated_ = Vec2();
}

void CardinalSplineTo::update(float t) {
    if (!target_) return;
    const int last = int(points_.size()) - 1;
    int p;
    float lt;
    // The end is set apart so that the clamped neighbours and lt = 1 yield exactly the last point.
    if (t >= 1.f) {
        p = last;
        lt = 1.f;
    } else {
        // With 5 points deltaT_ is 0.25, so t = 0.6 gives p = 2 and lt = 0.4, between points 2 and
        // 3. Rounding down keeps lt non-negative even when t is below 0.
        p = int(std::floor(t / deltaT_));
        lt = (t - deltaT_ * float(p)) / deltaT_;
    }
    // Segments at either end lack an outer neighbour; the end point is repeated in its place.
    auto at = [&](int i) { return points_[std::size_t(std::clamp(i, 0, last))]; };
    Vec2 pos = cardinalSplineAt(at(p - 1), at(p), at(p + 1), at(p + 2), tension_, lt);
    // Relative like MoveBy: keep whatever else moved the node since the last update.
    Vec2 moved = target_->getPosition() - previous_;
    // If the last update left the node at x = 100 and it now stands at 103, the 3 is added to
    // every later position.
    if (!moved.isZero()) accumulated_ += moved;
    updatePosition(pos + accumulated_);
}

void CardinalSplineTo::updatePosition(const Vec2& p) {
    target_->setPosition(p);
    // Must follow each move made here, or the next update would count the action's own step as
    // outside movement.
    previous_ = p;
}

CatmullRomTo* CatmullRomTo::create(float d, std::vector<Vec2> points) {
    if (points.empty()) {
        ENGINE_ERROR("CatmullRomTo::create: no points to move through");
        return nullptr;
    }
    return makeRef<CatmullRomTo>([&](CatmullRomTo* a) {
        a->points_ = std::move(points);
        a->tension_ = CATMULL_ROM_TENSION;
        return a->initWithDuration(d);
    });
}

CatmullRomTo* CatmullRomTo::clone() const {
    return create(duration_, points_);
}

}  // namespace engine
