// Which pairs of the game's bodies reach the contact listener, over the whole body table: the
// mask rule decides, and the simulation never pairs two non-dynamic bodies.
#include <set>

#include "PhysicsFixture.h"

namespace engine::test {
namespace {

struct BodyDef {
    const char* name;
    uint32_t category, contactTest, collision;
    bool dynamic;
};

// The game's bodies: categories, masks and whether the simulation may move them.
constexpr BodyDef BODIES[] = {
    {"player", 0x01, 0xFE, 0x80, true},       {"star", 0x02, 0x7D, 0x7D, true},
    {"enemy", 0x04, 0x0F, 0x0F, false},       {"collision", 0x08, 0x03, PhysicsBody::MASK_ALL, false},
    {"jump", 0x10, 0x09, 0x01, false},        {"boss_op", 0x20, 0x4F, 0x4F, true},
    {"boss_ed", 0x20, 0x4F, 0x4F, false},     {"princess_op", 0x40, 0x29, 0x28, false},
    {"princess", 0x40, 0x0B, 0x01, false},    {"goal", 0x80, 0x01, 0x01, false},
};

std::string key(std::string a, std::string b) {
    if (b < a) std::swap(a, b);
    return a + "+" + b;
}

// Every pair the contact rules act on, and nothing else.
const std::set<std::string> REPORTED = {
    key("player", "collision"), key("player", "star"),     key("player", "enemy"),
    key("player", "boss_op"),   key("player", "boss_ed"),  key("player", "goal"),
    key("player", "princess"),  key("player", "princess_op"), key("player", "jump"),
    key("boss_op", "princess_op"), key("princess", "star"),
    // The star meets these too; the rules answer "nothing" for them.
    key("star", "enemy"),       key("star", "collision"),  key("star", "boss_op"),
    key("star", "boss_ed"),
};

PhysicsBody* makeBody(const BodyDef& def) {
    PhysicsBody* body = PhysicsBody::createBox(Size(20, 20), PhysicsMaterial(1, 0, 0));
    body->setDynamic(def.dynamic);
    body->setRotationEnable(false);
    body->setMass(1);
    body->setCategoryBitmask(def.category);
    body->setContactTestBitmask(def.contactTest);
    body->setCollisionBitmask(def.collision);
    return body;
}

using PairTable = PhysicsFixture;

TEST_F(PairTable, OnlyTheRulesPairsAreReportedAndEachSeparatesWhenRemoved) {
    int reportedCount = 0;
    for (std::size_t i = 0; i < std::size(BODIES); ++i) {
        for (std::size_t j = i; j < std::size(BODIES); ++j) {
            const BodyDef &a = BODIES[i], &b = BODIES[j];
            SCOPED_TRACE(key(a.name, b.name));
            events.clear();
            // Overlapping by a few points, as bodies meet in a run.
            Node* na = addNode(a.name, Vec2(100, 100), Size(20, 20), makeBody(a));
            Node* nb = addNode(b.name, Vec2(110, 104), Size(20, 20), makeBody(b));
            // The hero's begin answers false for most pairs: no pushing, so nodes stay put.
            beginResult = [](PhysicsContact&) { return false; };
            step(2);
            const bool expected = REPORTED.count(key(a.name, b.name)) > 0;
            EXPECT_EQ(count("begin"), expected ? 1 : 0);
            EXPECT_EQ(count("pre"), 0) << "a pair whose begin answered false is never solved";
            na->removeFromParent();
            EXPECT_EQ(count("separate"), expected ? 1 : 0) << "removing a touching body separates it";
            nb->removeFromParent();
            EXPECT_EQ(count("separate"), expected ? 1 : 0);
            reportedCount += expected ? 1 : 0;
        }
    }
    EXPECT_EQ(reportedCount, int(REPORTED.size()));
    EXPECT_EQ(world->getBodyCount(), 0u);
}

// The begin answer and the collision masks together decide pushing. The hero's collision mask
// holds only the goal's bit, so terrain and the princess never push it even when begin says
// yes; the opening boss and princess push each other when begin says yes.
TEST_F(PairTable, BeginAnswerAndCollisionMasksDecidePushing) {
    struct Case {
        std::size_t a, b;  // indexes into BODIES; a is the dynamic one
        bool begin;
        bool pushed;
    };
    const Case cases[] = {
        {0, 3, true, false},   // hero + terrain: begin true, masks forbid
        {0, 8, true, false},   // hero + princess: begin true, masks forbid
        {0, 9, false, false},  // hero + goal: masks allow, begin false
        {0, 9, true, true},    // hero + goal if begin said true
        {5, 7, true, true},    // opening boss + opening princess
        {5, 7, false, false},
    };
    for (const Case& c : cases) {
        const BodyDef &a = BODIES[c.a], &b = BODIES[c.b];
        SCOPED_TRACE(key(a.name, b.name) + (c.begin ? " begin true" : " begin false"));
        events.clear();
        beginResult = [&](PhysicsContact&) { return c.begin; };
        const Vec2 start(100, 100);
        Node* na = addNode(a.name, start, Size(20, 20), makeBody(a));
        Node* nb = addNode(b.name, Vec2(110, 104), Size(20, 20), makeBody(b));
        step(10);
        EXPECT_EQ(count("begin"), 1);
        EXPECT_EQ(na->getPosition() != start, c.pushed);
        EXPECT_EQ(nb->getPosition(), Vec2(110, 104)) << "a non-dynamic body never moves";
        EXPECT_EQ(count("post") > 0, c.pushed) << "post-solve follows only pushes";
        na->removeFromParent();
        nb->removeFromParent();
    }
}

}  // namespace
}  // namespace engine::test
