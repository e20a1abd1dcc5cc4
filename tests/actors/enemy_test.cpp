/*
 * Checks enemies from their type text to their playing frames: the text gives a kind number and a
 * frame name pattern, the factory takes the pattern's first frame from the cache, initShape builds
 * a physics body from the scaled box, and doAction starts the frame loop. The frame cache is
 * shared state, so a test adds the frames it needs before it makes an enemy. The last test covers
 * enemies that share one set of loops and what happens when a cached frame is replaced.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ActorFixture.h"
#include "actors/GameEnemy.h"
#include "engine/action/ActionInterval.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/Animation.h"
#include "engine/render/SpriteFrame.h"
#include "engine/physics/PhysicsShape.h"

namespace {

using engine::Size;
using engine::Vec2;
using morvek::GameEnemy;

class EnemyTest : public actortest::ActorFixture {};

// The number in the text is not always the kind: main_enemy_0 is kind 11. Matching is exact and
// minds case, so main_enemy_10 and Main_enemy_1 give kind 0, as the empty text does.
TEST_F(EnemyTest, TypeTextGivesKindAndFramePattern) {
    struct Case {
        const char* text;
        int kind;
        const char* pattern;
    };
    const Case cases[] = {
        {"main_enemy_1", 1, "main_enemy_1_%d.png"},        {"main_enemy_9", 9, "main_enemy_9_%d.png"},
        {"main_enemy_0", 11, "main_enemy_0_%d.png"},       {"main_fire", 12, "main_fire_%d.png"},
        {"main_toge", 13, "main_toge_1.png"},              {"main_togeball1", 14, "main_toge_ball_1_%d.png"},
        {"main_togeball2", 15, "main_toge_ball_2_%d.png"}, {"main_enemy_10", 0, ""},
        {"Main_enemy_1", 0, ""},                           {"", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Starts with some text so that an unknown type is seen to clear the pattern and not just
        // leave it alone.
        std::string pattern = "stale";
        EXPECT_EQ(GameEnemy::enemyTypeForName(c.text, &pattern), c.kind);
        EXPECT_EQ(pattern, c.pattern);
    }
}

TEST_F(EnemyTest, FactoryNeedsAKnownTypeAndItsFirstFrame) {
    // The type is known, but its first frame is not in the cache yet, so the factory gives null.
    // The same text works once the frame is added.
    EXPECT_EQ(GameEnemy::createWithEnemyTypeName(1.f, Size(), Vec2(), "main_enemy_3"), nullptr);
    addFrame("main_enemy_3_1.png", 10, 10);
    // A text that merely begins with a known type is refused too.
    EXPECT_EQ(GameEnemy::createWithEnemyTypeName(1.f, Size(), Vec2(), "main_enemy_33"), nullptr);
    GameEnemy* e = GameEnemy::createWithEnemyTypeName(1.5f, Size(), Vec2(0, 0), "main_enemy_3");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->getEnemyType(), 3);
    EXPECT_FLOAT_EQ(e->getScale(), 1.5f);
    EXPECT_FLOAT_EQ(e->getObjectScale(), 1.5f);
    EXPECT_EQ(e->getAnchorPoint(), Vec2(0, 0));
}

// Every kind starts on its pattern's frame 1 (the spike's pattern is its one frame), and needs
// no other frame to be made.
TEST_F(EnemyTest, EveryKindStartsOnItsFirstFrame) {
    for (const char* text : {"main_enemy_1", "main_enemy_2", "main_enemy_3", "main_enemy_4", "main_enemy_5",
                             "main_enemy_6", "main_enemy_7", "main_enemy_8", "main_enemy_9", "main_enemy_0",
                             "main_fire", "main_toge", "main_togeball1", "main_togeball2"}) {
        SCOPED_TRACE(text);
        std::string pattern;
        const int kind = GameEnemy::enemyTypeForName(text, &pattern);
        char first[64];
        // The spike's pattern has no %d. snprintf ignores the spare argument, so the same call
        // gives main_toge_1.png for it and main_fire_1.png for the fire.
        std::snprintf(first, sizeof first, pattern.c_str(), 1);
        addFrame(first, 10, 10);
        GameEnemy* e = GameEnemy::createWithEnemyTypeName(1.f, Size(), Vec2(), text);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->getEnemyType(), kind);
        EXPECT_EQ(e->getFileFormat(), pattern);
        // Compares pointers: the enemy shows the cached frame itself.
        EXPECT_EQ(e->getSpriteFrame(), engine::SpriteFrameCache::instance().getSpriteFrameByName(first));
    }
}

// Enemies of a kind share its pattern's text: a pattern set on one stays that enemy's own.
TEST_F(EnemyTest, PatternSetOnOneEnemyStaysItsOwn) {
    addFrame("main_enemy_1_1.png", 10, 10);
    GameEnemy* a = GameEnemy::createWithEnemyTypeName(1.f, Size(), Vec2(), "main_enemy_1");
    GameEnemy* b = GameEnemy::createWithEnemyTypeName(1.f, Size(), Vec2(), "main_enemy_1");
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    struct Step {
        const char* what;
        GameEnemy* target;
        const char* pattern;
        const char* expectA;
        const char* expectB;
    };
    // The steps build on one another, as both enemies live through the whole table. Both patterns
    // are read after each step, so a write that reached the shared text would show on the other
    // enemy.
    const Step steps[] = {
        {"as made", nullptr, nullptr, "main_enemy_1_%d.png", "main_enemy_1_%d.png"},
        {"set on the first", a, "other_%d.png", "other_%d.png", "main_enemy_1_%d.png"},
        {"set again on the first", a, "third_%d.png", "third_%d.png", "main_enemy_1_%d.png"},
        {"cleared on the second", b, "", "third_%d.png", ""},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        if (s.target) s.target->setFileFormat(s.pattern);
        EXPECT_EQ(a->getFileFormat(), s.expectA);
        EXPECT_EQ(b->getFileFormat(), s.expectB);
    }
    // A later enemy of the kind still gets the kind's pattern, and an unknown type none.
    GameEnemy* c = GameEnemy::createWithEnemyTypeName(1.f, Size(), Vec2(), "main_enemy_1");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getFileFormat(), "main_enemy_1_%d.png");
    engine::RefPtr<GameEnemy> unknown = new GameEnemy();
    unknown->release();  // the RefPtr holds the one reference
    EXPECT_FALSE(unknown->initWithEnemyTypeName(1.f, Size(), Vec2(), "main_enemy_x"));
    // A failed init leaves the pattern empty, so nothing of the refused text remains.
    EXPECT_EQ(unknown->getFileFormat(), "");
}

TEST_F(EnemyTest, SpikeNeverAnimatesOthersLoopTheirFrames) {
    addFrame("main_toge_1.png", 10, 10);
    addFrames({"main_fire_1.png", "main_fire_2.png"}, 10, 10);
    GameEnemy* spike = GameEnemy::createWithEnemyTypeName(1.f, Size(), Vec2(), "main_toge");
    GameEnemy* fire = GameEnemy::createWithEnemyTypeName(1.f, Size(), Vec2(), "main_fire");
    ASSERT_TRUE(spike && fire);
    scene->addChild(spike);
    scene->addChild(fire);
    spike->doAction();
    fire->doAction();
    fire->doAction();  // a restart does not stack a second loop
    EXPECT_EQ(spike->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(fire->getNumberOfRunningActions(), 1u);
    // Taken after doAction, so it is the frame the loop started on. With two frames in the loop,
    // the wait below has to end while the second is showing; after a full round the first would be
    // back.
    engine::SpriteFrame* first = fire->getSpriteFrame();
    frames(14);
    EXPECT_NE(fire->getSpriteFrame(), first);
}

// The body is built from the scaled bounding box, with its points measured from the box's centre.
// At scale 0.5 the 76 × 44 frame of main_enemy_5 becomes 38 × 22, and outline point (66, 40) goes
// to (33, 20) and then, less (19, 11), to (14, 9).
TEST_F(EnemyTest, BodiesFollowTheBoundingBox) {
    struct Case {
        const char* text;
        int frameW, frameH;
        // Empty for a kind whose body is a circle. Points count from the frame's lower-left
        // corner.
        std::vector<Vec2> outline;  // pixels of the unscaled frame
    };
    const Case cases[] = {
        {"main_enemy_5", 76, 44, {{0, 12}, {0, 20}, {26, 40}, {42, 44}, {66, 40}, {76, 20}, {64, 0}, {24, 0}, {4, 4}}},
        {"main_enemy_8", 144, 104, {{4, 44}, {4, 72}, {28, 104}, {64, 104}, {140, 46}, {136, 0}, {68, 0}}},
        {"main_enemy_0", 80, 48, {{0, 16}, {0, 36}, {16, 48}, {64, 48}, {72, 26}, {64, 4}, {16, 4}}},
        {"main_enemy_1", 30, 20, {}},
    };
    constexpr float SCALE = 0.5f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string pattern;
        const int kind = GameEnemy::enemyTypeForName(c.text, &pattern);
        char first[64];
        std::snprintf(first, sizeof first, pattern.c_str(), 1);
        addFrame(first, c.frameW, c.frameH);
        GameEnemy* e = GameEnemy::createWithEnemyTypeName(SCALE, Size(), Vec2(0.5f, 0.5f), c.text);
        ASSERT_NE(e, nullptr);
        e->initShape(SCALE, kind);
        engine::PhysicsBody* body = e->getPhysicsBody();
        ASSERT_NE(body, nullptr);
        // The contact and collision masks cover the four lowest bits, and these include the
        // enemies' own bit, 0x04.
        EXPECT_EQ(body->getCategoryBitmask(), 0x04u);
        EXPECT_EQ(body->getContactTestBitmask(), 0x0Fu);
        EXPECT_EQ(body->getCollisionBitmask(), 0x0Fu);
        EXPECT_FALSE(body->isDynamic());
        EXPECT_FALSE(body->isRotationEnabled());
        EXPECT_FLOAT_EQ(body->getMass(), 1.f);
        engine::PhysicsShape* shape = body->getFirstShape();
        ASSERT_NE(shape, nullptr);
        const Size box = e->getBoundingBox().size;
        if (c.outline.empty()) {
            ASSERT_EQ(shape->getType(), engine::PhysicsShape::Type::Circle);
            // The width alone sets the radius: the 30 × 20 frame at scale 0.5 is 15 wide, which
            // gives 7.5, whatever its height.
            EXPECT_FLOAT_EQ(shape->getRadius(), box.width * 0.5f);
            continue;
        }
        ASSERT_EQ(shape->getType(), engine::PhysicsShape::Type::Polygon);
        // Found from the box and not taken from SCALE, so the expected points follow the size the
        // enemy really has.
        const float k = box.width / float(c.frameW);
        std::vector<Vec2> expected;
        for (const Vec2& p : c.outline) expected.push_back(p * k - Vec2(box.width * 0.5f, box.height * 0.5f));
        const std::vector<Vec2>& hull = shape->getPoints();
        EXPECT_EQ(hull.size(), expected.size());
        // Each hull point is looked for anywhere in the expected list, so the hull may start at
        // another corner or run the other way round. The equal sizes above show that no point was
        // dropped.
        for (const Vec2& p : hull) {
            EXPECT_TRUE(std::any_of(expected.begin(), expected.end(),
                                    [&](const Vec2& q) { return std::fabs(p.x - q.x) < 1e-3f && std::fabs(p.y - q.y) < 1e-3f; }))
                << p.x << "," << p.y;
        }
    }
}

}  // namespace

namespace {

// Reaches the animation an enemy is playing through its tagged action: a RepeatForever around an
// Animate. Returns null if no such action is running or either layer is of another type, since
// dynamic_cast passes null on, so it is of use only after doAction.
engine::Animation* loopAnimation(GameEnemy* enemy) {
    auto* loop = dynamic_cast<engine::RepeatForever*>(enemy->getActionByTag(GameEnemy::ANIMATION_TAG));
    auto* animate = loop ? dynamic_cast<engine::Animate*>(loop->getInnerAction()) : nullptr;
    return animate ? animate->getAnimation() : nullptr;
}

}  // namespace

// Enemies given one set of shared loops play one animation; when the frame cache gives other
// frames for the kind (a sheet reloaded), the next enemy gets an animation of the new frames.
TEST_F(EnemyTest, SharedLoopsFollowTheFrameCache) {
    addFrames({"main_fire_1.png", "main_fire_2.png"}, 10, 10);
    engine::RefPtr<morvek::GameFrameLoops> loops(morvek::GameFrameLoops::create());
    auto make = [&] {
        GameEnemy* e = GameEnemy::createWithEnemyTypeName(1.f, Size(), Vec2(), "main_fire");
        // The loops are given before doAction, because that is where the enemy takes its
        // animation.
        e->setSharedLoops(loops.get());
        scene->addChild(e);
        e->doAction();
        return e;
    };
    GameEnemy* a = make();
    GameEnemy* b = make();
    ASSERT_NE(loopAnimation(a), nullptr);
    EXPECT_EQ(loopAnimation(a), loopAnimation(b));

    addFrame("main_fire_2.png", 12, 12);  // replaces the cached frame of that name
    GameEnemy* c = make();
    engine::Animation* fresh = loopAnimation(c);
    ASSERT_NE(fresh, nullptr);
    // The first enemy is still playing, so its animation is alive and the new one cannot have
    // landed at the same address. Different pointers therefore mean different animations.
    EXPECT_NE(fresh, loopAnimation(a));
    ASSERT_EQ(fresh->getFrames().size(), 2u);
    EXPECT_EQ(fresh->getFrames()[1].get(), engine::SpriteFrameCache::instance().getSpriteFrameByName("main_fire_2.png"));
    // The older enemies keep playing the frames they started with.
    frames(14);
    EXPECT_NE(a->getSpriteFrame(), nullptr);
}
