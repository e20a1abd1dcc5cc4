// Node: geometry, colour, transforms and drawing traversal.
#include <cmath>

#include "engine/scene/Node.h"

namespace engine {

namespace {

// Sine and cosine of a clockwise angle in degrees, exact at multiples of 90 so a quarter turn
// maps a box onto a box without float dust.
void clockwiseSinCos(float degrees, float& s, float& c) {
    // Nearly every node is unrotated and this runs for every transform asked of a node; the
    // general path below gives exactly these values for 0 (and -0).
    if (degrees == 0.f) {
        s = 0.f;
        c = 1.f;
        return;
    }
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
    ++transformVersion_;
}
void Node::setAnchorPoint(const Vec2& a) {
    anchor_ = a;
    ++transformVersion_;
}
void Node::setIgnoreAnchorPointForPosition(bool ignore) {
    ignoreAnchor_ = ignore;
    ++transformVersion_;
}
void Node::setContentSize(const Size& s) {
    contentSize_ = s;
    ++transformVersion_;
}
void Node::setScaleX(float s) {
    scaleX_ = s;
    ++transformVersion_;
}
void Node::setScaleY(float s) {
    scaleY_ = s;
    ++transformVersion_;
}
void Node::setRotation(float degrees) {
    rotation_ = degrees;
    ++transformVersion_;
}
void Node::setOpacity(uint8_t o) {
    opacity_ = o;
}

uint8_t Node::getDisplayedOpacity() const {
    if (!parent_) return opacity_;
    return uint8_t(unsigned(opacity_) * parent_->getDisplayedOpacity() / 255u);
}

AffineTransform Node::getNodeToParentTransform() const {
    // translate(position) · rotate · scale · translate(-anchor in points)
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
    box_ = getNodeToParentTransform().apply(Rect(0.f, 0.f, contentSize_.width, contentSize_.height));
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
