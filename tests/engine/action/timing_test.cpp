// Frame-exact timing of interval actions and composites under a fixed 1/60 s clock.
// Frame numbers count from the action's first step, which is its time 0.
#include <functional>
#include <vector>

#include "ActionFixture.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"

namespace engine::test {
namespace {

using TimingTest = ActionFixture;

TEST_F(TimingTest, SequenceLandsMoveAndCallOnExpectedFrames) {
    int frameNo = 0, moveLanded = -1, called = -1, calls = 0;
    node->runAction(
        Sequence::create(MoveBy::create(0.5f, Vec2(60, 0)), DelayTime::create(0.25f), CallFunc::create([&] {
                             ++calls;
                             called = frameNo;
                         })));
    for (frameNo = 0; frameNo <= 50; ++frameNo) {
        frame();
        if (moveLanded < 0 && node->getPositionX() == 60.f) moveLanded = frameNo;
        if (frameNo == 44) {
            EXPECT_EQ(running(node), 1u);
        }
        if (frameNo == 45) {
            EXPECT_EQ(running(node), 0u) << "done on the frame of its last member";
        }
    }
    EXPECT_EQ(moveLanded, 30);
    EXPECT_EQ(called, 45);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getPosition(), Vec2(60, 0));
}

// Steps that jump over instant members must still run each of them exactly once, in order.
TEST_F(TimingTest, LongStepsRunSkippedInstantMembersOnce) {
    const std::vector<std::vector<float>> cases = {
        {DT, 2.f},         // one step past the end
        {DT, 0.6f, 0.6f},  // each step crosses one call
        {DT, 0.5f, 0.5f},  // steps land exactly on the calls
        {DT, 0.f, 0.f, 1.f},
    };
    for (const auto& steps : cases) {
        Node* n = Node::create();
        scene->addChild(n);
        std::vector<char> log;
        n->runAction(Sequence::create(
            MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { log.push_back('a'); }),
            MoveBy::create(0.5f, Vec2(10, 0)), CallFunc::create([&] { log.push_back('b'); })));
        for (float dt : steps) frame(dt);
        EXPECT_EQ(std::string(log.begin(), log.end()), "ab") << "steps: " << steps.size();
        EXPECT_EQ(n->getPosition(), Vec2(20, 0));
        EXPECT_EQ(running(n), 0u);
        n->removeFromParent();
    }
}

// An instant action whose own step does nothing and that always reports itself done (a sound
// cue, say) acts only through the composite driving it; a composite must not consult it.
class Cue : public ActionInstant {
public:
    static Cue* create(std::vector<int>* log, const int* frameNo) {
        return makeRef<Cue>([&](Cue* c) {
            c->log_ = log;
            c->frameNo_ = frameNo;
            return true;
        });
    }
    void step(float) override {}
    bool isDone() const override { return true; }
    void update(float) override { log_->push_back(*frameNo_); }
    Cue* clone() const override { return create(log_, frameNo_); }
    Cue* reverse() const override { return clone(); }

private:
    std::vector<int>* log_ = nullptr;
    const int* frameNo_ = nullptr;
};

TEST_F(TimingTest, InstantMembersThatAreAlwaysDoneStillActInASequence) {
    std::vector<int> log;
    int frameNo = 0;
    node->runAction(Sequence::create(Cue::create(&log, &frameNo), DelayTime::create(0.4f),
                                     Cue::create(&log, &frameNo), DelayTime::create(0.2f),
                                     Cue::create(&log, &frameNo)));
    for (frameNo = 0; frameNo < 60; ++frameNo) frame();
    EXPECT_EQ(log, (std::vector<int>{0, 24, 36}));

    log.clear();
    node->runAction(Cue::create(&log, &frameNo));
    frames(3);
    EXPECT_TRUE(log.empty()) << "run on its own it never acts";
}

TEST_F(TimingTest, InstantActionRunAloneActsInItsFirstStep) {
    int calls = 0;
    node->runAction(CallFunc::create([&] { ++calls; }));
    EXPECT_EQ(calls, 0) << "nothing happens before the next frame";
    frame();
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(running(node), 0u);
    frames(2);
    EXPECT_EQ(calls, 1);
}

