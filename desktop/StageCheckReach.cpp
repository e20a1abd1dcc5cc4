// Reachability over a stage's terrain: a frame-by-frame model of the hero (forward run, jump and
// pad-jump arcs with the fall cap, and the terrain rule classifying each new contact with a piece
// as landing, head bump or wall), explored over every frame at which a tap would start a jump.
#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <set>
#include <tuple>
#include <unordered_set>

#include "desktop/StageCheck.h"

namespace desktop {
namespace {

constexpr float DT = 1.f / 60.f;
// Sizes are in map units; Model multiplies them by the stage scale.
constexpr float HERO_W = 24.f, HERO_H = 32.f;
constexpr float FULL_SPEED = 240.f, SLOW_SPEED = 100.f;
// A jump starts at 3 × 150 = 450 units a second and loses 7.5 from the impulse each frame, so at
// scale 1 it rises for 20 frames to about 79 units. A pad starts at 225 and rises for 30 frames to
// about 174.
constexpr float JUMP_IMPULSE = 150.f, JUMP_FACTOR = 3.f, PAD_FACTOR = 1.5f, PAD_HOVER = 0.075f;
// Not multiplied by the scale, unlike the impulse and gravity. The fastest fall is 450 scaled
// units a second, which is 600 map units at scale 0.75 and about 369 at 1.22, so the same gap can
// differ between scales.
constexpr float FALL_FLOOR = -150.f;
// For this many seconds after leaving an edge or bumping the head, a tap still starts a jump.
constexpr float JUMP_LAG_DOWN = 0.05f;
constexpr float PAD_W = 26.f, PAD_H = 20.f;
// The star meets the hero about three seconds into the run, some 300 units on.
constexpr float STAR_DISTANCE = 300.f;
constexpr int MAX_FLIGHT_FRAMES = 2000;
constexpr size_t MAX_STATES = 2000000;

struct Box {
    float x, y, w, h;
};
// Boxes that merely touch do not overlap here, whereas in overlapsProbe() they do. Contacts use
// this strict test, so a standing hero must sink slightly into its piece.
bool overlapsStrict(const Box& a, const Box& b) {
    return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
}
bool overlapsProbe(const Box& a, const Box& b) {
    return !(a.x + a.w < b.x || b.x + b.w < a.x || a.y + a.h < b.y || b.y + b.h < a.y);
}

enum class Status { Run, Fall, Jump };
enum class Side { None, Top, Bottom, Front };

// Everything that changes during a run, in scaled units; the search copies it for each branch. `a`
// is the vertical speed before JUMP_FACTOR, `preY` the height before the last vertical step, and
// `bottom` and `front` count the current contacts of those sides.
struct Hero {
    float x = 0, y = 0, preY = 0, a = 0, hover = 0, lagDown = 1;
    Status status = Status::Fall;
    bool wall = false;
    int bottom = 0, front = 0;
    // The side is decided once, when the overlap begins, and kept so that separate() can take back
    // the right count.
    std::map<int, Side> contacts;
    std::set<int> pads;
};

// Holds only the scaled terrain, fixed after construction; tap() and step() change nothing but the
// hero passed in, so one model serves all branches of the search.
class Model {
public:
    Model(const StageTerrain& t, float scale) : s_(scale), w_(HERO_W * scale), h_(HERO_H * scale) {
        for (const auto& p : t.pieces) rects_.push_back({p.x * s_, p.y * s_, p.width * s_, p.height * s_});
        order_.resize(rects_.size());
        for (size_t i = 0; i < order_.size(); ++i) order_[i] = int(i);
        std::sort(order_.begin(), order_.end(), [&](int a, int b) { return rects_[a].x < rects_[b].x; });
        maxW_ = 0;
        for (const auto& r : rects_) maxW_ = std::max(maxW_, r.w);
        for (const auto& [cx, cy] : t.pads) {
            const float pw = PAD_W * s_, ph = PAD_H * s_;
            // The box that fires a pad runs from its centre to its right edge and from its bottom
            // to its middle. At scale 1 a pad centred at (100, 70) fires in x 100 to 113 and y 60
            // to 70, with its top at 80.
            pads_.push_back({cx * s_, cy * s_ - ph * 0.5f, pw * 0.5f, ph * 0.5f});
            padTops_.push_back(cy * s_ + ph * 0.5f);
        }
        goalX_ = t.goalX * s_;
    }
    float scale() const { return s_; }

