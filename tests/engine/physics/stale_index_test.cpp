// A fixed body moved while no dynamic body is near keeps its shapes where they were indexed
// until one comes near. Whatever way it got where it is, a dynamic body must meet it exactly as
// it meets a fixed body that stood there all along: the same contacts at the same steps, and
// the same pushes, to the last bit.
#include <algorithm>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

struct Place {
    Vec2 at;
    float rotation = 0.f;
};

struct Case {
    const char* what;
    // The platform's node before each step (it keeps the last); it joins at the first.
    std::vector<Place> platform;
    // Added to the hero's node position before each step, starting at (100, 120).
    std::vector<Vec2> heroMoves;
    int begins;          // contacts the hero makes with the platform
    int rejoinAt = -1;   // the platform's node leaves the scene and joins again before this step
};

// Each entry held for its count of steps.
template <class T>
std::vector<T> held(std::initializer_list<std::pair<int, T>> spans) {
    std::vector<T> v;
    for (const auto& [n, x] : spans) v.insert(v.end(), std::size_t(n), x);
    return v;
}

constexpr int STEPS = 40;
const Place FAR{Vec2(400, 300)};
const Place OTHER_FAR{Vec2(500, 200)};
const Place UNDER{Vec2(100, 40)};  // top at 45, under the hero

using StaleIndex = PhysicsFixture;

