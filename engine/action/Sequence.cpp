// Sequence: members one after another, timed as a chain of nested pairs ((a, b), c)...
//
// A chain of n members has n - 1 levels; level 0 is the outermost pair, whose second member is
// the last member, and level n - 2 the deepest, whose members are the first two. Each level
// splits its time at its first member's duration, comparing in seconds with TIME_EPSILON slack,
// so a member ends on the frame where the accumulated time reaches its end even when the float
// sum falls short. A level's progress is handed to its first member (the next level) as that
// pair's own update(t) would receive it, so every member gets the very progress values, starts
// and stops, in the same order, that a chain of separate pair objects gives it.
//
// A member's callback may stop the sequence (or remove the node): every step checks, after a
// call into a member, whether the level it works on still runs, and returns at once when not.
#include <algorithm>
#include <cmath>
#include <new>
#include <typeinfo>

#include "engine/action/ActionInterval.h"
#include "engine/scene/Node.h"

namespace engine {

Sequence* Sequence::create(std::vector<FiniteTimeAction*> actions) { return create(actions.data(), actions.size()); }

Sequence* Sequence::create(FiniteTimeAction* const* actions, std::size_t count) {
    std::vector<FiniteTimeAction*> members;
    members.reserve(std::max<std::size_t>(count, 2));
    for (std::size_t i = 0; i < count; ++i) {
        if (actions[i]) members.push_back(actions[i]);
    }
    // An empty list is a no-op of length zero; a single member is paired with one.
    if (members.empty()) members.push_back(DelayTime::create(0.f));
    if (members.size() < 2) members.push_back(DelayTime::create(0.f));
    return makeRef<Sequence>([&](Sequence* s) { return s->initWithMembers(members.data(), members.size()); });
}

bool Sequence::initWithTwo(FiniteTimeAction* a, FiniteTimeAction* b) {
    if (!a || !b) return false;
    FiniteTimeAction* const pair[] = {a, b};
    return initWithMembers(pair, 2);
}

bool Sequence::initWithMembers(FiniteTimeAction* const* members, std::size_t count) {
    if (count < 2 || levels_) return false;
    const std::size_t levels = count - 1;
    levels_ = static_cast<Level*>(::operator new(levels * sizeof(Level) + count * sizeof(FiniteTimeAction*)));
    count_ = uint32_t(count);
    FiniteTimeAction** list = this->members();
    auto kindOf = [](const FiniteTimeAction* a) {
        if (typeid(*a) == typeid(Sequence)) return Kind::CHAINED;
        if (typeid(*a) == typeid(DelayTime)) return Kind::IDLE;
        return Kind::CALL;
    };
    for (std::size_t i = 0; i < count; ++i) {
        list[i] = members[i];
        list[i]->retain();
    }
    // From the deepest level out, as the pairs would be built: each level's first length is the
    // duration of the level inside it (or of member 0), taken as that pair's getDuration() was.
    float inner = list[0]->getDuration();
    for (std::size_t l = levels; l-- > 0;) {
        Level& level = *new (&levels_[l]) Level{};
        FiniteTimeAction* second = list[count - 1 - l];
        level.length[0] = inner;
        level.length[1] = second->getDuration();
        level.duration = std::max(level.length[0] + level.length[1], 0.f);
        level.last = -1;
        level.kind[0] = l + 1 < levels ? Kind::LEVEL : kindOf(list[0]);
        level.kind[1] = kindOf(second);
        inner = level.duration;
    }
    return initWithDuration(levels_[0].duration);
}

Sequence::~Sequence() {
    if (!levels_) return;
    FiniteTimeAction** list = members();
    for (std::size_t i = 0; i < count_; ++i) list[i]->release();
    ::operator delete(levels_);
}

bool Sequence::canReleaseLater() const {
    for (std::size_t i = 0; i < count_; ++i) {
        if (!members()[i]->canReleaseLater()) return false;
    }
    return true;
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    copies.reserve(count_);
    for (std::size_t i = 0; i < count_; ++i) copies.push_back(members()[i]->clone());
    return makeRef<Sequence>([&](Sequence* s) { return s->initWithMembers(copies.data(), copies.size()); });
}

Sequence* Sequence::reverse() const {
    // The reverse of the pair (x, y) is the pair (y', x'), so the reverse of ((a, b), c) is
    // (c', (b', a')): nested the other way, and made of pairs so its timing is that nesting's.
    // Members are reversed last first, all of them even when one has no reverse.
    std::vector<FiniteTimeAction*> reversed;
    reversed.reserve(count_);
    bool complete = true;
    for (std::size_t i = count_; i-- > 0;) {
        reversed.push_back(members()[i]->reverse());
        complete = complete && reversed.back();
    }
    if (!complete) return nullptr;  // the pieces are autoreleased: nothing leaks
    FiniteTimeAction* chain = reversed.back();
    for (std::size_t i = count_ - 1; i-- > 0;) {
        FiniteTimeAction* const pair[] = {reversed[i], chain};
        chain = makeRef<Sequence>([&](Sequence* s) { return s->initWithMembers(pair, 2); });
    }
    return static_cast<Sequence*>(chain);
}

FiniteTimeAction* Sequence::memberOf(std::size_t level, int i) const {
    if (i == 1) return members()[count_ - 1 - level];
    return level + 2 == count_ ? members()[0] : nullptr;
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    closeIdleWindow();
    levels_[0].last = -1;
    levels_[0].flags = 0;
}

void Sequence::stop() {
    closeIdleWindow();
    if (levels_[0].last != -1) stopMember(0, levels_[0].last);
    ActionInterval::stop();
}

void Sequence::startMember(std::size_t level, int i, Node* target) {
    if (levels_[level].kind[i] == Kind::LEVEL) {
        Level& inner = levels_[level + 1];
        inner.last = -1;
        inner.flags = RUNNING;
    } else {
        memberOf(level, i)->startWithTarget(target);
    }
}

void Sequence::stopMember(std::size_t level, int i) {
    if (levels_[level].kind[i] == Kind::LEVEL) {
        Level& inner = levels_[level + 1];
        if (inner.last != -1) stopMember(level + 1, inner.last);
        inner.flags &= uint8_t(~RUNNING);
    } else {
        memberOf(level, i)->stop();
    }
}

void Sequence::updateMember(std::size_t level, int i, float t) {
    switch (levels_[level].kind[i]) {
        case Kind::LEVEL:
            run(this, level + 1, t);
            break;
        case Kind::IDLE:
            break;
        case Kind::CALL:
        case Kind::CHAINED:
            memberOf(level, i)->update(t);
            break;
    }
}

bool Sequence::switchTo(std::size_t level, int found, Node* target) {
    Level& lv = levels_[level];
    if (found == 1) {
        // Finish the first member, starting it first when one update jumped over all of it.
        if (lv.last == -1) startMember(level, 0, target);
        if (lv.length[0] > 0.f) {
            updateMember(level, 0, 1.f);
        } else if (!(lv.flags & FIRED_FIRST)) {
            lv.flags |= FIRED_FIRST;
            updateMember(level, 0, 1.f);
        }
        if (!runs(level)) return false;
        stopMember(level, 0);
    } else if (lv.last == 1) {
        // Progress went back over the split (an easing curve): rewind the second member.
        if (lv.length[1] > 0.f) updateMember(level, 1, 0.f);
        if (!runs(level)) return false;
        stopMember(level, 1);
    }
    startMember(level, found, target);
    lv.last = int8_t(found);
    return true;
}

void Sequence::update(float t) {
    // The same product as level 0's in run(): the window is in those seconds.
    const float time = t * duration_;
    if (time >= idleFrom_ && time <= idleTo_ && target_) return;
    run(this, 0, t);
}

void Sequence::openIdleWindow(std::size_t level, int found) {
    // Every level above `level` runs its first member (the next level), so in exact arithmetic
    // each of them sees the level-0 time itself, and the walk ends here for level-0 times T with
    //   T + TIME_EPSILON >= length[0] of `level`           (when the member is the second one)
    //   T + TIME_EPSILON <  length[0] of each level above  (and of `level` for the first one).
    // The float walk differs from that by at most two roundings a level (the progress handed
    // in, then times the duration), each within 2^-24 of the time's size; `margin` bounds them
    // all, with the rounding of the bounds themselves. Staying `margin` above the lower bound
    // also keeps the second member's local time above zero (no clamping), and staying
    // TIME_EPSILON + margin below the upper one keeps every level's member short of its end
    // (no snapping to it).
    const double extent = double(duration_) + 1.0;
    const double margin = double(2 * count_ + 4) * extent * 0x1p-24;
    double from = found == 1 ? double(levels_[level].length[0]) + margin : 0.0;
    double to = extent - 1.0;  // past the end only easing curves go, and the slow walk serves them
    for (std::size_t l = 0; l < level + std::size_t(found == 0); ++l)
        to = std::min(to, double(levels_[l].length[0]) - double(TIME_EPSILON) - margin);
    if (!(from < to)) return;
    idleFrom_ = float(from);
    idleTo_ = float(to);
}

void Sequence::run(Sequence* s, std::size_t level, float t) {
    // One pass per level: `t` is the level's progress. Only the last call of a pass goes further
    // in, so the walk is a loop; a level's own record is all it reads until it calls a member.
    // Level 0 runs while the object has a target and takes the object's own duration, as a pair
    // object did; an inner level runs while RUNNING and takes its record's duration.
    Level* lv = s->levels_ + level;
    if (level == 0 ? !s->target_ : !(lv->flags & RUNNING)) return;
    float duration = level == 0 ? s->duration_ : lv->duration;
    // The idle window may open only for a walk of one object from its level 0.
    bool fromTop = level == 0;
    s->closeIdleWindow();
    for (;;) {
        // The descent through levels that keep running their first member, the next level: the
        // general pass below for found == last == 0, which calls nothing, switches nothing and
        // only hands the progress in, with the same operations in the same order. The next
        // level's duration is the first length itself (initWithMembers sets both from one value).
        //
        // The general pass's snap of `local` to d never fires here, given d > DESCENT_MIN_LENGTH
        // (2 × TIME_EPSILON) and fl(time + TIME_EPSILON) < d. Rounding is monotone and d is a
        // float, so time + TIME_EPSILON < d exactly, i.e. d − time > TIME_EPSILON. If time >= d/2,
        // d − time is exact (Sterbenz), so |fl(time − d)| = d − time > TIME_EPSILON. Otherwise
        // d − time > d/2 > TIME_EPSILON exactly, and fl(d − time) >= d/2 (d/2 is a float), so
        // again above TIME_EPSILON. (An infinite time passes the same way; NaN fails the test.)
        // Levels with a shorter first member take the general pass.
        while (lv->last == 0 && lv->kind[0] == Kind::LEVEL) {
            const float time = t * duration;
            const float d = lv->length[0];
            if (!(time + TIME_EPSILON < d) || !(d > DESCENT_MIN_LENGTH)) break;
            t = time / d;
            ++level;
            ++lv;
            if (!(lv->flags & RUNNING)) return;
            duration = d;
        }
        // Every level of a chain works for the target its outermost level runs on.
        Node* const target = s->target_;
        const float time = t * duration;  // seconds; may leave [0, duration] under an easing curve
        const int found = time + TIME_EPSILON >= lv->length[0] ? 1 : 0;
        if (found != lv->last && !s->switchTo(level, found, target)) return;

        const float d = lv->length[found];
        if (d <= 0.f) {
            // Zero-length members act once per run of their level, when reached.
            const uint8_t fired = found == 0 ? FIRED_FIRST : FIRED_SECOND;
            if (!(lv->flags & fired)) {
                lv->flags |= fired;
                s->updateMember(level, found, 1.f);
            }
            return;
        }
        float local = found == 0 ? time : time - lv->length[0];
        if (std::fabs(local - d) <= TIME_EPSILON) local = d;
        if (found == 1) local = std::max(local, 0.f);
        t = local / d;
        const Kind kind = lv->kind[found];
        if (kind == Kind::LEVEL) {
            ++level;
            ++lv;
            if (!(lv->flags & RUNNING)) return;
            duration = lv->duration;
            continue;
        }
        if (kind == Kind::IDLE) {
            if (fromTop) s->openIdleWindow(level, found);
            return;
        }
        // The second member of this level, or member 0 at the deepest one.
        FiniteTimeAction* member = s->members()[found == 1 ? s->count_ - 1 - level : 0];
        if (kind == Kind::CALL) {
            member->update(t);
            return;
        }
        s = static_cast<Sequence*>(member);
        if (!s->target_) return;
        s->closeIdleWindow();
        level = 0;
        lv = s->levels_;
        duration = s->duration_;
        fromTop = false;
    }
}

}  // namespace engine
