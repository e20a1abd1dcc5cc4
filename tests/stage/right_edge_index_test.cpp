// The index of a node's children by right edge against a walk of every child, through moves,
// arrivals, departures by every path, reparenting and reordering, with children resting long
// enough to be filed; and its life cycle against its owner's.
#include "stage/RightEdgeIndex.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "tests/engine/scene/DirectorFixture.h"

namespace morvek::test {
namespace {

using engine::Node;
using engine::RefPtr;
using RightEdgeIndexTest = enginetest::DirectorTest;

// What the index must give: the children whose box ends at or left of x, in child order.
std::vector<Node*> walkOfEveryChild(Node* owner, float x) {
    std::vector<Node*> out;
    for (Node* c : owner->getChildren())
        if (c->getBoundingBox().getMaxX() <= x) out.push_back(c);
    return out;
}

std::vector<Node*> query(RightEdgeIndex& index, float x) {
    std::vector<Node*> out;
    index.collectAtOrLeftOf(x, out);
    std::sort(out.begin(), out.end(), Node::isBeforeSibling);
    return out;
}

Node* box(float x, float width) {
    Node* n = Node::create();
    n->setContentSize(engine::Size(width, 4.f));
    n->setPosition(x, 0.f);
    return n;
}

// Random steps of a fixed seed, between queries whose x sweeps right and now and then jumps
// back. Long quiet spells let children be filed, so every change below also meets filed
// children; each query must match the walk, and each child be in one list.
TEST_F(RightEdgeIndexTest, MatchesAWalkOfEveryChildThroughChangesOfEveryKind) {
    RefPtr<Node> owner(Node::create());
    RefPtr<Node> elsewhere(Node::create());
    std::mt19937 rng(12345);
    const auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(rng); };
    const auto pick = [&](Node* parent) -> Node* {
        const auto& c = parent->getChildren();
        return c.empty() ? nullptr : c[std::size_t(rng() % c.size())];
    };
    for (int i = 0; i < 40; ++i) owner->addChild(box(uniform(0.f, 400.f), uniform(0.f, 30.f)), int(rng() % 3));
    RightEdgeIndex index;
    index.attach(owner.get());