TEST_F(StaleIndex, FixedBodiesMovedFarAwayAreMetAsIfTheyHadStoodThereAllAlong) {
    // The hero's bottom (115) reaches the top of a platform UNDER it in the 18th step.
    const std::vector<Vec2> falling = held<Vec2>({{25, Vec2(0, -4)}});
    const Case cases[] = {
        {"moved once, far from the hero", held<Place>({{1, FAR}, {1, UNDER}}), falling, 1},
        {"turned far from the hero (its top is then at 90)", {FAR, {UNDER.at, 90.f}}, falling, 1},
        {"moved under the hero in the very step they meet", held<Place>({{17, FAR}, {1, UNDER}}), falling, 1},
        // What a waiting body is tested with must follow every later move, not only the first.
        {"moved twice while waiting, the second time under the hero", {FAR, OTHER_FAR, OTHER_FAR, UNDER}, falling, 1},
        {"turned while waiting, then moved under the hero turned otherwise",
         {FAR, {OTHER_FAR.at, 30.f}, {OTHER_FAR.at, 30.f}, {UNDER.at, 90.f}}, falling, 1},
        {"moved away from under the hero before it passes there", {UNDER, FAR}, held<Vec2>({{35, Vec2(0, -4)}}), 0},
        {"the hero put onto it by code", {FAR, {Vec2(250, 40)}}, held<Vec2>({{3, Vec2()}, {1, Vec2(150, -72)}}), 1},
        {"moved and turned far from the hero, which stands still", {FAR, {OTHER_FAR.at, 30.f}}, {}, 0},
        // Joining again indexes it afresh where it is; what it waited with before is gone.
        {"left the scene while waiting, joined again under the hero, then moved away",
         held<Place>({{1, FAR}, {4, UNDER}, {1, OTHER_FAR}}), falling, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The reference platform stands at the case's last place from the start.
        std::vector<std::string> logs[2];
        for (int run = 0; run < 2; ++run) {
            const bool reference = run == 1;
            TearDown();
            SetUp();
            events.clear();
            const std::vector<Place> route = reference ? std::vector<Place>{c.platform.back()} : c.platform;
            PhysicsBody* body = PhysicsBody::createBox(Size(100, 10), PhysicsMaterial(1, 0, 0));
            body->setDynamic(false);
            body->setContactTestBitmask(PhysicsBody::MASK_ALL);
            // Turned before it joins, so that the reference is indexed turned.
            Node* platform = Node::create();
            platform->setName("platform");
            platform->setContentSize(Size(100, 10));
            platform->setAnchorPoint(Vec2(0.5f, 0.5f));
            platform->setPosition(route[0].at);
            platform->setRotation(route[0].rotation);
            platform->setPhysicsBody(body);
            root->addChild(platform);
            PhysicsBody* heroBody = PhysicsBody::createBox(Size(10, 10), PhysicsMaterial(1, 0, 0));
            heroBody->setRotationEnable(false);
            heroBody->setContactTestBitmask(PhysicsBody::MASK_ALL);
            Node* hero = addNode("hero", Vec2(100, 120), Size(10, 10), heroBody);
            std::vector<std::string>& log = logs[run];
            for (int i = 0; i < STEPS; ++i) {
                if (i == c.rejoinAt) {
                    platform->retain();
                    platform->removeFromParent();
                    root->addChild(platform);
                    platform->release();
                }
                const Place& p = route[std::min(std::size_t(i), route.size() - 1)];
                platform->setPosition(p.at);
                platform->setRotation(p.rotation);
                if (std::size_t(i) < c.heroMoves.size()) hero->setPosition(hero->getPosition() + c.heroMoves[size_t(i)]);
                const std::size_t before = events.size();
                step();
                char at[64];
                std::snprintf(at, sizeof at, "%d hero %a %a", i, hero->getPositionX(), hero->getPositionY());
                log.push_back(at);
                for (std::size_t e = before; e < events.size(); ++e) log.push_back(std::to_string(i) + " " + events[e]);
            }
            EXPECT_EQ(count("begin"), c.begins) << (reference ? "reference" : "moved platform");
            // Waiting or not, the body reports where its node puts it.
            EXPECT_EQ(body->getPosition(), route.back().at);
            EXPECT_FLOAT_EQ(body->getAngle(), -route.back().rotation * DEG_TO_RAD);
        }
        EXPECT_EQ(logs[0], logs[1]);
    }
}

// The waiting bodies are passed over by where they reach along x before their boxes are read.
// What is passed over must be exactly what the boxes would have ruled out, whichever side of the
// dynamic bodies a waiting body lies on and wherever it sits in the waiting list.
TEST_F(StaleIndex, WaitingBodiesPassedOverAlongXAreOnlyThoseNoDynamicBodyCanMeet) {
    const Place FAR_LEFT{Vec2(-300, 40)};
    const Place DECOY_START{Vec2(700, 300)};
    struct SpanCase {
        const char* what;
        std::vector<Place> platform;  // before each step, keeping the last
        int decoyLeavesAt;            // -1: the decoy stays (waiting far to the right)
        int begins;                   // contacts of the hero with the platform
    };
    const SpanCase cases[] = {
        {"came from far left of every dynamic body to under the hero", held<Place>({{2, FAR_LEFT}, {1, UNDER}}), -1, 1},
        // Its span must hold the box it was indexed with: that one is still in the simulation.
        {"indexed under the hero, moved far to the left before it passes", held<Place>({{2, UNDER}, {1, FAR_LEFT}}), -1, 0},
        {"indexed under the hero, moved far to the right before it passes", held<Place>({{2, UNDER}, {1, FAR}}), -1, 0},
        // The decoy waits ahead of the platform in the list; when it leaves, the platform takes
        // its slot and must take its span along.
        {"waiting under the hero's path when a body before it in the list leaves",
         held<Place>({{2, OTHER_FAR}, {1, UNDER}}), 4, 1},
        {"waiting far from every dynamic body", held<Place>({{2, OTHER_FAR}, {1, FAR}}), 4, 0},
    };
    const std::vector<Vec2> falling = held<Vec2>({{25, Vec2(0, -4)}});
    for (const SpanCase& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        events.clear();
        Node* decoy = addNode("decoy", DECOY_START.at, Size(100, 10), boxBody(Size(100, 10), false));
        Node* platform = addNode("platform", c.platform[0].at, Size(100, 10), boxBody(Size(100, 10), false));
        // A second dynamic body, standing still far to the left, joins before the hero: the
        // dynamic boxes' reach along x must come from all of them.
        addNode("bystander", Vec2(-600, 120), Size(10, 10), boxBody(Size(10, 10), true));
        Node* hero = addNode("hero", Vec2(100, 120), Size(10, 10), boxBody(Size(10, 10), true));
        for (int i = 0; i < STEPS; ++i) {
            if (i == 1) decoy->setPosition(FAR.at);  // waits first, in front of the platform
            if (i == c.decoyLeavesAt) decoy->removeFromParent();
            platform->setPosition(c.platform[std::min(std::size_t(i), c.platform.size() - 1)].at);
            if (std::size_t(i) < falling.size()) hero->setPosition(hero->getPosition() + falling[std::size_t(i)]);
            step();
        }
        EXPECT_EQ(count("begin hero platform"), c.begins);
        EXPECT_EQ(count("begin decoy") + count("begin bystander"), 0);
    }
}

}  // namespace
}  // namespace engine::test