    // Returns false when a tap would do nothing, so the search can drop that branch.
    bool tap(Hero& h) const {
        if (h.status == Status::Run) {
            setJump(h, false);
            return true;
        }
        if (h.lagDown < JUMP_LAG_DOWN) {
            setJump(h, false);
            // Closes the window, so one drop allows one late jump.
            h.lagDown = 1;
            return true;
        }
        return false;
    }

    // 0 going on, 1 goal, -1 dead
    int step(Hero& h, float speed) const {
        h.lagDown += DT;
        if (!h.wall) h.x += DT * speed * s_;
        if (h.status != Status::Run) {
            h.preY = h.y;
            // The height moves by the old speed before gravity is taken off; swapping the two
            // would lower every arc.
            h.y += DT * JUMP_FACTOR * h.a;
            const float g = DT * JUMP_FACTOR * JUMP_IMPULSE * s_;
            // At the top of a pad jump the speed is held until the hover time is used up, about
            // five frames. A normal jump has no hover.
            if (h.a >= 0 && h.a - g < 0 && h.hover > 0)
                h.hover -= DT;
            else
                h.a -= g;
            h.a = std::max(h.a, FALL_FLOOR);
        }
        contacts(h);
        if (h.x >= goalX_) return 1;
        if (h.y + h_ < 0) return -1;
        return 0;
    }

private:
    // A pad restarts the arc even in mid-jump; a tap does not.
    void setJump(Hero& h, bool pad) const {
        if (pad) {
            h.status = Status::Jump;
            h.a = JUMP_IMPULSE * PAD_FACTOR * s_;
            h.hover = PAD_HOVER;
        } else if (h.status != Status::Jump) {
            h.status = Status::Jump;
            h.a = JUMP_IMPULSE * s_;
            h.hover = 0;
        }
    }

    void contacts(Hero& h) const {
        const Box hero0{h.x, h.y, w_, h_};
        // Pieces sorted by x: only those that can reach the hero are looked at.
        auto it = std::lower_bound(order_.begin(), order_.end(), h.x - maxW_ - w_,
                                   [&](int i, float x) { return rects_[i].x < x; });
        // The upper bound leaves a spare hero width, and the hero's box is built anew for each
        // piece because terrainRule() may have moved it.
        for (; it != order_.end() && rects_[*it].x <= h.x + 2 * w_; ++it) {
            const int i = *it;
            const bool inside = overlapsStrict({h.x, h.y, w_, h_}, rects_[i]);
            if (inside && !h.contacts.count(i)) {
                h.contacts[i] = Side::None;
                terrainRule(h, rects_[i], i);
            }
        }
        (void)hero0;
        // Gathered first because separate() erases from the map being walked here.
        std::vector<int> gone;
        for (const auto& [i, side] : h.contacts)
            if (!overlapsStrict({h.x, h.y, w_, h_}, rects_[i])) gone.push_back(i);
        for (int i : gone) separate(h, i);
        for (size_t k = 0; k < pads_.size(); ++k) {
            const bool inside = overlapsStrict({h.x, h.y, w_, h_}, pads_[k]);
            // Fires once on entry; the mark is cleared when the hero leaves the box, so the same
            // pad can fire again.
            if (inside && !h.pads.count(int(k))) {
                h.pads.insert(int(k));
                h.y = padTops_[k] - 1.f;
                setJump(h, true);
            } else if (!inside) {
                h.pads.erase(int(k));
            }
        }
    }

