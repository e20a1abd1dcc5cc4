// The step passes over a fixed body straight below the space node while its node's geometry
// stays as it was when placed; the node tells its body of every change. Each kind of change,
// made between steps or from a contact callback, must reach the next step, and so must the
// changes of bodies whose place in the world's list moved when others left or joined.
#include <functional>
#include <string>
#include <vector>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

PhysicsBody* box(bool dynamic) { return boxBody(Size(10, 10), dynamic); }

using PassedOverBody = PhysicsFixture;

TEST_F(PassedOverBody, EveryGeometryChangeOfItsNodeMovesItAtTheNextStep) {
    // The wall's node: content 10 x 10, anchor (0.25, 0.25), at (300, 100), so the centre of its
    // content stands at (302.5, 102.5) in the space node. "middle" is a plain node at the origin.
    struct Case {
        const char* what;
        bool nested;  // the wall's node is below "middle" rather than straight below the space node
        std::function<void(Node& wall, Node& middle)> change;
        Vec2 centre;
    };
    const Case cases[] = {
        {"position", false, [](Node& n, Node&) { n.setPosition(200, 50); }, {202.5f, 52.5f}},
        {"anchor", false, [](Node& n, Node&) { n.setAnchorPoint(Vec2(1, 1)); }, {295, 95}},
        {"content size", false, [](Node& n, Node&) { n.setContentSize(Size(30, 10)); }, {307.5f, 102.5f}},
        {"scale", false, [](Node& n, Node&) { n.setScale(2); }, {305, 105}},
        {"scale y", false, [](Node& n, Node&) { n.setScaleY(3); }, {302.5f, 107.5f}},
        {"rotation", false, [](Node& n, Node&) { n.setRotation(90); }, {302.5f, 97.5f}},
        {"ignored anchor", false, [](Node& n, Node&) { n.setIgnoreAnchorPointForPosition(true); }, {305, 105}},
        {"its parent's position", true, [](Node&, Node& m) { m.setPosition(-100, 0); }, {202.5f, 102.5f}},
        {"its parent's scale", true, [](Node&, Node& m) { m.setScale(2); }, {605, 205}},
    };
    for (const bool fromCallback : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (fromCallback ? ", from a contact callback" : ", between steps"));
            TearDown();
            SetUp();
            world->setSpaceNode(root);
            beginResult = [](PhysicsContact&) { return false; };
            Node* middle = Node::create();
            root->addChild(middle);
            addNode("hero", Vec2(100, 100), Size(10, 10), box(true));
            Node* post = addNode("post", Vec2(100, 300), Size(10, 10), box(false));
            Node* wall = Node::create();
            wall->setContentSize(Size(10, 10));
            wall->setAnchorPoint(Vec2(0.25f, 0.25f));
            wall->setPosition(300, 100);
            wall->setPhysicsBody(box(false));
            (c.nested ? middle : root)->addChild(wall);
            step(2);
            ASSERT_EQ(wall->getPhysicsBody()->getPosition(), Vec2(302.5f, 102.5f));
            if (fromCallback) {
                bool done = false;
                beginResult = [&](PhysicsContact&) {
                    if (!done) c.change(*wall, *middle);
                    done = true;
                    return false;
                };
                post->setPosition(100, 105);  // touches the hero: its begin makes the change
                step();
                ASSERT_TRUE(done);
            } else {
                c.change(*wall, *middle);
            }
            step();
            const Vec2 at = wall->getPhysicsBody()->getPosition();
            EXPECT_NEAR(at.x, c.centre.x, 1e-4f);
            EXPECT_NEAR(at.y, c.centre.y, 1e-4f);
        }
    }
}