TEST_F(TimingTest, SpawnLastsAsLongAsItsLongestMember) {
    int calls = 0;
    auto* spawn = Spawn::create(MoveBy::create(0.5f, Vec2(30, 0)), RotateBy::create(1.f, 90.f),
                                CallFunc::create([&] { ++calls; }));
    EXPECT_FLOAT_EQ(spawn->getDuration(), 1.f);
    node->runAction(spawn);
    frame();
    EXPECT_EQ(calls, 1) << "the instant member acts at the start";
    frames(30);
    EXPECT_EQ(node->getPositionX(), 30.f);
    frames(29);
    EXPECT_EQ(running(node), 1u);
    EXPECT_EQ(node->getPositionX(), 30.f) << "the finished move stays put while the rotation goes on";
    frame();
    EXPECT_EQ(running(node), 0u);
    EXPECT_FLOAT_EQ(node->getRotation(), 90.f);
    EXPECT_EQ(calls, 1);
}

// Null members are left out and fewer than two are padded with a zero delay, in every form.
TEST_F(TimingTest, CompositesSkipNullMembers) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
        float duration;
        float x;  // where the node ends up
    };
    auto move = [](float d, float dx) -> FiniteTimeAction* { return MoveBy::create(d, Vec2(dx, 0)); };
    FiniteTimeAction* const none = nullptr;
    const Case cases[] = {
        {"sequence, nulls between", [&] { return Sequence::create(none, move(0.25f, 10), none, move(0.5f, 20)); },
         0.75f, 30.f},
        {"sequence, one member", [&] { return Sequence::create(move(0.5f, 20), none); }, 0.5f, 20.f},
        {"sequence, vector", [&] { return Sequence::create(std::vector<FiniteTimeAction*>{nullptr, move(0.25f, 5)}); },
         0.25f, 5.f},
        {"sequence, none", [&] { return Sequence::create(std::vector<FiniteTimeAction*>{}); }, 0.f, 0.f},
        {"spawn, nulls between", [&] { return Spawn::create(move(0.25f, 10), none, move(0.5f, 20)); }, 0.5f, 30.f},
        {"spawn, one member", [&] { return Spawn::create(none, move(0.5f, 20)); }, 0.5f, 20.f},
    };
    for (const Case& c : cases) {
        node->setPosition(Vec2(0, 0));
        FiniteTimeAction* action = c.make();
        ASSERT_NE(action, nullptr) << c.name;
        EXPECT_FLOAT_EQ(action->getDuration(), c.duration) << c.name;
        node->runAction(action);
        frames(60);
        EXPECT_EQ(running(node), 0u) << c.name;
        EXPECT_FLOAT_EQ(node->getPositionX(), c.x) << c.name;
    }
}

TEST_F(TimingTest, RepeatEndsEachLoopOnTime) {
    std::vector<int> ends;
    int frameNo = 0;
    node->runAction(Repeat::create(Sequence::create(MoveBy::create(0.25f, Vec2(10, 0)),
                                                    CallFunc::create([&] { ends.push_back(frameNo); })),
                                   4));
    for (frameNo = 0; frameNo <= 70; ++frameNo) frame();
    EXPECT_EQ(ends, (std::vector<int>{15, 30, 45, 60}));
    EXPECT_FLOAT_EQ(node->getPositionX(), 40.f);
    EXPECT_EQ(running(node), 0u);
}

// A loop of 0.25 s under steps that do not divide it: carrying the leftover of each loop into
// the next keeps the count at floor(time / 0.25); restarting from zero would lose it.
TEST_F(TimingTest, RepeatForeverDoesNotDrift) {
    struct Case {
        float dt;
        int steps;
    };
    for (const Case c : {Case{DT, 600}, Case{0.1f, 100}, Case{0.07f, 143}, Case{0.6f, 10}}) {
        Node* n = Node::create();
        scene->addChild(n);
        int loops = 0;
        n->runAction(RepeatForever::create(
            Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++loops; }))));
        frame(c.dt);  // time 0
        frames(c.steps, c.dt);
        EXPECT_EQ(loops, int((float(c.steps) * c.dt + 1e-4f) / 0.25f)) << "dt " << c.dt;
        EXPECT_EQ(running(n), 1u);
        n->removeFromParent();
    }
}

TEST_F(TimingTest, SpeedFactorChangedWhileRunning) {
    auto* speed = Speed::create(MoveBy::create(1.f, Vec2(60, 0)), 1.f);
    node->runAction(speed);
    frames(31);  // time 0 + 30 steps: half way
    EXPECT_FLOAT_EQ(node->getPositionX(), 30.f);
    speed->setSpeed(2.f);
    frames(14);
    EXPECT_EQ(running(node), 1u);
    frame();
    EXPECT_EQ(running(node), 0u) << "the second half at double speed takes 15 frames";
    EXPECT_FLOAT_EQ(node->getPositionX(), 60.f);
}

}  // namespace
}  // namespace engine::test