    void terrainRule(Hero& h, const Box& c, int i) const {
        const float w = w_, hh = h_;
        // Three probes inside the hero. At scale 1 the head covers heights 24 to 32, the feet 0 to
        // 8, and the front the right 6 units between heights 4.8 and 27.2.
        const Box head{h.x + 0.15f * w, h.y + 0.75f * hh, 0.7f * w, 0.25f * hh};
        const Box feet{h.x + 0.15f * w, h.y, 0.7f * w, 0.25f * hh};
        const Box front{h.x + 0.75f * w, h.y + 0.15f * hh, 0.25f * w, 0.7f * hh};
        // Each probe is compared with a strip along the matching edge of the piece, as deep as the
        // hero, so the far side of a thick piece does not count.
        const Box headC{c.x, c.y, c.w, hh}, feetC{c.x, c.y + c.h - hh, c.w, hh}, frontC{c.x, c.y, w, c.h};
        const bool oh = overlapsProbe(head, headC), of = overlapsProbe(feet, feetC), ofr = overlapsProbe(front, frontC);
        const float dTop = c.y - (head.y + head.h);
        const float dBottom = (feetC.y + feetC.h) - feet.y;
        const float dFront = c.x - (front.x + front.w);
        const float v = h.a;
        Side side = Side::None;
        // A clear probe result decides first; when feet and front both touch, or none does, the
        // nearest edge decides.
        if (oh && v > 0)
            side = Side::Top;
        else if (of && !ofr)
            side = v <= 0 ? Side::Bottom : Side::None;
        else if (ofr && !of)
            side = Side::Front;
        else if (std::fabs(dTop) < std::fabs(dBottom) && std::fabs(dTop) < std::fabs(dFront))
            side = v > 0 ? Side::Top : Side::None;
        else if (std::fabs(dBottom) < std::fabs(dFront)) {
            // A running hero, whose speed is 0, steps up only if the top is less than 0.15 of its
            // height from its feet: 4.8 units at scale 1.
            if ((v < 0 && std::fabs(dBottom) < hh) || (v == 0 && std::fabs(dBottom) < 0.15f * hh)) side = Side::Bottom;
        } else if (v == 0 && std::fabs(dBottom) < 0.15f * hh)
            side = Side::Bottom;
        else if (std::fabs(dFront) < 0.25f * w)
            side = Side::Front;
        // The last vertical movement overrules the choice: a rising hero cannot land and a falling
        // one cannot bump its head.
        if (side == Side::Bottom && h.y > h.preY)
            side = Side::Top;
        else if (side == Side::Top && h.y < h.preY)
            side = Side::Bottom;
        switch (side) {
        case Side::Top:
            // The hero now only touches the piece from below, so contacts() ends this contact in
            // the same pass.
            h.y = c.y - hh;
            if (h.status != Status::Fall) {
                h.status = Status::Fall;
                h.a = 0;
                h.hover = 0;
            }
            h.lagDown = 0;
            break;
        case Side::Bottom:
            if (h.status != Status::Run) {
                h.status = Status::Run;
                h.a = 0;
                h.hover = 0;
            }
            h.bottom += 1;
            // One unit deep in the piece, so that the strict overlap, and with it the contact,
            // lasts while the hero runs.
            h.y = c.y + c.h - 1.f;
            break;
        case Side::Front:
            h.wall = true;
            h.front += 1;
            // Again one unit deep, which keeps the wall contact alive. Only forward movement
            // stops, so a jump can still lift the hero over the piece.
            h.x = c.x - w + 1.f;
            break;
        case Side::None:
            break;
        }
        h.contacts[i] = side;
    }

    void separate(Hero& h, int i) const {
        const Side side = h.contacts[i];
        h.contacts.erase(i);
        if (side == Side::Bottom) h.bottom -= 1;
        if (side == Side::Front) h.front -= 1;
        // Falls only when the last support is gone: where two pieces overlap the count is 2 for a
        // moment, and losing the first leaves the hero running.
        if (h.bottom < 1 && h.status == Status::Run) {
            h.status = Status::Fall;
            h.a = 0;
            h.lagDown = 0;
        }
        if (h.front < 1) h.wall = false;
    }

