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

}  // namespace
}  // namespace engine::test