TEST_F(PassedOverBody, ABodyWhosePlaceInTheListMovedStillHearsItsNode) {
    // Four fixed bodies join in order; some leave (or leave and a newcomer joins) once all are
    // passed over; then every one still there is moved, and each must be found where it went.
    // The world lists the bodies left in the order they joined, however many places emptied.
    struct Case {
        const char* what;
        std::vector<int> leaving;  // by order of joining
        bool newcomer;             // a fifth body joins after them
        bool rejoins;              // the first of them to leave joins again after them
    };
    const Case cases[] = {
        {"the first leaves", {0}, false, false},
        {"a middle one leaves", {1}, false, false},
        {"the last leaves", {3}, false, false},
        {"two leave, a newcomer joins", {2, 0}, true, false},
        {"a body leaves and joins again", {1}, false, true},
        {"three leave, a newcomer joins", {0, 3, 1}, true, false},
        {"all leave, one joins again", {2, 0, 3, 1}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        world->setSpaceNode(root);
        std::vector<Node*> nodes;
        for (int i = 0; i < 4; ++i)
            nodes.push_back(addNode("n" + std::to_string(i), Vec2(100 + 50 * i, 100), Size(10, 10), box(false)));
        step(2);
        for (int i : c.leaving) {
            nodes[std::size_t(i)]->retain();
            nodes[std::size_t(i)]->removeFromParent();
        }
        if (c.newcomer) nodes.push_back(addNode("n4", Vec2(400, 100), Size(10, 10), box(false)));
        if (c.rejoins) root->addChild(nodes[std::size_t(c.leaving.front())]);
        step();
        std::vector<PhysicsBody*> listed;
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i]->getParent() && (!c.rejoins || int(i) != c.leaving.front()))
                listed.push_back(nodes[i]->getPhysicsBody());
        if (c.rejoins) listed.push_back(nodes[std::size_t(c.leaving.front())]->getPhysicsBody());
        EXPECT_EQ(world->getBodies(), listed);
        EXPECT_EQ(world->getBodyCount(), listed.size());
        for (std::size_t i = 0; i < nodes.size(); ++i)
            if (nodes[i]->getParent()) nodes[i]->setPosition(Vec2(100 + 50 * float(i), 400));
        step();
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            if (!nodes[i]->getParent()) continue;
            EXPECT_EQ(nodes[i]->getPhysicsBody()->getPosition(), Vec2(100 + 50 * float(i), 400)) << "body " << i;
        }
        for (int i : c.leaving) nodes[std::size_t(i)]->release();
    }
}

TEST_F(PassedOverBody, AnyOneOfManyBodiesIsFoundWhereItsNodeWent) {
    // The step passes over the marks of still bodies several at a time: a moved body at either
    // end of such a run, inside one, or in the short run left at the end must each be looked at.
    constexpr int COUNT = 21;
    world->setSpaceNode(root);
    std::vector<Node*> nodes;
    for (int i = 0; i < COUNT; ++i)
        nodes.push_back(addNode("n" + std::to_string(i), Vec2(20.f * float(i), 100), Size(10, 10), box(false)));
    step(2);
    for (const std::vector<int>& moved : std::vector<std::vector<int>>{{0}, {7}, {8}, {13}, {20}, {3, 15, 16}}) {
        for (int i : moved) nodes[std::size_t(i)]->setPositionY(nodes[std::size_t(i)]->getPositionY() + 50);
        step();
        for (int i = 0; i < COUNT; ++i)
            EXPECT_EQ(nodes[std::size_t(i)]->getPhysicsBody()->getPosition(), nodes[std::size_t(i)]->getPosition())
                << "body " << i;
    }
}

TEST_F(PassedOverBody, ABodyHandedToAnotherNodeFollowsThatNodeOnly) {
    world->setSpaceNode(root);
    Node* first = addNode("first", Vec2(100, 100), Size(10, 10), box(false));
    Node* second = addNode("second", Vec2(200, 100), Size(10, 10), nullptr);
    step(2);
    RefPtr<PhysicsBody> body(first->getPhysicsBody());
    first->setPhysicsBody(nullptr);
    second->setPhysicsBody(body.get());
    step();
    EXPECT_EQ(body->getPosition(), Vec2(200, 100));
    first->setPosition(50, 50);
    step();
    EXPECT_EQ(body->getPosition(), Vec2(200, 100)) << "the old node no longer moves the body";
    second->setPosition(250, 150);
    step();
    EXPECT_EQ(body->getPosition(), Vec2(250, 150));
}

}  // namespace
}  // namespace engine::test
