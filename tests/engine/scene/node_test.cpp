/*
 * Checks how nodes order their children, place themselves in a y-up plane and pass opacity down a
 * tree. The geometry tests set size, anchor, scale or rotation and read the outcome through the
 * bounding box or the space conversions, against values worked out by hand. The ordering test
 * mixes insertions with z changes, because both act on the same child list. The closing tests
 * cover the parent link: what a dying parent does to its children and which additions are refused.
 */
#include "engine/scene/Node.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "tests/engine/scene/DirectorFixture.h"

namespace {

using namespace engine;
using enginetest::DirectorTest;

using NodeTest = DirectorTest;

// Rotations go through float sines and cosines, so a quarter turn can land slightly off a whole
// number; a thousandth of a unit absorbs that.
void expectNear(const Vec2& got, const Vec2& want) {
    EXPECT_NEAR(got.x, want.x, 1e-3f);
    EXPECT_NEAR(got.y, want.y, 1e-3f);
}

// Children are compared by pointer, which pins the order among siblings of equal z as well as the
// order between z values.
TEST_F(NodeTest, EqualZKeepsInsertionOrderAndReorderGoesLast) {
    Node* parent = Node::create();
    const int zs[] = {0, -1, 0, 1, -1, 0};
    std::vector<Node*> added;
    for (int z : zs) {
        added.push_back(Node::create());
        parent->addChild(added.back(), z);
    }
    // z -1: #1, #4; z 0: #0, #2, #5; z 1: #3
    EXPECT_EQ(parent->getChildren(),
              (std::vector<Node*>{added[1], added[4], added[0], added[2], added[5], added[3]}));
    // #0 joins #3 at z 1 and goes behind it although it was added first: a changed z counts as a
    // fresh arrival in its new group.
    added[0]->setLocalZOrder(1);
    EXPECT_EQ(parent->getChildren(),
              (std::vector<Node*>{added[1], added[4], added[2], added[5], added[3], added[0]}));
    // Added while the order is known (inserted in place) and while a reorder is pending.
    const auto add = [&](int z) {
        added.push_back(Node::create());
        parent->addChild(added.back(), z);
    };
    add(0);  // #6
    EXPECT_EQ(parent->getChildren(),
              (std::vector<Node*>{added[1], added[4], added[2], added[5], added[6], added[3], added[0]}));
    // The list is not read between this z change and the two additions, so one read has to settle
    // them together: #3 leaves z 1 and lands behind #1 and #4 at -1, #7 goes to the front and #8
    // to the end.
    added[3]->setLocalZOrder(-1);
    add(-2);  // #7
    add(2);   // #8
    EXPECT_EQ(parent->getChildren(), (std::vector<Node*>{added[7], added[1], added[4], added[3], added[2], added[5],
                                                         added[6], added[0], added[8]}));
}

// One setup of a 40 × 20 node positioned at (100, 100), with the box it should cover in its
// parent's space. Rotation is in degrees and the scale applies to both axes.
struct BoxCase {
    const char* what;
    Vec2 anchor;
    bool ignoreAnchor;
    float scale;
    float rotation;
    Rect expected;
};

// GoogleTest finds this overload by argument type and prints the label for a failing case instead
// of the raw bytes of the struct.
void PrintTo(const BoxCase& c, std::ostream* os) {
    *os << c.what;
}

class BoundingBox : public NodeTest, public ::testing::WithParamInterface<BoxCase> {};

// The box is the upright rectangle around the transformed corners. With the corner anchor and a
// clockwise quarter turn, the edge to (40, 0) swings to (0, -40) and the one to (0, 20) swings to
// (20, 0), so the box spans x 100 to 120 and y 60 to 100.
TEST_P(BoundingBox, FollowsAnchorScaleAndRotation) {
    const BoxCase& c = GetParam();
    Node* node = Node::create();
    node->setContentSize(Size(40, 20));
    node->setPosition(100, 100);
    // The anchor is a fraction of the content size and stays on the position while the node scales
    // around it: at scale 2 the centre anchor gives 100 - 0.5 × 80 = 60 and 100 - 0.5 × 40 = 80.
    node->setAnchorPoint(c.anchor);
    node->setIgnoreAnchorPointForPosition(c.ignoreAnchor);
    node->setScale(c.scale);
    node->setRotation(c.rotation);
    const Rect box = node->getBoundingBox();
    EXPECT_FLOAT_EQ(box.origin.x, c.expected.origin.x) << c.what;
    EXPECT_FLOAT_EQ(box.origin.y, c.expected.origin.y) << c.what;
    EXPECT_FLOAT_EQ(box.size.width, c.expected.size.width) << c.what;
    EXPECT_FLOAT_EQ(box.size.height, c.expected.size.height) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BoundingBox,
    ::testing::Values(BoxCase{"bottom-left anchor", {0, 0}, false, 1, 0, Rect(100, 100, 40, 20)},
                      BoxCase{"centre anchor", {0.5f, 0.5f}, false, 1, 0, Rect(80, 90, 40, 20)},
                      BoxCase{"centre anchor, scale 2", {0.5f, 0.5f}, false, 2, 0, Rect(60, 80, 80, 40)},
                      BoxCase{
                          "centre anchor, quarter turn", {0.5f, 0.5f}, false, 1, 90, Rect(90, 80, 20, 40)},
                      BoxCase{"corner anchor, quarter turn", {0, 0}, false, 1, 90, Rect(100, 60, 20, 40)},
                      BoxCase{"anchor ignored", {0.5f, 0.5f}, true, 1, 0, Rect(100, 100, 40, 20)}));

TEST_F(NodeTest, EveryGeometryChangeRenewsTheBoundingBox) {
    // The box is kept between changes; a change that did not renew it would show the old one.
    struct Case {
        const char* what;
        std::function<void(Node*)> change;
        Rect expected;
    };
    // Rows start from the same box, Rect(-20, -10, 40, 20), and change one property. Scale x 2,
    // for instance, doubles the width around the centred anchor, giving x from -40 to 40.
    const Case cases[] = {
        {"position", [](Node* n) { n->setPosition(10, 20); }, Rect(-10, 10, 40, 20)},
        {"anchor", [](Node* n) { n->setAnchorPoint(Vec2(0, 0)); }, Rect(0, 0, 40, 20)},
        {"anchor ignored", [](Node* n) { n->setIgnoreAnchorPointForPosition(true); }, Rect(0, 0, 40, 20)},
        {"content size", [](Node* n) { n->setContentSize(Size(20, 20)); }, Rect(-10, -10, 20, 20)},
        {"scale x", [](Node* n) { n->setScaleX(2); }, Rect(-40, -10, 80, 20)},
        {"scale y", [](Node* n) { n->setScaleY(2); }, Rect(-20, -20, 40, 40)},
        {"rotation", [](Node* n) { n->setRotation(90); }, Rect(-10, -20, 20, 40)},
    };
    for (const Case& c : cases) {
        // A new node per row keeps one change from adding to the next. The box is read once before
        // the change so that there is an old value to go stale.
        Node* node = Node::create();
        node->setContentSize(Size(40, 20));
        node->setAnchorPoint(Vec2(0.5f, 0.5f));
        (void)node->getBoundingBox();
        c.change(node);
        const Rect box = node->getBoundingBox();
        EXPECT_FLOAT_EQ(box.origin.x, c.expected.origin.x) << c.what;
        EXPECT_FLOAT_EQ(box.origin.y, c.expected.origin.y) << c.what;
        EXPECT_FLOAT_EQ(box.size.width, c.expected.size.width) << c.what;
        EXPECT_FLOAT_EQ(box.size.height, c.expected.size.height) << c.what;
    }
}

TEST_F(NodeTest, PositiveRotationTurnsClockwise) {
    Node* node = Node::create();
    node->setRotation(90);
    // Local +x points down the screen after a clockwise quarter turn.
    expectNear(node->getNodeToParentTransform().apply(Vec2(1, 0)), Vec2(0, -1));
}

TEST_F(NodeTest, NodeAndWorldSpaceConvertBothWays) {
    Node* root = Node::create();
    Node* mid = Node::create();
    Node* leaf = Node::create();
    root->addChild(mid);
    mid->addChild(leaf);
    // Positions are set after the nodes are linked, so converting from the leaf has to take in
    // changes made to its ancestors.
    root->setPosition(10, 20);
    mid->setPosition(50, 0);
    mid->setRotation(90);
    mid->setScale(2);
    leaf->setContentSize(Size(10, 10));
    leaf->setAnchorPoint(Vec2(0.5f, 0.5f));
    leaf->setPosition(5, 0);

    // leaf origin: anchor (5,5) moved to (5,0) in mid → (0,-5) in mid; mid turns it clockwise
    // and doubles it: (-10, 0); then mid's position and root's: (50, 20).
    expectNear(leaf->convertToWorldSpace(Vec2(0, 0)), Vec2(50, 20));
    // The AR form measures from the anchor point rather than the corner. The leaf's anchor sits at
    // (5, 0) in mid; doubled and turned clockwise that is (0, -10), and adding (50, 0) and (10,
    // 20) gives (60, 10).
    expectNear(leaf->convertToWorldSpaceAR(Vec2(0, 0)), Vec2(60, 10));
    // Going to node space and back must return the starting point, which fails if the two
    // directions disagree on the order of scale, rotation and translation.
    for (const Vec2 world : {Vec2(0, 0), Vec2(123, -45), Vec2(60, 10)}) {
        expectNear(leaf->convertToWorldSpace(leaf->convertToNodeSpace(world)), world);
        expectNear(leaf->convertToWorldSpaceAR(leaf->convertToNodeSpaceAR(world)), world);
    }
    expectNear(leaf->convertToNodeSpaceAR(Vec2(60, 10)), Vec2(0, 0));
}

// Displayed opacity is the node's own value multiplied by its parent's displayed value over 255. c
// keeps its initial opacity and therefore shows the 64 that b shows.
TEST_F(NodeTest, OpacityCascadesThroughParents) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    a->addChild(b);
    b->addChild(c);
    a->setOpacity(128);
    b->setOpacity(128);
    EXPECT_EQ(b->getDisplayedOpacity(), 64);  // 128 × 128 / 255
    EXPECT_EQ(c->getDisplayedOpacity(), 64);
    c->setOpacity(0);
    EXPECT_EQ(c->getDisplayedOpacity(), 0);
}