    const std::vector<std::function<void()>> steps = {
        [&] { if (Node* c = pick(owner.get())) c->setPositionX(uniform(-50.f, 450.f)); },
        [&] { if (Node* c = pick(owner.get())) c->setScaleX(uniform(-2.f, 2.f)); },
        [&] { if (Node* c = pick(owner.get())) c->setContentSize(engine::Size(uniform(0.f, 40.f), 4.f)); },
        [&] { if (Node* c = pick(owner.get())) c->setRotation(uniform(0.f, 360.f)); },
        [&] { if (Node* c = pick(owner.get())) c->setAnchorPoint(engine::Vec2(uniform(0.f, 1.f), 0.5f)); },
        [&] { owner->addChild(box(uniform(0.f, 400.f), uniform(0.f, 30.f)), int(rng() % 3)); },
        [&] { if (Node* c = pick(owner.get())) owner->removeChild(c, true); },
        [&] { if (Node* c = pick(owner.get())) c->removeFromParent(); },
        [&] {  // to another parent, and later one comes back
            if (Node* c = pick(owner.get())) {
                RefPtr<Node> held(c);
                c->removeFromParent();
                elsewhere->addChild(c);
            }
            if (Node* c = pick(elsewhere.get())) {
                RefPtr<Node> held(c);
                c->removeFromParent();
                c->setPositionX(uniform(0.f, 400.f));
                owner->addChild(c);
            }
        },
        [&] { if (Node* c = pick(owner.get())) c->setLocalZOrder(int(rng() % 3)); },
        [&] { if (Node* c = pick(owner.get())) c->setName("renamed"); },
    };
    float x = 0.f;
    for (int frame = 0; frame < 3000; ++frame) {
        // Bursts of changes, then spells long enough for children to rest.
        const int changes = (frame / 100) % 2 == 0 ? int(rng() % 4) : (rng() % 20 == 0 ? 1 : 0);
        for (int k = 0; k < changes; ++k) steps[rng() % steps.size()]();
        if (owner->getChildrenCount() < 10)
            for (int k = 0; k < 20; ++k) owner->addChild(box(uniform(0.f, 400.f), uniform(0.f, 30.f)));
        x = rng() % 50 == 0 ? uniform(-50.f, 100.f) : x + 0.5f;
        if (x > 450.f) x = -50.f;
        if (rng() % 8 == 0) {  // exactly at a child's edge, which counts
            if (Node* c = pick(owner.get())) x = c->getBoundingBox().getMaxX();
        }
        ASSERT_EQ(query(index, x), walkOfEveryChild(owner.get(), x)) << "frame " << frame << ", x " << x;
        ASSERT_EQ(index.movingCount() + index.restingCount(), owner->getChildrenCount()) << "frame " << frame;
        if (frame % 500 == 0) step();  // lets the removed children go, so a stale entry would dangle
    }
    EXPECT_GT(index.restingCount(), 0u) << "the quiet spells filed no child";
}

// A child filed long ago that moves left of x, or whose box turns NaN, is handed out on the
// very next query (or, for NaN, never, like the walk).
TEST_F(RightEdgeIndexTest, FiledChildChangedIsSeenOnTheNextQuery) {
    const struct {
        const char* name;
        std::function<void(Node*)> change;
        bool handedOut;
    } cases[] = {
        {"moved left", [](Node* n) { n->setPositionX(-20.f); }, true},
        {"shrunk", [](Node* n) { n->setContentSize(engine::Size(0.f, 4.f)); }, true},
        {"flipped", [](Node* n) { n->setScaleX(-1.f); }, true},
        {"scaled to NaN", [](Node* n) { n->setScaleX(std::numeric_limits<float>::quiet_NaN()); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> owner(Node::create());
        Node* child = box(0.f, 10.f);  // right edge 10
        owner->addChild(child);
        RightEdgeIndex index;
        index.attach(owner.get());
        for (uint32_t i = 0; i <= RightEdgeIndex::REST_QUERIES; ++i) EXPECT_TRUE(query(index, 5.f).empty());
        ASSERT_EQ(index.restingCount(), 1u);
        ASSERT_TRUE(child->isGeometryReportArmed());
        c.change(child);
        EXPECT_EQ(query(index, 5.f), c.handedOut ? std::vector<Node*>{child} : std::vector<Node*>{});
        EXPECT_EQ(index.movingCount(), 1u);
    }
}

// A child that moves on every query is judged by its box shifted by the move while its shape
// stays, or by its position while its shape keeps changing; that must hand it out on the very
// query its edge reaches x, also far from the origin, by steps of a hair, and when its shape
// changes while it moves.
TEST_F(RightEdgeIndexTest, MovingChildIsHandedOutOnTheQueryItsEdgeReachesX) {
    const struct {
        const char* name;
        float x;     // the query's x
        float step;  // the move left before each query
        std::function<void(Node*)> shape;
        std::function<void(Node*, int)> duringTheMove;  // before query k
    } cases[] = {
        {"plain", 100.f, 1.f, [](Node*) {}, [](Node*, int) {}},
        {"far from the origin", 1.0e5f, 0.25f, [](Node*) {}, [](Node*, int) {}},
        {"by a float step at a time", 1000.f, 0.f, [](Node*) {},
         [](Node* n, int) { n->setPositionX(std::nextafter(n->getPositionX(), -1.f)); }},
        {"anchored right, scaled and turned", 100.f, 1.f,
         [](Node* n) {
             n->setAnchorPoint(engine::Vec2(1.f, 0.5f));
             n->setScale(1.5f, 0.5f);
             n->setRotation(30.f);
         },
         [](Node*, int) {}},
        {"flipped", 100.f, 1.f, [](Node* n) { n->setScaleX(-1.f); }, [](Node*, int) {}},
        {"shrinks while it moves", 100.f, 0.5f, [](Node*) {},
         [](Node* n, int k) {
             if (k == 10) n->setContentSize(engine::Size(0.f, 4.f));
         }},
        {"flips while it moves", 100.f, 0.5f, [](Node*) {},
         [](Node* n, int k) {
             if (k == 10) n->setScaleX(-1.f);
         }},
        {"turns while it moves", 100.f, 0.5f, [](Node*) {},
         [](Node* n, int k) {
             if (k == 10) n->setRotation(180.f);
         }},
        // A shape that changes on every query is judged from the position alone while the
        // anchor lies in the content; outside it the content may lie wholly left of the
        // position, so the box must be worked out.
        {"turns on every query", 100.f, 1.f, [](Node*) {},
         [](Node* n, int k) { n->setRotation(float(k) * 7.f); }},
        {"grows on every query", 100.f, 1.f, [](Node*) {},
         [](Node* n, int k) { n->setScaleX(1.f + float(k) * 0.05f); }},
        {"ignores its anchor and turns on every query", 100.f, 1.f,
         [](Node* n) { n->setIgnoreAnchorPointForPosition(true); },
         [](Node* n, int k) { n->setRotation(float(k)); }},
        {"anchored outside its content, turning on every query", 100.f, 1.f,
         [](Node* n) { n->setAnchorPoint(engine::Vec2(3.f, 0.5f)); },
         [](Node* n, int k) { n->setRotation(float(k % 2)); }},
        {"anchored below its content, growing on every query", 100.f, 1.f,
         [](Node* n) {
             n->setAnchorPoint(engine::Vec2(0.5f, -1.f));
             n->setRotation(90.f);
         },
         [](Node* n, int k) { n->setScaleY(1.f + float(k % 2) * 0.5f); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> owner(Node::create());
        Node* child = box(0.f, 10.f);
        c.shape(child);
        // Start with the right edge 12 steps (or 12 float steps) right of x.
        const float edgeOffset = child->getBoundingBox().getMaxX() - child->getPositionX();
        float start = c.x - edgeOffset;
        for (int i = 0; i < 12; ++i) start = c.step > 0.f ? start + c.step : std::nextafter(start, 2.f * c.x);
        child->setPositionX(start);
        owner->addChild(child);
        RightEdgeIndex index;
        index.attach(owner.get());
        bool handedOut = false;
        for (int k = 0; k < 40; ++k) {
            if (c.step > 0.f) child->setPositionX(child->getPositionX() - c.step);
            c.duringTheMove(child, k);
            const std::vector<Node*> got = query(index, c.x);
            ASSERT_EQ(got, walkOfEveryChild(owner.get(), c.x)) << "query " << k << ", edge "
                                                                << child->getBoundingBox().getMaxX();
            handedOut = handedOut || !got.empty();
        }
        EXPECT_TRUE(handedOut) << "the case never brought the edge to x";
        EXPECT_EQ(index.movingCount(), 1u);
    }
}

// Filed children leave and arrive at either end of the filed list and in between, over and
// over, as the stage's do (the leftmost leave, new ones come to rest at the right): the slots
// dropped at the front are reused and given back, and no dropped child is handed out again.
TEST_F(RightEdgeIndexTest, FiledChildrenLeaveAndArriveAnywhereInTheList) {
    // `leave(k)`: which child to remove, k-th of the children ordered by edge; `arrive(r)`:
    // the right edge of a newcomer in round r.
    const struct {
        const char* name;
        std::function<std::size_t(std::size_t count, int round)> leave;
        std::function<float(int round)> arrive;
    } cases[] = {
        {"leftmost leave, newcomers at the right", [](std::size_t, int) { return std::size_t(0); },
         [](int r) { return 100.f + float(r); }},
        {"second from the left leaves, newcomers in front", [](std::size_t n, int) { return std::size_t(n > 1 ? 1 : 0); },
         [](int r) { return -100.f - float(r); }},
        {"left of the middle leaves, newcomers just after the front",
         [](std::size_t n, int) { return n / 3; }, [](int r) { return r % 2 ? 0.5f : -200.f; }},
        {"rightmost leave, newcomers in front", [](std::size_t n, int) { return n - 1; },
         [](int r) { return -100.f - float(r); }},
        {"anywhere", [](std::size_t n, int r) { return std::size_t(r * 7919) % n; },
         [](int r) { return float((r * 31) % 200) - 100.f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> owner(Node::create());
        for (int i = 0; i < 40; ++i) owner->addChild(box(float(i), 1.f));  // right edges 1..40
        RightEdgeIndex index;
        index.attach(owner.get());
        const auto settle = [&] {  // long enough for every child to be filed
            for (uint32_t q = 0; q <= RightEdgeIndex::REST_QUERIES; ++q) query(index, -1000.f);
        };
        settle();
        for (int round = 0; round < 150; ++round) {
            std::vector<Node*> byEdge(owner->getChildren().begin(), owner->getChildren().end());
            std::stable_sort(byEdge.begin(), byEdge.end(), [](Node* a, Node* b) {
                return a->getBoundingBox().getMaxX() < b->getBoundingBox().getMaxX();
            });
            owner->removeChild(byEdge[c.leave(byEdge.size(), round)], true);
            owner->addChild(box(c.arrive(round) - 1.f, 1.f));
            if (round % 3 == 2) owner->addChild(box(c.arrive(round) - 0.75f, 1.f));  // the list grows
            if (round % 10 == 0) step();  // the removed go, so a stale entry would dangle
            settle();
            for (const float x : {-1000.f, -150.f, 0.5f, 20.f, 101.f, 1000.f})
                ASSERT_EQ(query(index, x), walkOfEveryChild(owner.get(), x)) << "round " << round << ", x " << x;
            ASSERT_EQ(index.restingCount(), owner->getChildrenCount()) << "round " << round;
            ASSERT_EQ(index.movingCount(), 0u);
        }
    }
}

// Filed children are handed out by right edge, and those of one edge in the order they were
// filed, wherever a newcomer's place is (at the back, between others, in a slot dropped at the
// front) and after one of that edge leaves from deep in the list (found by its edge, not by a
// look at the front few).
TEST_F(RightEdgeIndexTest, FiledChildrenOfOneEdgeAreHandedOutInFilingOrder) {
    // A step files a child of right edge `edge`, or, for a negative edge, removes the child
    // filed at step -edge - 1.
    const struct {
        const char* name;
        std::vector<float> steps;
    } cases[] = {
        {"one edge, filed at the back", {5.f, 5.f, 5.f}},
        {"one edge, filed between others", {1.f, 5.f, 9.f, 5.f, 5.f, 9.f}},
        {"one edge, filed in a slot dropped at the front", {1.f, 2.f, 3.f, 4.f, -1.f, 2.f, 2.f}},
        {"one edge, one of them leaves from deep in the list",
         {1.f, 2.f, 3.f, 4.f, 5.f, 6.f, 7.f, 8.f, 9.f, 10.f, 10.f, 10.f, -11.f, 10.f, 11.f}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RefPtr<Node> owner(Node::create());
        RightEdgeIndex index;
        index.attach(owner.get());
        std::vector<Node*> filed;  // in filing order; null once removed
        std::vector<Node*> out;
        for (const float step : c.steps) {
            if (step < 0.f) {
                Node*& gone = filed[std::size_t(-step) - 1];
                owner->removeChild(gone, true);
                gone = nullptr;
                continue;
            }
            Node* child = box(step - 1.f, 1.f);
            owner->addChild(child);
            filed.push_back(child);
            for (uint32_t q = 0; q <= RightEdgeIndex::REST_QUERIES; ++q) query(index, -1000.f);
            ASSERT_EQ(index.movingCount(), 0u);
        }
        std::vector<Node*> expected;
        for (Node* n : filed)
            if (n) expected.push_back(n);
        std::stable_sort(expected.begin(), expected.end(), [](Node* a, Node* b) {
            return a->getBoundingBox().getMaxX() < b->getBoundingBox().getMaxX();
        });
        out.clear();
        index.collectAtOrLeftOf(1000.f, out);  // as handed out, unsorted
        EXPECT_EQ(out, expected);
    }
}

// A moving child someone else armed is no filed child: it leaves the index like any moving one.
TEST_F(RightEdgeIndexTest, MovingChildArmedBySomeoneElseLeavesCleanly) {
    RefPtr<Node> owner(Node::create());
    Node* filed = box(0.f, 10.f);
    Node* moving = box(0.f, 10.f);  // the same edge as the filed one
    owner->addChild(filed);
    RightEdgeIndex index;
    index.attach(owner.get());
    for (uint32_t i = 0; i <= RightEdgeIndex::REST_QUERIES; ++i) query(index, 0.f);
    ASSERT_EQ(index.restingCount(), 1u);
    owner->addChild(moving);
    moving->armGeometryReport();
    owner->removeChild(moving, true);
    EXPECT_EQ(index.movingCount(), 0u);
    EXPECT_EQ(index.restingCount(), 1u);
    EXPECT_EQ(query(index, 10.f), std::vector<Node*>{filed});
}

// The index as a member of its owner goes first: the owner is left without a watch and its
// children disarmed, so their later moves call into nothing. Detached and attached again, the
// index starts from the children present.
TEST_F(RightEdgeIndexTest, DetachLeavesNoWatchAndNoArmedChild) {
    RefPtr<Node> owner(Node::create());
    Node* child = box(0.f, 10.f);
    owner->addChild(child);
    {
        RightEdgeIndex index;
        index.attach(owner.get());
        EXPECT_EQ(owner->getChildWatch(), &index);
        for (uint32_t i = 0; i <= RightEdgeIndex::REST_QUERIES; ++i) query(index, 0.f);
        ASSERT_TRUE(child->isGeometryReportArmed());
    }
    EXPECT_EQ(owner->getChildWatch(), nullptr);
    EXPECT_FALSE(child->isGeometryReportArmed());
    child->setPositionX(-30.f);
    owner->addChild(box(-40.f, 5.f));
    RightEdgeIndex again;
    again.attach(owner.get());
    EXPECT_EQ(query(again, 0.f), walkOfEveryChild(owner.get(), 0.f));
    EXPECT_EQ(again.movingCount(), 2u);
}

}  // namespace
}  // namespace morvek::test
