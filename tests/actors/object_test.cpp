/*
 * Checks how an object turns text properties into a movement and plays it. Properties arrive as a
 * map or as a shared record, are read into typed fields with distances multiplied by the object's
 * own scale, and doAction then starts the movement and the spin from those fields. Half of the
 * tests read the fields directly; the others step the scene at 60 frames a second and look at
 * position, mirroring or the number of running actions. Properties have to be set before doAction.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "ActorFixture.h"
#include "actors/GameObject.h"
#include "engine/render/Sprite.h"

namespace {

using engine::Value;
using engine::PropertyMap;
using engine::Vec2;
using morvek::GameObject;

class ObjectTest : public actortest::ActorFixture {
protected:
    // Properties are set before the object joins the scene, and nothing moves until the test calls
    // doAction itself.
    GameObject* make(const PropertyMap& props, float scale = 1.f) {
        GameObject* o = GameObject::create(scale);
        o->setCustomProperty(props);
        scene->addChild(o);
        return o;
    }
};

// At scale 2 the distances double: x 7 becomes 14, and the steps' 10 and -4 become 20 and -8.
// Times are not scaled. A negative ActionDuration is raised to 0, while a negative step duration
// is kept as given. ActionMoveCount is 2, so the third step is not read.
TEST_F(ObjectTest, ReadsTheMovementFromTheProperties) {
    GameObject* o = make({{"ActionType", Value("16")},
                          {"ActionDuration", Value("-2")},
                          {"ActionMoveCount", Value("2")},
                          {"ActionMove[1]Duration", Value("-1.5")},
                          {"ActionMove[1]PositionX", Value("10")},
                          {"ActionMove[2]DelayTime", Value("0.25")},
                          {"ActionMove[2]PositionY", Value("-4")},
                          {"ActionMove[3]PositionX", Value("99")},
                          {"ActionPositionX", Value("7")},
                          {"ActionFlippedX", Value("true")}},
                         2.f);
    EXPECT_EQ(o->getActionType(), GameObject::MoveSteps);
    EXPECT_FLOAT_EQ(o->getActionDuration(), 0.f);
    EXPECT_EQ(o->getActionPosition(), Vec2(14, 0));
    EXPECT_TRUE(o->getActionFlippedX());
    ASSERT_EQ(o->getMoveByArray().size(), 2u);
    EXPECT_FLOAT_EQ(o->getMoveByArray()[0].duration, -1.5f);
    EXPECT_EQ(o->getMoveByArray()[0].position, Vec2(20, 0));
    EXPECT_FLOAT_EQ(o->getMoveByArray()[1].delay, 0.25f);
    EXPECT_EQ(o->getMoveByArray()[1].position, Vec2(0, -8));
    // All ten entries stay in the map, including the third step that was not used.
    EXPECT_EQ(o->getCustomProperty().size(), 10u);  // kept as received

    // Unknown numbers and plain words read as no action. The first pass also shows that new
    // properties replace the old type, which was MoveSteps until then.
    for (const char* bad : {"3", "256", "-1", "fast"}) {
        SCOPED_TRACE(bad);
        o->setCustomProperty({{"ActionType", Value(bad)}});
        EXPECT_EQ(o->getActionType(), GameObject::NoAction);
    }
}

// Without a usable count the hops come from the distance, one per 50 points and rounded down: 100
// gives 2 and -149 gives 2. A distance of 0 still gives 1, and so does a given count of 0. Empty
// text and words count as not given.
TEST_F(ObjectTest, JumpBackHopCounts) {
    struct Case {
        const char* x;
        const char* count;  // null: not given
        int hops;
    };
    for (const Case& c : {Case{"100", nullptr, 2}, Case{"0", nullptr, 1}, Case{"-149", nullptr, 2},
                          Case{"100", "3", 3}, Case{"0", "0", 1}, Case{"100", "", 2}, Case{"100", "many", 2},
                          Case{"-149", "1", 1}}) {
        SCOPED_TRACE(std::string(c.x) + "/" + (c.count ? c.count : "-"));
        PropertyMap props{{"ActionType", Value("128")}, {"ActionPositionX", Value(c.x)}};
        if (c.count) props["ActionJumpCount"] = Value(c.count);
        EXPECT_EQ(make(props)->getActionJumpCount(), c.hops);
    }
}

// One record of properties, read once, given to objects of different scales: each object applies
// its own scale to what was read. A record that kept scaled values, or a hop count worked out
// when it was read, would move the second object by the first one's distances.
TEST_F(ObjectTest, SharedPropertiesAreScaledByEachObject) {
    const auto steps = morvek::ObjectProperties::make({{"ActionType", Value("16")},
                                                       {"ActionMoveCount", Value("1")},
                                                       {"ActionMove[1]PositionX", Value("3")},
                                                       {"ActionPositionX", Value("10")},
                                                       {"ActionPositionY", Value("-4")}});
    const auto jump = morvek::ObjectProperties::make({{"ActionType", Value("128")}, {"ActionPositionX", Value("100")}});
    struct Case {
        float scale;
        Vec2 position, step;
        int hops;  // |x| / 50 x scale, of the scaled x
    };
    // The scale enters the hop count twice, once through x and once as a factor. At scale 2, x is
    // 200 and 200 / 50 × 2 = 8; at 0.5, x is 50 and 50 / 50 × 0.5 = 0.5, which is cut to 0.
    for (const Case& c : {Case{1.f, {10, -4}, {3, 0}, 2}, Case{2.f, {20, -8}, {6, 0}, 8},
                          Case{0.5f, {5, -2}, {1.5f, 0}, 0}}) {
        SCOPED_TRACE(c.scale);
        GameObject* o = GameObject::create(c.scale);
        o->setObjectProperties(steps);
        EXPECT_EQ(o->getActionPosition(), c.position);
        ASSERT_EQ(o->getMoveByArray().size(), 1u);
        EXPECT_EQ(o->getMoveByArray()[0].position, c.step);
        o->setObjectProperties(jump);
        EXPECT_EQ(o->getActionJumpCount(), c.hops);
    }
    // No record at all reads as no properties.
    GameObject* o = GameObject::create(1.f);
    // A real record goes in first, so that the null below is seen to clear the type and the map.
    o->setObjectProperties(steps);
    o->setObjectProperties(nullptr);
    EXPECT_EQ(o->getActionType(), GameObject::NoAction);
    EXPECT_TRUE(o->getCustomProperty().empty());
}

TEST_F(ObjectTest, RollSplineWalksTheCircleByItsStep) {
    auto points = [&](const char* step) {
        GameObject* o = make({{"ActionType", Value("4")}, {"ActionPositionX", Value("10")}, {"ActionRotation", Value(step)}});
        return o->createRollingPointArray();
    };
    // Points come from sine and cosine in floats, so a coordinate that should be 0 may be off by a
    // tiny amount.
    auto near = [](Vec2 a, Vec2 b) { return std::fabs(a.x - b.x) < 1e-3f && std::fabs(a.y - b.y) < 1e-3f; };
    // Centre (10, 0), radius 10: k = 0, 90, 180, 270 and 360, 270, 180, 90.
    const std::vector<Vec2> up = points("90");
    const std::vector<Vec2> expectUp{{20, 0}, {10, 10}, {0, 0}, {10, -10}};
    ASSERT_EQ(up.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(near(up[i], expectUp[i])) << i;
    // A negative step starts at 360 and stops before 0, so the start point is the same and the
    // circle is walked the other way. Neither direction repeats the start point at its end.
    const std::vector<Vec2> down = points("-90");
    const std::vector<Vec2> expectDown{{20, 0}, {10, -10}, {0, 0}, {10, 10}};
    ASSERT_EQ(down.size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_TRUE(near(down[i], expectDown[i])) << i;
    // Point counts by step, each list made at its size (no room left over, none regrown).
    struct Count {
        const char* step;
        std::size_t points;
    };
    // The largest multiple of 7 below 360 is 51 × 7 = 357, and with the start at 0 that makes 52
    // points. The widest negative step has no positive counterpart in a 32-bit int, so the count
    // cannot rest on simply negating the step.
    const Count counts[] = {
        {"0", 360},             // a zero step counts as 1 degree
        {"7", 52},              // 0, 7, ..., 357
        {"-7", 52},             // 360, 353, ..., 3
        {"400", 1},             // past the circle at once
        {"-2147483648", 1},     // the widest negative step
    };
    for (const Count& c : counts) {
        const std::vector<Vec2> made = points(c.step);
        EXPECT_EQ(made.size(), c.points) << c.step;
        EXPECT_EQ(made.capacity(), made.size()) << c.step;
    }
}

// The parent's scale of 0.5 turns the 1 s delay into 0.5 s, or 30 frames. The object is still at 0
// after 28 frames and has moved after 38; an unscaled delay would hold it for 60.
TEST_F(ObjectTest, FirstDelayIsScaledByTheParent) {
    engine::Node* parent = engine::Node::create();
    parent->setScale(0.5f);
    scene->addChild(parent);
    GameObject* o = GameObject::create(1.f);
    o->setCustomProperty({{"ActionType", Value("2")},
                          {"ActionFirstDelayTime", Value("1")},
                          {"ActionDuration", Value("1")},
                          {"ActionPositionX", Value("60")}});
    // The object joins its parent before doAction, as the delay depends on the parent's scale.
    parent->addChild(o);
    o->doAction();
    frames(28);  // 0.47 s
    EXPECT_FLOAT_EQ(o->getPositionX(), 0.f);
    frames(10);
    EXPECT_GT(o->getPositionX(), 0.f);
}

TEST_F(ObjectTest, MoveStepsPlaysTheStepsInOrder) {
    GameObject* o = make({{"ActionType", Value("16")},
                          {"ActionMoveCount", Value("2")},
                          {"ActionMove[1]Duration", Value("0.5")},
                          {"ActionMove[1]PositionX", Value("30")},
                          {"ActionMove[2]Duration", Value("0.5")},
                          {"ActionMove[2]PositionY", Value("30")}});
    o->doAction();
    // One frame more than the 30 that a 0.5 s step lasts, because the frame on which an action
    // starts does not advance it. If it did, the second step would already be at y = 1 here.
    frames(31);
    EXPECT_NEAR(o->getPositionX(), 30.f, 1e-3f);
    EXPECT_NEAR(o->getPositionY(), 0.f, 1e-3f);
    frames(30);
    EXPECT_NEAR(o->getPositionY(), 30.f, 1e-3f);
}

// Each way takes 0.5 s, or 30 frames, so the checks fall at frame 20 on the way out, 40 on the way
// back and 65 in the second cycle, where the mirroring must be undone.
TEST_F(ObjectTest, MoveBackMirrorsOnTheWayBack) {
    GameObject* o = make({{"ActionType", Value("1")},
                          {"ActionDuration", Value("0.5")},
                          {"ActionPositionX", Value("40")},
                          {"ActionFlippedX", Value("1")}});
    o->doAction();
    frames(20);
    EXPECT_FALSE(o->isFlippedX());
    frames(20);  // on the way back
    EXPECT_TRUE(o->isFlippedX());
    EXPECT_LT(o->getPositionX(), 40.f);
    frames(25);  // next cycle
    EXPECT_FALSE(o->isFlippedX());
}

TEST_F(ObjectTest, ASecondStartReplacesTheMovementAndTheSpin) {
    GameObject* o = make({{"ActionType", Value("8")},
                          {"ActionDuration", Value("1")},
                          {"ActionPositionX", Value("60")},
                          {"ActionRollingDuration", Value("1")},
                          {"ActionRollingRotation", Value("90")}});
    o->doAction();
    // One action is the movement and the other is the spin.
    EXPECT_EQ(o->getNumberOfRunningActions(), 2u);
    frames(31);
    const float x = o->getPositionX();
    o->doAction();
    EXPECT_EQ(o->getNumberOfRunningActions(), 2u);
    // At 60 points a second, 30 moving frames cover 30 points. A first movement left running
    // beside the second would make it about 60, far outside the tolerance.
    frames(31);
    // One movement at 60 points a second, not two.
    EXPECT_NEAR(o->getPositionX() - x, 30.f, 1.5f);
}

TEST_F(ObjectTest, NoActionStartsNothing) {
    // A spin rotation is given as well, to show that it starts nothing when the type is 0.
    GameObject* o = make({{"ActionType", Value("0")}, {"ActionRollingRotation", Value("90")}});
    o->doAction();
    EXPECT_EQ(o->getNumberOfRunningActions(), 0u);
}

}  // namespace