    float s_, w_, h_;
    std::vector<Box> rects_;
    std::vector<int> order_;
    float maxW_ = 0;
    std::vector<Box> pads_;
    std::vector<float> padTops_;
    float goalX_ = 0;
};

// States that differ by less than a tenth of a unit are the same decision point.
struct StateKey {
    long x, y, a;
    int status;
    bool wall;
    std::vector<std::pair<int, int>> contacts;
    bool operator==(const StateKey&) const = default;
};
struct StateKeyHash {
    size_t operator()(const StateKey& k) const {
        size_t h = std::hash<long>()(k.x) * 1000003u ^ std::hash<long>()(k.y) * 10007u ^ std::hash<long>()(k.a);
        h ^= size_t(k.status) * 31u + (k.wall ? 7u : 0u);
        for (const auto& [i, s] : k.contacts) h = h * 131u + size_t(i) * 4u + size_t(s);
        return h;
    }
};
StateKey keyOf(const Hero& h) {
    StateKey k{std::lround(h.x * 10), std::lround(h.y * 10), std::lround(h.a * 100), int(h.status), h.wall, {}};
    // The map is ordered by piece index, so equal contacts give equal lists.
    for (const auto& [i, s] : h.contacts) k.contacts.emplace_back(i, int(s));
    return k;
}

}  // namespace

ReachResult exploreStage(const StageTerrain& terrain, float stageScale) {
    ReachResult result;
    // The negated test refuses a NaN scale as well; the result then says that the goal is not
    // reached.
    if (terrain.pieces.empty() || !(stageScale > 0.f)) return result;
    const Model model(terrain, stageScale);
    const float s = model.scale();
    Hero hero;
    hero.x = terrain.startX * s;
    hero.y = terrain.startY * s;
    hero.preY = hero.y;
    const float starX = hero.x + STAR_DISTANCE * s;
    // Progress is kept in map units so that scales compare. The piece changes only while the hero
    // stands on one, so during a flight it remains the piece jumped from.
    auto note = [&](const Hero& h) {
        if (h.x / s > result.furthestX) {
            result.furthestX = h.x / s;
            for (const auto& [i, side] : h.contacts)
                if (side == Side::Bottom) result.lastPiece = i;
        }
    };
    // Before the star the hero runs slowly and cannot jump.
    for (int frame = 0; hero.x < starX; ++frame) {
        const int r = model.step(hero, SLOW_SPEED);
        note(hero);
        // The frame limit ends the run of a hero held by a wall before the star, which does not
        // count as falling.
        if (r < 0 || frame > 100000) {
            result.fallsBeforeStar = r < 0;
            return result;
        }
        if (r > 0) {
            result.reachesGoal = true;
            return result;
        }
    }
    std::unordered_set<StateKey, StateKeyHash> seen;
    std::deque<Hero> queue{hero};
    // Ends when no new state is left or the cap is reached; in both cases the goal counts as not
    // reached.
    while (!queue.empty() && seen.size() < MAX_STATES) {
        const Hero h = std::move(queue.front());
        queue.pop_front();
        for (const bool tap : {false, true}) {
            Hero g = h;
            if (tap && !model.tap(g)) continue;
            int r = model.step(g, FULL_SPEED);
            int frames = 1;
            // Fly on to the next frame at which a tap could start a jump.
            while (r == 0 && g.status != Status::Run && !(g.status == Status::Fall && g.lagDown < JUMP_LAG_DOWN)) {
                r = model.step(g, FULL_SPEED);
                note(g);
                // A flight longer than the limit is treated as a death, so this loop always ends.
                if (++frames > MAX_FLIGHT_FRAMES) r = -1;
            }
            note(g);
            if (r > 0) {
                result.reachesGoal = true;
                return result;
            }
            if (r < 0) continue;
            // Only new states are queued. A hero standing at a wall gives the same key frame after
            // frame, so that branch dies out by itself.
            if (seen.insert(keyOf(g)).second) queue.push_back(std::move(g));
        }
    }
    return result;
}

}  // namespace desktop
