// A node's box against the general transform, bit for bit, and the child watch: arrivals and
// departures by every path, and the one report of an armed child's geometry change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/scene/Node.h"
#include "tests/engine/scene/DirectorFixture.h"

namespace {

using namespace engine;
using enginetest::DirectorTest;

using NodeGeometryWatch = DirectorTest;

uint32_t bitsOf(float f) {
    uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}

constexpr float INF = std::numeric_limits<float>::infinity();
constexpr float NaN = std::numeric_limits<float>::quiet_NaN();

// The box is kept and worked out on a shorter path than the general transform; it must be the
// same floats, signed zeros and NaNs included, or decisions at an edge (the stage's clean-up
// line) would change.
TEST_F(NodeGeometryWatch, BoxIsTheTransformedContentRectToTheBit) {
    const struct {
        const char* name;
        Vec2 position, anchor;
        Size size;
        float scaleX, scaleY, rotation;
        bool ignoreAnchor;
    } cases[] = {
        {"plain", {10.5f, -3.25f}, {0.5f, 0.5f}, {33.3f, 17.1f}, 1.f, 1.f, 0.f, false},
        {"scaled", {1000.1f, 0.3f}, {0.5f, 0.f}, {12.f, 7.f}, 0.8888889f, 1.1851852f, 0.f, false},
        {"flipped x", {5.f, 5.f}, {0.25f, 0.75f}, {10.f, 20.f}, -1.f, 1.f, 0.f, false},
        {"flipped both", {-7.f, 2.f}, {0.5f, 0.5f}, {9.f, 3.f}, -0.5f, -2.f, 0.f, false},
        {"zero size", {4.f, 4.f}, {0.5f, 0.5f}, {0.f, 0.f}, 1.f, 1.f, 0.f, false},
        {"negative zero size", {4.f, 4.f}, {0.5f, 0.5f}, {-0.f, -0.f}, -1.f, 1.f, 0.f, false},
        {"zero scale", {4.f, 0.f}, {0.5f, 0.5f}, {8.f, 8.f}, 0.f, -0.f, 0.f, false},
        {"origin at zero", {0.f, -0.f}, {0.f, 0.f}, {8.f, 8.f}, 1.f, 1.f, 0.f, false},
        {"negative zero position, flipped", {-0.f, -0.f}, {0.f, 1.f}, {8.f, 8.f}, -1.f, -1.f, 0.f, false},
        {"anchor outside", {1.f, 1.f}, {-2.f, 3.5f}, {6.f, 4.f}, 1.5f, 1.f, 0.f, false},
        {"anchor ignored", {2.f, 3.f}, {0.5f, 0.5f}, {6.f, 4.f}, 2.f, 1.f, 0.f, true},
        {"negative zero rotation", {2.f, 3.f}, {0.5f, 0.5f}, {6.f, 4.f}, 1.f, 1.f, -0.f, false},
        {"quarter turn", {2.f, 3.f}, {0.5f, 0.5f}, {6.f, 4.f}, 1.f, 2.f, 90.f, false},
        {"odd angle", {2.f, 3.f}, {0.3f, 0.5f}, {6.f, 4.f}, 1.f, 1.f, 30.f, false},
        {"odd angle flipped", {2.f, 3.f}, {0.3f, 0.5f}, {6.f, 4.f}, -1.f, 1.f, -45.f, false},
        {"overflow", {1e38f, 1e38f}, {0.f, 0.f}, {1e38f, 1e38f}, 10.f, 10.f, 0.f, false},
        {"infinite scale", {1.f, 1.f}, {0.5f, 0.5f}, {6.f, 4.f}, INF, 1.f, 0.f, false},
        {"infinite position", {-INF, 1.f}, {0.5f, 0.5f}, {6.f, 4.f}, 1.f, 1.f, 0.f, false},
        {"NaN scale", {1.f, 1.f}, {0.5f, 0.5f}, {6.f, 4.f}, 1.f, NaN, 0.f, false},
        {"NaN size", {1.f, 1.f}, {0.5f, 0.5f}, {NaN, 4.f}, 1.f, 1.f, 0.f, false},
        // Where an unrotated box's corners stop being its translation and far edges to the bit.
        {"anchor offset cancels the position", {3.f, 2.f}, {0.5f, 0.5f}, {6.f, 4.f}, 1.f, 1.f, 0.f, false},
        {"far edge at zero", {0.f, -0.f}, {1.f, 1.f}, {6.f, 4.f}, 1.f, 1.f, 0.f, false},
        {"far edge at zero, flipped", {6.f, 4.f}, {0.f, 0.f}, {6.f, 4.f}, -1.f, -1.f, 0.f, false},
        {"negative size", {5.f, 5.f}, {0.5f, 0.5f}, {-6.f, -4.f}, 1.f, 1.f, 0.f, false},
        {"scaled extent underflows", {5.f, 5.f}, {0.f, 0.f}, {1e-30f, 4.f}, 1e-20f, 1.f, 0.f, false},
        {"scaled extent overflows", {5.f, 5.f}, {0.f, 0.f}, {6.f, 3e38f}, 1.f, 10.f, 0.f, false},
        {"translation overflows", {3e38f, 5.f}, {-1.f, 0.f}, {3e38f, 4.f}, 1.f, 1.f, 0.f, false},
        {"infinite size", {5.f, 5.f}, {0.f, 0.f}, {INF, 4.f}, 1.f, 1.f, 0.f, false},
        {"infinite size, anchor ignored", {5.f, 5.f}, {0.5f, 0.5f}, {INF, 4.f}, 1.f, 1.f, 0.f, true},
        {"infinite scale, anchor ignored", {5.f, 5.f}, {0.5f, 0.5f}, {6.f, 4.f}, 1.f, -INF, 0.f, true},
        {"NaN position", {NaN, 5.f}, {0.5f, 0.5f}, {6.f, 4.f}, 1.f, 1.f, 0.f, false},
        {"subnormal translation", {1e-40f, 5.f}, {0.f, 0.f}, {6.f, 4.f}, 1.f, 1.f, 0.f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = Node::create();
        n->setPosition(c.position);
        n->setAnchorPoint(c.anchor);
        n->setContentSize(c.size);
        n->setScaleX(c.scaleX);
        n->setScaleY(c.scaleY);
        n->setRotation(c.rotation);
        n->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
        const Rect want = n->getNodeToParentTransform().apply(Rect(0.f, 0.f, c.size.width, c.size.height));
        const Rect got = n->getBoundingBox();
        EXPECT_EQ(bitsOf(got.origin.x), bitsOf(want.origin.x));
        EXPECT_EQ(bitsOf(got.origin.y), bitsOf(want.origin.y));
        EXPECT_EQ(bitsOf(got.size.width), bitsOf(want.size.width));
        EXPECT_EQ(bitsOf(got.size.height), bitsOf(want.size.height));
    }
}

// Writes "add/remove/moved <name>" and, for a move, the child's x as it is at the call.
class LogWatch : public ChildWatch {
public:
    std::vector<std::string> log;
    void childAdded(Node* child) override { log.push_back("add " + child->getName()); }
    void childRemoved(Node* child) override {
        // Told after the child left, while it is still alive and still shows its report.
        EXPECT_EQ(child->getParent(), nullptr);
        log.push_back("remove " + child->getName() + (child->isGeometryReportArmed() ? " armed" : ""));
    }
    void childGeometryChanged(Node* child) override {
        EXPECT_FALSE(child->isGeometryReportArmed());
        log.push_back("moved " + child->getName() + " " + std::to_string(int(child->getPositionX())));
    }
};

Node* named(const std::string& name) {
    Node* n = Node::create();
    n->setName(name);
    return n;
}

// A fresh parent watched by `watch`, holding one child "c" of that anchor and size (the watch
// has logged "add c").
Node* watchedChild(RefPtr<Node>& parent, LogWatch& watch, const Vec2& anchor, const Size& size) {
    parent = Node::create();
    parent->setChildWatch(&watch);
    Node* child = named("c");
    parent->addChild(child);
    child->setAnchorPoint(anchor);
    child->setContentSize(size);
    return child;
}

TEST_F(NodeGeometryWatch, WatchHearsEveryWayAChildComesAndGoes) {
    const struct {
        const char* name;
        std::function<void(Node* parent, Node* child)> remove;
    } removals[] = {
        {"removeChild", [](Node* p, Node* c) { p->removeChild(c, true); }},
        {"removeChild without cleanup", [](Node* p, Node* c) { p->removeChild(c, false); }},
        {"removeChildByTag", [](Node* p, Node*) { p->removeChildByTag(7); }},
        {"removeChildByName", [](Node* p, Node*) { p->removeChildByName("b"); }},
        {"removeFromParent", [](Node*, Node* c) { c->removeFromParent(); }},
        {"removeAllChildren", [](Node* p, Node*) { p->removeAllChildren(); }},
    };
    for (const auto& r : removals) {
        SCOPED_TRACE(r.name);
        LogWatch watch;
        RefPtr<Node> parent(Node::create());
        parent->addChild(named("a"));  // before the watch: not told
        parent->setChildWatch(&watch);
        Node* b = named("b");
        parent->addChild(b, 0, 7);
        b->armGeometryReport();
        r.remove(parent.get(), b);
        EXPECT_FALSE(b->isGeometryReportArmed()) << "a child that left keeps no report";
        const bool all = r.name == std::string("removeAllChildren");
        const std::vector<std::string> want =
            all ? std::vector<std::string>{"add b", "remove a", "remove b armed"} : std::vector<std::string>{"add b", "remove b armed"};
        EXPECT_EQ(watch.log, want);
        parent->setChildWatch(nullptr);
    }
}

// A child armed under one parent and moved to another: the old watch hears only the departure,
// and the child arrives disarmed, so neither watch hears its later moves unless the new one arms it.
TEST_F(NodeGeometryWatch, ReparentedChildArrivesDisarmed) {
    LogWatch first, second;
    RefPtr<Node> p1(Node::create()), p2(Node::create()), plain(Node::create());
    p1->setChildWatch(&first);
    p2->setChildWatch(&second);
    RefPtr<Node> c(named("c"));
    p1->addChild(c.get());
    c->armGeometryReport();
    c->removeFromParent();
    plain->addChild(c.get());
    c->setPositionX(1.f);  // a parent without a watch
    c->removeFromParent();
    c->armGeometryReport();  // armed while parentless: the next parent disarms it
    p2->addChild(c.get());
    EXPECT_FALSE(c->isGeometryReportArmed());
    c->setPositionX(2.f);
    c->armGeometryReport();
    c->setPositionX(3.f);
    EXPECT_EQ(first.log, (std::vector<std::string>{"add c", "remove c armed"}));
    EXPECT_EQ(second.log, (std::vector<std::string>{"add c", "moved c 3"}));
    p1->setChildWatch(nullptr);
    p2->setChildWatch(nullptr);
}

// Each way of changing a node's own geometry is heard, once, with the change in place; what is
// not geometry (colour, order, name, visibility) is not.
TEST_F(NodeGeometryWatch, ArmedChildReportsItsFirstGeometryChangeOnce) {
    const struct {
        const char* name;
        std::function<void(Node*)> change;
        bool geometry;
    } changes[] = {
        {"setPosition", [](Node* n) { n->setPosition(5.f, 1.f); }, true},
        {"setPositionX", [](Node* n) { n->setPositionX(5.f); }, true},
        {"setPositionY", [](Node* n) { n->setPositionY(5.f); }, true},
        {"setAnchorPoint", [](Node* n) { n->setAnchorPoint(Vec2(1.f, 0.f)); }, true},
        {"setIgnoreAnchorPointForPosition", [](Node* n) { n->setIgnoreAnchorPointForPosition(true); }, true},
        {"setContentSize", [](Node* n) { n->setContentSize(Size(3.f, 3.f)); }, true},
        {"setScale", [](Node* n) { n->setScale(2.f); }, true},
        {"setScaleX", [](Node* n) { n->setScaleX(-1.f); }, true},
        {"setScaleY", [](Node* n) { n->setScaleY(0.5f); }, true},
        {"setRotation", [](Node* n) { n->setRotation(15.f); }, true},
        {"setOpacity", [](Node* n) { n->setOpacity(3); }, false},
        {"setVisible", [](Node* n) { n->setVisible(false); }, false},
        {"setLocalZOrder", [](Node* n) { n->setLocalZOrder(4); }, false},
        {"setName", [](Node* n) { n->setName("d"); }, false},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.name);
        LogWatch watch;
        RefPtr<Node> parent;
        Node* child = watchedChild(parent, watch, Vec2(0.25f, 0.5f), Size(10.f, 10.f));
        const Rect before = child->getBoundingBox();
        child->armGeometryReport();
        c.change(child);
        c.change(child);  // the second is not told: the report was spent
        std::vector<std::string> want{"add c"};
        if (c.geometry) want.push_back("moved c " + std::to_string(int(child->getPositionX())));
        EXPECT_EQ(watch.log, want);
        EXPECT_EQ(child->isGeometryReportArmed(), !c.geometry);
        if (c.geometry) {
            EXPECT_FALSE(child->getBoundingBox() == before) << "the box follows the change";
        }
        parent->setChildWatch(nullptr);
    }
}

// Writing the size a node already has is no change: nothing is told and the versions stay, so
// whatever was kept from them stays good. Any other bits are a change, and the kept box follows.
TEST_F(NodeGeometryWatch, SizeWrittenAgainIsNoChangeButAnyOtherBitsAre) {
    const struct {
        const char* name;
        Size before, written;
        bool change;
    } cases[] = {
        {"the same size", {10.f, 10.f}, {10.f, 10.f}, false},
        {"the same NaN", {NaN, 4.f}, {NaN, 4.f}, false},
        {"another height only", {10.f, 10.f}, {10.f, 11.f}, true},
        {"another width only", {10.f, 10.f}, {12.f, 10.f}, true},
        {"negative zero for zero", {0.f, 4.f}, {-0.f, 4.f}, true},
        {"a number for NaN", {NaN, 4.f}, {6.f, 4.f}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LogWatch watch;
        RefPtr<Node> parent;
        Node* child = watchedChild(parent, watch, Vec2(1.f, 0.5f), c.before);
        (void)child->getBoundingBox();  // kept for the size before
        const uint32_t version = child->getTransformVersion(), shape = child->getShapeVersion();
        child->armGeometryReport();
        child->setContentSize(c.written);
        EXPECT_EQ(child->getTransformVersion() != version, c.change);
        EXPECT_EQ(child->getShapeVersion() != shape, c.change);
        EXPECT_EQ(watch.log.size(), c.change ? 2u : 1u) << "the report goes with a change only";
        EXPECT_EQ(bitsOf(child->getContentSize().width), bitsOf(c.written.width));
        const Rect want = child->getNodeToParentTransform().apply(Rect(0.f, 0.f, c.written.width, c.written.height));
        const Rect got = child->getBoundingBox();
        EXPECT_EQ(bitsOf(got.origin.x), bitsOf(want.origin.x));
        EXPECT_EQ(bitsOf(got.size.width), bitsOf(want.size.width));
        EXPECT_EQ(bitsOf(got.size.height), bitsOf(want.size.height));
        parent->setChildWatch(nullptr);
    }
}

}  // namespace