TEST_F(NodeTest, ScenesAndLayersFillTheWindowFromTheirOrigin) {
    Scene* scene = Scene::create();
    Layer* layer = Layer::create();
    // The anchor is ignored for both types, so position (0, 0) is their bottom-left corner; with a
    // centred anchor in force the box would start at negative coordinates.
    for (Node* n : {static_cast<Node*>(scene), static_cast<Node*>(layer)}) {
        EXPECT_EQ(n->getContentSize(), Size(320, 480));
        EXPECT_TRUE(n->isIgnoreAnchorPointForPosition());
        EXPECT_EQ(n->getBoundingBox(), Rect(0, 0, 320, 480));
    }
}

TEST_F(NodeTest, DestroyedParentLetsGoOfChildrenKeptElsewhere) {
    RefPtr<Node> child(Node::create());
    {
        // Clearing the pool drops the references left over from create(), so this RefPtr is the
        // parent's last owner and the parent dies at the closing brace. The child lives on through
        // the outer RefPtr; a count of 1 shows that the parent gave its own reference back.
        RefPtr<Node> parent(Node::create());
        parent->addChild(child.get());
        AutoreleasePool::instance().clear();
    }
    EXPECT_EQ(child->getParent(), nullptr);
    EXPECT_EQ(child->getReferenceCount(), 1u);
}

TEST_F(NodeTest, AddChildRefusesANodeThatAlreadyHasAParent) {
    Node* a = Node::create();
    Node* b = Node::create();
    Node* child = Node::create();
    a->addChild(child);
    // The first parent wins: a node is not moved by adding it elsewhere, so its link and both
    // child counts stay as they were. A null child is likewise ignored and does not change the
    // count.
    b->addChild(child);  // logged and ignored
    EXPECT_EQ(child->getParent(), a);
    EXPECT_EQ(b->getChildrenCount(), 0u);
    a->addChild(nullptr);
    EXPECT_EQ(a->getChildrenCount(), 1u);
}

}  // namespace
