// Node: geometry, colour, transforms and drawing traversal.
#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/scene/Node.h"

#include "engine/physics/PhysicsBody.h"

namespace engine {

namespace {

// Finite and not zero (false for NaN).
bool isFiniteNonZero(float v) {
    const float m = std::fabs(v);
    return m > 0.f && m <= std::numeric_limits<float>::max();
}

// Sine and cosine of a clockwise angle in degrees, exact at multiples of 90 so a quarter turn
// maps a box onto a box without float dust.
void clockwiseSinCos(float degrees, float& s, float& c) {
    const double turns = std::fmod(double(degrees), 360.0);
    const double quarter = turns / 90.0;
    if (quarter == std::floor(quarter)) {
        static constexpr float SIN[4] = {0.f, -1.f, 0.f, 1.f};  // clockwise: sin(-θ)
        static constexpr float COS[4] = {1.f, 0.f, -1.f, 0.f};
        const int q = ((int(quarter) % 4) + 4) % 4;
        s = SIN[q];
        c = COS[q];
        return;
    }
    const double rad = -double(degrees) * double(DEG_TO_RAD);
    s = float(std::sin(rad));
    c = float(std::cos(rad));
}

}  // namespace

void Node::setPosition(const Vec2& p) {
    position_ = p;
    positionChanged();
}
void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
    geometryChanged();
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    geometryChanged();
}
void Node::setContentSize(const Size& s) {
    // A sprite sets its frame's size at every frame of an animation, nearly always the size it
    // has. Writing the same bits changes nothing worked out from the geometry, so the versions
    // stay and nobody is told; any other write (-0 for +0 too) is a change.
    if (sameBits(s, contentSize_)) return;
    contentSize_ = s;
    geometryChanged();
}
void Node::setScaleX(float s) {
    scaleX_ = s;
    geometryChanged();
}
void Node::setScaleY(float s) {
    scaleY_ = s;
    geometryChanged();
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
    geometryChanged();
}
void Node::setOpacity(uint8_t o) {
    opacity_ = o;
}

void Node::reportGeometryChange() {
    geometryReportArmed_ = false;
    if (parent_ && parent_->childWatch_) parent_->childWatch_->childGeometryChanged(this);
}

void Node::tellBodyGeometryChanged() { physicsBody_->nodeGeometryChanged(); }

uint8_t Node::getDisplayedOpacity() const {
    if (!parent_) return opacity_;
    return uint8_t(unsigned(opacity_) * parent_->getDisplayedOpacity() / 255u);
}

AffineTransform Node::rotatedNodeToParentTransform() const {
    float s = 0.f, c = 1.f;
    clockwiseSinCos(rotation_, s, c);
    AffineTransform t;
    t.a = c * scaleX_;
    t.b = s * scaleX_;
    t.c = -s * scaleY_;
    t.d = c * scaleY_;
    const Vec2 ap = ignoreAnchor_ ? Vec2() : getAnchorPointInPoints();
    t.tx = position_.x - (t.a * ap.x + t.c * ap.y);
    t.ty = position_.y - (t.b * ap.x + t.d * ap.y);
    return t;
}

AffineTransform Node::getNodeToWorldTransform() const {
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = parent_; p; p = p->parent_) t = t.then(p->getNodeToParentTransform());
    return t;
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

void Node::refreshBoundingBox() const {
    // getNodeToParentTransform().apply(Rect(0, 0, w, h)) written out: the same float operations
    // in the same order (the corners, then the running min and max from the first corner), so
    // the box has the same bits, without the calls and the corner array.
    const AffineTransform t = getNodeToParentTransform();
    // Rect's far edges are origin + size: 0 + w, which is +0 for a width of -0.
    const float w = 0.f + contentSize_.width, h = 0.f + contentSize_.height;
    if (rotation_ == 0.f) {
        // Unrotated, b and c are products of a zero and the scales. When the scaled extents a·w
        // and d·h are finite, so are the scales and the size, and every product below with b, c
        // or a 0 is a (signed) zero; adding zeros to an extent gives the extent's value, and
        // adding that to a translation that is finite and not zero gives the same bits whatever
        // the zeros' signs. So the corners are tx and a·w + tx across, ty and d·h + ty up, and
        // the running min and max of four corners that are two values, each twice, are the min
        // and max of the two. A translation of zero takes the general path (its sign depends on
        // the zeros'). The test is on a product and a sum: a finite product that is not zero has
        // finite factors that are not zero, a finite sum finite terms; the rare false no (an
        // overflow or underflow of the test itself) only takes the general path.
        const float aw = t.a * w, dh = t.d * h;
        if (isFiniteNonZero(t.tx * t.ty) && std::isfinite(aw + dh)) {
            const float farX = aw + t.tx, farY = dh + t.ty;
            const float minX = std::min(t.tx, farX), maxX = std::max(t.tx, farX);
            const float minY = std::min(t.ty, farY), maxY = std::max(t.ty, farY);
            box_ = Rect(minX, minY, maxX - minX, maxY - minY);
            boxVersion_ = transformVersion_;
            return;
        }
    }
    const float x0 = t.a * 0.f + t.c * 0.f + t.tx, y0 = t.b * 0.f + t.d * 0.f + t.ty;
    const float x1 = t.a * w + t.c * 0.f + t.tx, y1 = t.b * w + t.d * 0.f + t.ty;
    const float x2 = t.a * 0.f + t.c * h + t.tx, y2 = t.b * 0.f + t.d * h + t.ty;
    const float x3 = t.a * w + t.c * h + t.tx, y3 = t.b * w + t.d * h + t.ty;
    const float minX = std::min(std::min(std::min(x0, x1), x2), x3);
    const float maxX = std::max(std::max(std::max(x0, x1), x2), x3);
    const float minY = std::min(std::min(std::min(y0, y1), y2), y3);
    const float maxY = std::max(std::max(std::max(y0, y1), y2), y3);
    box_ = Rect(minX, minY, maxX - minX, maxY - minY);
    boxVersion_ = transformVersion_;
}

void Node::visit(Renderer& renderer, const AffineTransform& parentToWorld, uint8_t parentOpacity) {
    if (!visible_) return;
    const AffineTransform nodeToWorld = getNodeToParentTransform().then(parentToWorld);
    const uint8_t displayed = uint8_t(unsigned(opacity_) * parentOpacity / 255u);
    sortChildrenIfNeeded();
    // Indexes, not iterators: drawing must not change the tree, but a bad draw must not crash.
    std::size_t i = 0;
    for (; i < children_.size() && children_[i]->localZ_ < 0; ++i) {
        children_[i]->visit(renderer, nodeToWorld, displayed);
    }
    draw(renderer, nodeToWorld, displayed);
    for (; i < children_.size(); ++i) children_[i]->visit(renderer, nodeToWorld, displayed);
}

void Node::draw(Renderer&, const AffineTransform&, uint8_t) {}

}  // namespace engine
