// A sequence steps its chain of nested pairs in one loop. Every member must get the very calls a
// chain of pairs that each update their member by a call of their own gives it: the same starts,
// stops and progress values to the last bit, in the same order, also when progress runs back
// (easing), jumps over members, leaves [0, 1], or a member stops the whole sequence.
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "ActionFixture.h"
#include "engine/action/ActionInterval.h"

namespace engine::test {
namespace {

using Log = std::vector<std::string>;

// A member that writes down every call it gets; `onUpdate` may act on the sequence it is in.
class Probe : public ActionInterval {
public:
    static Probe* create(Log* log, char name, float d) {
        return makeRef<Probe>([&](Probe* p) {
            p->log_ = log;
            p->name_ = name;
            return p->initWithDuration(d);
        });
    }
    Probe* clone() const override { return create(log_, name_, duration_); }
    Probe* reverse() const override { return clone(); }
    void startWithTarget(Node* target) override {
        ActionInterval::startWithTarget(target);
        write("start");
    }
    void stop() override {
        write("stop");
        ActionInterval::stop();
    }
    void update(float t) override {
        char text[48];
        std::snprintf(text, sizeof text, "update %a", double(t));
        write(text);
        if (onUpdate) onUpdate(t);
    }
    std::function<void(float)> onUpdate;

private:
    void write(const char* what) { log_->push_back(std::string(1, name_) + ' ' + what); }
    Log* log_ = nullptr;
    char name_ = '?';
};

// A pair that is no plain Sequence, so the pair holding it updates it by a call: chains of
// these are the reference.
class CalledPair : public Sequence {
public:
    static CalledPair* create(FiniteTimeAction* a, FiniteTimeAction* b) {
        return makeRef<CalledPair>([&](CalledPair* p) { return p->initWithTwo(a, b); });
    }
};

struct Member {
    char name;
    float duration;
    int group;  // members with the same group > 0, side by side, form an inner sequence
};

struct Case {
    const char* name;
    std::vector<Member> members;
    std::vector<float> progress;  // the sequence's update(t) calls, in order
    char stopper;                 // this member stops a sequence in its updates; 0: none
    bool stopsGroup;              // the stopper stops its inner sequence, else the whole one
};

struct Built {
    FiniteTimeAction* sequence;
    std::vector<Probe*> probes;           // in the order of the members
    std::vector<FiniteTimeAction*> owner;  // each probe's inner sequence, or the whole one
};

// The members in groups (side by side with the same group > 0), each group made one action by
// `fold` (a list of two or more -> one action), then the top list by `fold` again. Members named
// '-' are delays made by `delay` and have no probe.
template <class Fold, class Delay>
Built build(const Case& c, Log* log, Fold fold, Delay delay) {
    Built built;
    std::vector<FiniteTimeAction*> top;
    for (std::size_t i = 0; i < c.members.size();) {
        std::vector<FiniteTimeAction*> group;
        const int g = c.members[i].group;
        do {
            const Member& m = c.members[i];
            Probe* p = m.name == '-' ? nullptr : Probe::create(log, m.name, m.duration);
            built.probes.push_back(p);
            group.push_back(p ? static_cast<FiniteTimeAction*>(p) : delay(m.duration));
            ++i;
        } while (g > 0 && i < c.members.size() && c.members[i].group == g);
        FiniteTimeAction* member = group.size() == 1 ? group[0] : fold(group);
        built.owner.resize(built.probes.size(), group.size() == 1 ? nullptr : member);
        top.push_back(member);
    }
    built.sequence = fold(top);
    for (FiniteTimeAction*& o : built.owner) {
        if (!o) o = built.sequence;
    }
    return built;
}

// A fold into pairs ((a, b), c)... made by `pair`.
template <class Pair>
auto pairs(Pair pair) {
    return [pair](const std::vector<FiniteTimeAction*>& list) {
        FiniteTimeAction* chain = list[0];
        for (std::size_t i = 1; i < list.size(); ++i) chain = pair(chain, list[i]);
        return chain;
    };
}

FiniteTimeAction* sequencePair(FiniteTimeAction* a, FiniteTimeAction* b) { return Sequence::create(a, b); }
FiniteTimeAction* calledPair(FiniteTimeAction* a, FiniteTimeAction* b) { return CalledPair::create(a, b); }
FiniteTimeAction* plainDelay(float d) { return DelayTime::create(d); }

// Starts the built sequence (or its reverse) on `node`, updates it with the case's progress and
// stops it if it still runs; a probe named as the stopper stops its inner sequence or the whole.
Log runBuilt(const Case& c, Node* node, const Built& built, Log& log, bool reversed) {
    FiniteTimeAction* seq = reversed ? built.sequence->reverse() : built.sequence;
    for (std::size_t i = 0; i < built.probes.size(); ++i) {
        if (!built.probes[i] || c.members[i].name != c.stopper) continue;
        FiniteTimeAction* stopped = c.stopsGroup ? built.owner[i] : seq;
        built.probes[i]->onUpdate = [stopped, &log](float) {
            if (!stopped->getTarget()) return;
            log.push_back("sequence stopped");
            stopped->stop();
        };
    }
    seq->startWithTarget(node);
    for (float t : c.progress) seq->update(t);
    if (seq->getTarget()) seq->stop();
    return log;
}

Log run(const Case& c, Node* node, bool chained) {
    Log log;
    const Built built = chained ? build(c, &log, pairs(sequencePair), plainDelay)
                                : build(c, &log, pairs(calledPair), plainDelay);
    return runBuilt(c, node, built, log, false);
}

std::vector<float> frameSteps(float duration, int frames) {
    std::vector<float> t;
    for (int k = 0; k <= frames; ++k) t.push_back(std::min(1.f, float(k) * DT / duration));
    return t;
}

using ChainTest = ActionFixture;

TEST_F(ChainTest, ChainedPairsGiveMembersTheCallsOfCalledPairs) {
    const std::vector<Member> five = {{'a', 0.1f, 0}, {'b', 0.25f, 0}, {'c', 0.f, 0}, {'d', 0.4f, 0}, {'e', 0.1f, 0}};
    const std::vector<Member> groups = {{'a', 0.f, 0},     {'b', 0.2f, 1}, {'c', 0.3f, 1}, {'d', 0.f, 1},
                                        {'e', 0.15f, 2}, {'f', 0.1f, 2}, {'g', 0.f, 0}};
    const std::vector<Member> last = {{'a', 0.2f, 0}, {'b', 0.f, 1}, {'c', 0.1f, 1}, {'d', 0.3f, 1}};
    const Case cases[] = {
        {"frame by frame", five, frameSteps(0.85f, 52), 0, false},
        {"one step over everything", five, {0.f, 1.f}, 0, false},
        {"easing back over splits", five, {0.f, 0.9f, 0.2f, 0.6f, 0.05f, 0.7f, 1.f}, 0, false},
        {"outside [0, 1]", five, {-0.1f, 0.5f, 1.2f, -0.2f, 0.3f, 1.f}, 0, false},
        {"inner sequences as both members of pairs", groups, frameSteps(0.75f, 46), 0, false},
        {"inner sequences, easing", groups, {0.f, 0.5f, 0.1f, 0.95f, 0.4f, 1.f}, 0, false},
        {"inner sequence last, outside [0, 1]", last, {-0.2f, 0.5f, 1.3f, 0.1f, 0.9f, -0.1f, 1.f}, 0, false},
        {"instants only", {{'a', 0.f, 0}, {'b', 0.f, 0}, {'c', 0.f, 0}}, {0.f, 1.f, 1.f}, 0, false},
        {"a member stops the sequence", five, frameSteps(0.85f, 52), 'd', false},
        {"an instant stops the sequence", five, {0.f, 0.5f, 1.f}, 'c', false},
        {"an inner member stops the sequence", groups, frameSteps(0.75f, 46), 'e', false},
        {"the first member stops it at once", groups, {0.f, 0.5f}, 'a', false},
        {"an inner member stops its inner sequence", groups, frameSteps(0.75f, 46), 'b', true},
        {"the last inner member stops its inner sequence", last, {0.f, 0.5f, 0.8f, 0.2f, 0.9f, 1.f}, 'd', true},
    };
    for (const Case& c : cases) {
        const Log expected = run(c, node, false);
        const Log actual = run(c, node, true);
        EXPECT_EQ(actual, expected) << c.name;
        director->mainLoop(DT, false);  // drains the pool
    }
}

// Durations are taken when a pair is built: a member whose duration is changed afterwards is
// still run on the old timing, at every level of the chain alike (a level that read the member's
// new duration while its parent kept the old split would hand the member progress past 1 or
// short of it).
TEST_F(ChainTest, MemberDurationsAreFixedWhenThePairsAreBuilt) {
    const std::vector<Member> groups = {{'a', 0.1f, 0}, {'b', 0.2f, 1}, {'c', 0.3f, 1}, {'d', 0.15f, 0}};
    const struct {
        char member;
        float newDuration;
    } changes[] = {{'a', 0.4f}, {'b', 0.05f}, {'c', 0.f}, {'d', 1.f}};
    const Case c = {"changed after build", groups, frameSteps(0.75f, 46), 0, false};
    const Log expected = run(c, node, true);
    director->mainLoop(DT, false);
    for (const auto& change : changes) {
        Log log;
        const Built built = build(c, &log, pairs(sequencePair), plainDelay);
        for (std::size_t i = 0; i < built.probes.size(); ++i) {
            if (c.members[i].name == change.member) built.probes[i]->setDuration(change.newDuration);
        }
        EXPECT_FLOAT_EQ(built.sequence->getDuration(), 0.75f) << change.member;
        built.sequence->startWithTarget(node);
        for (float t : c.progress) built.sequence->update(t);
        if (built.sequence->getTarget()) built.sequence->stop();
        EXPECT_EQ(log, expected) << "member " << change.member << " set to " << change.newDuration;
        director->mainLoop(DT, false);
    }
}


// A list of members is one Sequence object holding the whole chain of pairs as records. It must
// give its members the very calls the chain of separate pairs ((a, b), c)... gives them, whatever
// the length, zero-length members at either end, inner sequences (themselves lists) among the
// members, progress that runs back or jumps, and a member that stops the sequence in the middle of
// a level's switch. Members named '-' are DelayTimes (never updated by the list form, updated for
// nothing by the pairs): the probes around them must not notice.
Built buildLists(const Case& c, Log* log) {
    return build(c, log, [](const std::vector<FiniteTimeAction*>& list) -> FiniteTimeAction* {
        return Sequence::create(list);
    }, plainDelay);
}

// A delay that is no plain DelayTime, so a sequence updates it by a call like any member: the
// reference chains hold these, and so never skip an update as idle.
class CalledDelay : public DelayTime {
public:
    static CalledDelay* create(float d) {
        return makeRef<CalledDelay>([&](CalledDelay* a) { return a->initWithDuration(d); });
    }
};

// The reference: each member on its own, folded into CalledPairs; delays are CalledDelays.
Built buildCalledPairs(const Case& c, Log* log) {
    return build(c, log, pairs(calledPair), [](float d) -> FiniteTimeAction* { return CalledDelay::create(d); });
}

// Progress values around each point of `members` where one member ends and the next begins,
// in seconds from the start: just before, at and after the point where the sequence switches
// (TIME_EPSILON early), ascending.
std::vector<float> aroundSwitches(const std::vector<Member>& members) {
    float total = 0.f;
    for (const Member& m : members) total += m.duration;
    std::vector<float> t = {0.f};
    float at = 0.f;
    for (const Member& m : members) {
        at += m.duration;
        for (float offset : {-3e-4f, -1.01e-4f, -1e-4f, -0.99e-4f, 0.f, 2e-5f}) t.push_back((at + offset) / total);
    }
    return t;
}

TEST_F(ChainTest, ListsGiveMembersTheCallsOfChainsOfCalledPairs) {
    const std::vector<Member> two = {{'a', 0.2f, 0}, {'b', 0.3f, 0}};
    const std::vector<Member> seven = {{'-', 0.1f, 0}, {'a', 0.25f, 0}, {'-', 0.2f, 0}, {'b', 0.f, 0},
                                       {'c', 0.25f, 0}, {'-', 0.15f, 0}, {'d', 0.f, 0}};
    const std::vector<Member> eight = {{'a', 0.f, 0},   {'b', 0.1f, 0}, {'-', 0.05f, 0}, {'c', 0.2f, 0},
                                       {'d', 0.1f, 0},  {'-', 0.f, 0},  {'e', 0.3f, 0},  {'f', 0.05f, 0}};
    const std::vector<Member> nested = {{'-', 0.1f, 0}, {'a', 0.f, 1},  {'b', 0.2f, 1},  {'-', 0.1f, 1},
                                        {'c', 0.15f, 1}, {'d', 0.1f, 0}, {'e', 0.05f, 2}, {'f', 0.f, 2}};
    const std::vector<Member> zeros = {{'a', 0.f, 0}, {'b', 0.f, 0}, {'c', 0.f, 0}, {'d', 0.f, 0}};
    const std::vector<Member> longDelays = {{'-', 3.f, 0}, {'a', 0.5f, 0}, {'-', 2.f, 0}, {'b', 0.f, 0},
                                            {'-', 4.f, 0}, {'c', 0.1f, 0}};
    const std::vector<Member> shortDelays = {{'-', 0.001f, 0}, {'a', 0.02f, 0}, {'-', 0.01f, 0},
                                             {'-', 0.03f, 0},  {'b', 0.f, 0},   {'-', 0.0005f, 0}};
    // Long lists run their first members many levels deep: each update hands the progress down
    // through every level above them.
    const std::vector<Member> deepFirst = {{'a', 0.3f, 0},  {'b', 0.f, 0},    {'c', 0.45f, 0}, {'-', 0.2f, 0},
                                           {'d', 0.1f, 0},  {'e', 0.25f, 0},  {'f', 0.f, 0},   {'g', 0.05f, 0},
                                           {'h', 0.15f, 0}, {'-', 0.35f, 0},  {'i', 0.2f, 0},  {'j', 0.1f, 0}};
    const std::vector<Member> deepInner = {{'a', 0.2f, 1}, {'b', 0.1f, 1},  {'c', 0.f, 1},  {'d', 0.3f, 0},
                                           {'e', 0.1f, 0}, {'f', 0.25f, 0}, {'g', 0.2f, 0}, {'h', 0.f, 0},
                                           {'i', 0.1f, 0}, {'j', 0.15f, 0}};
    const std::vector<Member> tinyFirst = {{'a', 0.0002f, 0}, {'b', 0.0003f, 0}, {'c', 0.f, 0},  {'d', 0.0001f, 0},
                                           {'e', 0.5f, 0},    {'f', 0.2f, 0},    {'g', 0.1f, 0}, {'h', 0.3f, 0}};
    const std::vector<Member> nearSlack = {{'a', 0.00021f, 0}, {'b', 0.f, 0},  {'c', 0.00002f, 0},
                                           {'d', 0.00019f, 0}, {'e', 0.25f, 0}, {'f', 0.1f, 0}};
    const Case cases[] = {
        {"first members near twice the slack, around each switch", nearSlack, aroundSwitches(nearSlack), 0, false},
        {"deep first members, frame by frame", deepFirst, frameSteps(2.15f, 130), 0, false},
        {"deep first members, around each switch", deepFirst, aroundSwitches(deepFirst), 0, false},
        {"deep first members, easing back and forth", deepFirst,
         {0.f, 0.03f, 0.1f, 0.02f, 0.3f, -0.05f, 0.15f, 0.6f, 0.12f, 1.1f, 0.05f, 1.f}, 0, false},
        {"a deep first member stops it", deepFirst, frameSteps(2.15f, 130), 'c', false},
        {"deep inner list first, frame by frame", deepInner, frameSteps(1.4f, 85), 0, false},
        {"deep inner list first, around each switch", deepInner, aroundSwitches(deepInner), 0, false},
        {"first members shorter than the slack", tinyFirst, aroundSwitches(tinyFirst), 0, false},
        {"first members shorter than the slack, frame by frame", tinyFirst, frameSteps(1.1006f, 67), 0, false},
        {"long delays, frame by frame", longDelays, frameSteps(9.6f, 577), 0, false},
        {"long delays, around each switch", longDelays, aroundSwitches(longDelays), 0, false},
        {"short delays, around each switch", shortDelays, aroundSwitches(shortDelays), 0, false},
        {"seven, around each switch", seven, aroundSwitches(seven), 0, false},
        {"seven, easing back inside delays", seven, {0.f, 0.05f, 0.08f, 0.02f, 0.45f, 0.5f, 0.4f, 0.9f, 0.5f}, 0, false},
        {"two, frame by frame", two, frameSteps(0.5f, 31), 0, false},
        {"seven with delays, frame by frame", seven, frameSteps(0.95f, 58), 0, false},
        {"eight, frame by frame", eight, frameSteps(0.8f, 49), 0, false},
        {"eight, one step over everything", eight, {0.f, 1.f}, 0, false},
        {"eight, easing back over splits", eight, {0.f, 0.9f, 0.2f, 0.6f, 0.05f, 0.7f, 0.f, 1.f}, 0, false},
        {"seven, outside [0, 1]", seven, {-0.1f, 0.5f, 1.2f, -0.2f, 0.3f, 1.f}, 0, false},
        {"inner lists, frame by frame", nested, frameSteps(0.7f, 43), 0, false},
        {"inner lists, easing", nested, {0.f, 0.5f, 0.1f, 0.95f, 0.4f, 1.f}, 0, false},
        {"zero-length members only", zeros, {0.f, 1.f, 0.5f, 1.f}, 0, false},
        {"a member deep in the chain stops it", eight, frameSteps(0.8f, 49), 'c', false},
        {"the first member stops it during one step over everything", eight, {1.f}, 'a', false},
        {"an instant stops it while a step jumps over it", seven, {0.f, 0.9f, 1.f}, 'b', false},
        {"a rewound member stops it", eight, {0.f, 0.9f, 0.3f, 1.f}, 'e', false},
        {"a member stops it in the step that finishes it", eight, {0.f, 0.5f, 1.f}, 'c', false},
        {"an inner member stops its inner list", nested, frameSteps(0.7f, 43), 'b', true},
        {"an inner member stops the whole list", nested, {0.f, 0.6f, 0.2f, 1.f}, 'c', false},
    };
    for (const Case& c : cases) {
        for (bool reversed : {false, true}) {
            Log expected, actual;
            runBuilt(c, node, buildCalledPairs(c, &expected), expected, reversed);
            runBuilt(c, node, buildLists(c, &actual), actual, reversed);
            EXPECT_FALSE(expected.empty()) << c.name;
            EXPECT_EQ(actual, expected) << c.name << (reversed ? ", reversed" : "");
            director->mainLoop(DT, false);  // drains the pool
        }
    }
}

// A repeat runs the clock of an inner plain Sequence itself; an inner of another type (a chain
// of CalledPairs) it steps by calls. The members must get the same calls either way: each loop's
// restart, the time carried over a loop's end, a long step over several loops, a zero-length
// loop once a frame, and a member that stops the repeat part way.
TEST_F(ChainTest, RepeatForeverStepsAPlainSequenceAsAnyOtherInnerAction) {
    struct RepeatCase {
        const char* name;
        std::vector<Member> members;
        std::vector<float> dts;  // the repeat's steps, in order
        char stopper;            // stops the repeat once its progress reaches 0.5; 0: none
    };
    const std::vector<Member> delayed = {{'a', 0.2f, 0}, {'-', 0.1f, 0}, {'b', 0.15f, 0}, {'c', 0.f, 0}};
    const std::vector<Member> zeros = {{'a', 0.f, 0}, {'b', 0.f, 0}};
    const std::vector<Member> deep = {{'a', 0.05f, 0}, {'b', 0.f, 0}, {'c', 0.1f, 0},  {'-', 0.05f, 0},
                                      {'d', 0.1f, 0},  {'e', 0.f, 0}, {'f', 0.15f, 0}, {'g', 0.05f, 0}};
    const std::vector<float> steady(150, DT);
    const std::vector<float> uneven = {DT, 0.f, 0.05f, DT, 0.3f, 0.f, 1.7f, DT, 0.0001f, 0.449f, DT, 2.f * DT, 0.9f, DT};
    const RepeatCase cases[] = {
        {"frame by frame", delayed, steady, 0},
        {"uneven steps, loops skipped", delayed, uneven, 0},
        {"zero-length loops", zeros, {DT, DT, 0.5f, 0.f, DT}, 0},
        // Three steps of 0.1 s sum to a hair short of the 0.3 s loop: it ends on the slack.
        {"steps summing a hair short of each loop's end", {{'a', 0.1f, 0}, {'b', 0.2f, 0}},
         std::vector<float>(40, 0.1f), 0},
        {"long list, frame by frame", deep, steady, 0},
        {"long list, uneven steps", deep, uneven, 0},
        {"a member stops the repeat", deep, steady, 'f'},
        {"a member stops the repeat in a long step", delayed, uneven, 'b'},
    };
    auto run = [&](const RepeatCase& c, bool plainSequence) {
        Log log;
        const Case shape = {c.name, c.members, {}, 0, false};
        const Built built = plainSequence ? buildLists(shape, &log) : buildCalledPairs(shape, &log);
        RepeatForever* repeat = RepeatForever::create(static_cast<ActionInterval*>(built.sequence));
        for (std::size_t i = 0; i < built.probes.size(); ++i) {
            if (!built.probes[i] || c.members[i].name != c.stopper) continue;
            built.probes[i]->onUpdate = [repeat, &log](float t) {
                if (t < 0.5f || !repeat->getTarget()) return;
                log.push_back("repeat stopped");
                repeat->stop();
            };
        }
        repeat->startWithTarget(node);
        for (float dt : c.dts) {
            repeat->step(dt);
            log.push_back("frame");
        }
        if (repeat->getTarget()) repeat->stop();
        return log;
    };
    for (const RepeatCase& c : cases) {
        const Log expected = run(c, false);
        const Log actual = run(c, true);
        EXPECT_GT(expected.size(), c.dts.size()) << c.name;
        EXPECT_EQ(actual, expected) << c.name;
        director->mainLoop(DT, false);  // drains the pool
    }
}

}  // namespace
}  // namespace engine::test
