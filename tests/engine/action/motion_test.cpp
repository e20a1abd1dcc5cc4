// Movement and easing: reverses, jumps, relative moves, ease curves, follow, splines.
#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "ActionFixture.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Layer.h"

namespace engine::test {
namespace {

using MotionTest = ActionFixture;

// The reverse is built before the sequence has run and is held in a RefPtr until it is needed.
// Forward, the node goes from (100, 100) to (130, 140); backward, y returns to 100 while x is
// still 130, and only then does x return to 100.
TEST_F(MotionTest, ReverseOfMoveByAndSequenceUndoesIt) {
    node->setPosition(100, 100);
    auto* seq = Sequence::create(MoveBy::create(0.5f, Vec2(30, 0)), MoveBy::create(0.5f, Vec2(0, 40)));
    RefPtr<Sequence> back = seq->reverse();
    node->runAction(seq);
    // A new action spends its first frame at time 0, so one second of motion takes 61 frames: one
    // at zero and sixty steps of 1/60 s. The other frame counts here follow the same rule.
    frames(61);
    EXPECT_EQ(node->getPosition(), Vec2(130, 140));
    node->runAction(back.get());
    frames(31);  // time 0 + 0.5 s: the last member's reverse runs first
    EXPECT_FLOAT_EQ(node->getPositionX(), 130.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100.f);
    // The action is already under way, so this half needs 30 frames and no extra one at time 0.
    frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 100.f);
}

// An action that names only its destination can't know where to go back to, so reverse() reports
// that with nullptr. A caller must check for it before running the result.
TEST_F(MotionTest, AbsoluteActionsHaveNoReverse) {
    RefPtr<FiniteTimeAction> absolutes[] = {
        MoveTo::create(1.f, Vec2(1, 1)), JumpTo::create(1.f, Vec2(1, 1), 5.f, 1),
        RotateTo::create(1.f, 30.f),     ScaleTo::create(1.f, 2.f),
        FadeTo::create(1.f, 10),         TintTo::create(1.f, 1, 2, 3),
    };
    for (auto& a : absolutes) EXPECT_EQ(a->reverse(), nullptr);
    // The first member can be reversed and the second can't, so the sequence has to give up as a
    // whole and not return a half-built reverse.
    RefPtr<Sequence> seq = Sequence::create(MoveBy::create(1.f, Vec2(1, 0)), MoveTo::create(1.f, Vec2(0, 0)));
    EXPECT_EQ(seq->reverse(), nullptr) << "a sequence with an irreversible member has no reverse";
    RefPtr<ScaleBy> scale = ScaleBy::create(1.f, 2.f, 4.f);
    // The clone runs and the reverse undoes it: x goes 1, 2, 1 and y goes 1, 4, 1. Different
    // factors per axis show that each is inverted separately. The two seconds take 121 frames.
    node->runAction(Sequence::create(scale->clone(), scale->reverse()));
    frames(121);
    EXPECT_FLOAT_EQ(node->getScaleX(), 1.f);
    EXPECT_FLOAT_EQ(node->getScaleY(), 1.f);
}

// Property actions half way and at the end, from the node's state when they start.
TEST_F(MotionTest, PropertyActionsHalfWayAndAtTheEnd) {
    // The action comes from a factory so that each row builds a fresh one, after before() has put
    // the node in its starting state. The start value is read from the node and is not part of the
    // action.
    struct Case {
        const char* name;
        std::function<void(Node*)> before;
        std::function<FiniteTimeAction*()> make;
        std::function<float(Node*)> read;
        float half, end;
    };
    auto rotation = [](Node* n) { return n->getRotation(); };
    auto opacity = [](Node* n) { return float(n->getOpacity()); };
    // Rotation takes the shorter way and isn't wrapped afterwards: 350 to 10 is +20, giving 360
    // and then 370. A start beyond a full turn is reduced first: 730 counts as 10, so the way to
    // 90 is +80 and half way is 50. Both full fades pass 127.5 half way, which rounds to 128.
    const Case cases[] = {
        {"rotate to, the short way up", [](Node* n) { n->setRotation(350.f); },
         [] { return RotateTo::create(1.f, 10.f); }, rotation, 360.f, 370.f},
        {"rotate to, the short way down", [](Node* n) { n->setRotation(10.f); },
         [] { return RotateTo::create(1.f, 350.f); }, rotation, 0.f, -10.f},
        {"rotate to, from over a turn", [](Node* n) { n->setRotation(730.f); },
         [] { return RotateTo::create(1.f, 90.f); }, rotation, 50.f, 90.f},
        {"scale to", [](Node* n) { n->setScale(1.f); }, [] { return ScaleTo::create(1.f, 3.f); },
         [](Node* n) { return n->getScaleY(); }, 2.f, 3.f},
        {"scale by", [](Node* n) { n->setScale(2.f); }, [] { return ScaleBy::create(1.f, 3.f); },
         [](Node* n) { return n->getScaleX(); }, 4.f, 6.f},
        {"fade out", [](Node* n) { n->setOpacity(255); }, [] { return FadeOut::create(1.f); }, opacity, 128.f,
         0.f},
        {"fade in", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(1.f); }, opacity, 128.f,
         255.f},
        {"fade to", [](Node* n) { n->setOpacity(100); }, [] { return FadeTo::create(1.f, 200); }, opacity,
         150.f, 200.f},
        {"tint to", [](Node* n) { n->setColor(Color3B::WHITE); },
         [] { return TintTo::create(1.f, 55, 0, 255); }, [](Node* n) { return float(n->getColor().r); },
         155.f, 55.f},
    };
    for (const Case& c : cases) {
        Node* n = Node::create();
        scene->addChild(n);
        c.before(n);
        n->runAction(c.make());
        frames(31);
        EXPECT_FLOAT_EQ(c.read(n), c.half) << c.name;
        frames(30);
        EXPECT_FLOAT_EQ(c.read(n), c.end) << c.name;
        n->removeFromParent();
    }
}

TEST_F(MotionTest, JumpByHopsToTheApexAndLandsOnTheEnd) {
    node->setPosition(10, 20);
    node->runAction(JumpBy::create(1.f, Vec2(100, 0), 50.f, 2));
    frames(16);  // t = 0.25: top of the first hop
    EXPECT_FLOAT_EQ(node->getPositionX(), 35.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 70.f);
    frames(15);  // t = 0.5: between the hops
    // The height changes fastest at a landing, so a tiny rounding error in the summed frame times
    // shows up in y. That is why this check has a tolerance.
    EXPECT_NEAR(node->getPositionY(), 20.f, 1e-3f);
    frames(30);
    EXPECT_FLOAT_EQ(node->getPositionX(), 110.f);
    EXPECT_FLOAT_EQ(node->getPositionY(), 20.f);
}

// Relative actions add the change since their last update: two at once both count.
TEST_F(MotionTest, RelativeMovesAddUp) {
    // The vertical move ends at 0.5 s while the jump is in mid-hop. Its 30 units survive only if
    // the jump's later updates don't write a position worked out from its own start. In x, 100 -
    // 20 leaves 80.
    node->runAction(JumpBy::create(1.f, Vec2(100, 0), 50.f, 3));
    node->runAction(MoveBy::create(0.5f, Vec2(0, 30)));
    node->runAction(MoveBy::create(1.f, Vec2(-20, 0)));
    frames(61);
    EXPECT_NEAR(node->getPositionX(), 80.f, 1e-3f);
    EXPECT_NEAR(node->getPositionY(), 30.f, 1e-3f);
}

TEST_F(MotionTest, EaseCurves) {
    // A lambda without captures converts to this plain function pointer only if its return type
    // matches exactly, so each row spells out ActionInterval* and doesn't let the derived type be
    // deduced.
    struct Case {
        const char* name;
        ActionInterval* (*make)(ActionInterval*);
        float t, expected;
    };
    // In raises t to the rate and out to its inverse: 0.25 to the power 1/2 is 0.5. In-out uses
    // half the in curve on 2t, then its mirror image: at 0.75 the distance left is 2 - 1.5 = 0.5,
    // so the result is 1 - 0.5 × 0.25 = 0.875.
    const Case cases[] = {
        {"in 2", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 2.f); }, 0.5f, 0.25f},
        {"in 3", [](ActionInterval* a) -> ActionInterval* { return EaseIn::create(a, 3.f); }, 0.5f, 0.125f},
        {"out 2", [](ActionInterval* a) -> ActionInterval* { return EaseOut::create(a, 2.f); }, 0.25f, 0.5f},
        {"in-out 2, first half",
         [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 2.f); }, 0.25f, 0.125f},
        {"in-out 2, middle", [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 2.f); },
         0.5f, 0.5f},
        {"in-out 2, second half",
         [](ActionInterval* a) -> ActionInterval* { return EaseInOut::create(a, 2.f); }, 0.75f, 0.875f},
        {"back out, start", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }, 0.f,
         0.f},
        {"back out, end", [](ActionInterval* a) -> ActionInterval* { return EaseBackOut::create(a); }, 1.f,
         1.f},
        {"back in, end", [](ActionInterval* a) -> ActionInterval* { return EaseBackIn::create(a); }, 1.f,
         1.f},
    };
    for (const Case& c : cases) {
        // No row expects -1, so a callback that is never reached fails the check.
        float seen = -1.f;
        // The inner tween only records the progress that the ease hands on. Driving the ease by
        // hand, without frames, gives it exactly the t of the row; it must be started before the
        // first update.
        RefPtr<ActionInterval> ease = c.make(ActionTween::create(1.f, [&](Node*, float t) { seen = t; }));
        ease->startWithTarget(node);
        ease->update(c.t);
        EXPECT_NEAR(seen, c.expected, 1e-6f) << c.name;
    }
    // The back curves leave [0, 1] on the way: over the end for out, behind the start for in.
    float seen = 0.f;
    // Both tweens write to the same variable, so it holds the value of whichever ease was updated
    // last.
    auto tween = [&] { return ActionTween::create(1.f, [&](Node*, float t) { seen = t; }); };
    RefPtr<ActionInterval> out = EaseBackOut::create(tween());
    out->startWithTarget(node);
    out->update(0.7f);
    EXPECT_GT(seen, 1.f);
    RefPtr<ActionInterval> in = EaseBackIn::create(tween());
    in->startWithTarget(node);
    in->update(0.3f);
    EXPECT_LT(seen, 0.f);
    // The reverse of back-out is back-in over the reversed action: it starts where out ended.
    RefPtr<ActionInterval> back = out->reverse();
    ASSERT_NE(dynamic_cast<EaseBackIn*>(back.get()), nullptr);
    // The reversed tween reports 1 - t. Back-in maps 0 to 0 and 1 to 1, so the recorded value
    // starts at 1 and ends at 0.
    back->startWithTarget(node);
    back->update(0.f);
    EXPECT_FLOAT_EQ(seen, 1.f);
    back->update(1.f);
    EXPECT_FLOAT_EQ(seen, 0.f);
}

TEST_F(MotionTest, EasedMoveEndsExactlyOnTarget) {
    node->runAction(EaseBackOut::create(MoveBy::create(0.5f, Vec2(100, 0))));
    float furthest = 0.f;
    // The loop makes 31 frames, from time 0 to 0.5 s. The maximum has to be gathered on the way,
    // because the overshoot is gone by the last frame. The action also leaves the running list in
    // the frame that finishes it.
    for (int i = 0; i <= 30; ++i) {
        frame();
        furthest = std::max(furthest, node->getPositionX());
    }
    EXPECT_GT(furthest, 100.f);
    EXPECT_FLOAT_EQ(node->getPositionX(), 100.f);
    EXPECT_EQ(running(node), 0u);
}

// Window 320 × 480. The layer is placed so the camera appears at the centre, clamped so the
// world rectangle keeps covering the window; an axis on which the world is smaller than the
// window is left alone.
TEST_F(MotionTest, FollowKeepsTheCameraCentredWithinTheWorld) {
    struct Case {
        Rect world;
        Vec2 camera, expectedLayer;
    };
    // The layer goes to (160, 240) minus the camera, then each axis is clamped. For a world 1000
    // wide, x must stay within 320 - 1000 = -680 and 0: a camera at 950 asks for -790 and gets
    // -680. With the left edge at 200 the upper limit becomes -200. An empty rectangle means no
    // limits.
    const Case cases[] = {
        {Rect(), Vec2(500, 300), Vec2(-340, -60)},               // unbounded
        {Rect(0, 0, 1000, 480), Vec2(100, 240), Vec2(0, 0)},     // near the left edge
        {Rect(0, 0, 1000, 480), Vec2(500, 240), Vec2(-340, 0)},  // free
        {Rect(0, 0, 1000, 480), Vec2(950, 240), Vec2(-680, 0)},  // near the right edge
        {Rect(0, 0, 1000, 1000), Vec2(500, 900), Vec2(-340, -520)},
        {Rect(0, 0, 1000, 300), Vec2(500, 100), Vec2(-340, 7)},    // short world: y untouched
        {Rect(200, 0, 1000, 480), Vec2(100, 240), Vec2(-200, 0)},  // world not at the origin
    };
    for (const Case& c : cases) {
        Layer* layer = Layer::create();
        scene->addChild(layer);
        // The odd y of 7 tells an axis that is left alone from one that is set to 0. A world
        // exactly as high as the window still counts as covering it, so y becomes 0 there.
        layer->setPosition(0, 7);
        Node* camera = Node::create();
        layer->addChild(camera);
        camera->setPosition(c.camera);
        layer->runAction(Follow::create(camera, c.world));
        frame();
        EXPECT_EQ(layer->getPosition(), c.expectedLayer) << c.camera.x << "," << c.camera.y;
        layer->removeFromParent();
    }
}

// Follow has no duration of its own, so it stays in the running list until a step finds that the
// followed node has left. The frame after the removal is needed for that.
TEST_F(MotionTest, FollowEndsWhenTheFollowedNodeLeaves) {
    Layer* layer = Layer::create();
    scene->addChild(layer);
    Node* camera = Node::create();
    layer->addChild(camera);
    layer->runAction(Follow::create(camera));
    frame();
    EXPECT_EQ(running(layer), 1u);
    camera->removeFromParent();
    frame();
    EXPECT_EQ(running(layer), 0u);
}

TEST_F(MotionTest, SplinePassesThroughItsPoints) {
    const std::vector<Vec2> points = {{0, 0}, {100, 50}, {200, 0}, {150, -80}, {40, 10}};
    // Tension shapes the curve between the points but must not move the points themselves.
    for (float tension : {0.f, 0.5f, 1.f}) {
        Node* n = Node::create();
        scene->addChild(n);
        n->setPosition(0, 0);
        n->runAction(CardinalSplineTo::create(1.f, points, tension));
        frame();
        for (std::size_t i = 0; i < points.size(); ++i) {
            EXPECT_NEAR(n->getPositionX(), points[i].x, 1e-2f) << "tension " << tension << " point " << i;
            EXPECT_NEAR(n->getPositionY(), points[i].y, 1e-2f) << "tension " << tension << " point " << i;
            // Five points make four segments of 0.25 s, or 15 frames each. The single frame before
            // the loop puts the node on point 0, and the last pass runs 15 frames beyond the end,
            // by which time the action must be gone.
            frames(15);
        }
        EXPECT_EQ(running(n), 0u);
        n->removeFromParent();
    }
}

TEST_F(MotionTest, SplineIsRelativeToOtherMovement) {
    const std::vector<Vec2> points = {{0, 0}, {50, 50}, {100, 0}};
    node->runAction(CatmullRomTo::create(1.f, points));
    node->runAction(MoveBy::create(1.f, Vec2(0, 20)));
    // Half way, the spline is at its middle point (50, 50) and the move has added 10 to y, hence
    // 60. At the end the spline adds nothing in y and the full 20 remains.
    frames(31);
    EXPECT_NEAR(node->getPositionX(), 50.f, 1e-2f);
    EXPECT_NEAR(node->getPositionY(), 60.f, 1e-2f);
    frames(30);
    EXPECT_NEAR(node->getPositionX(), 100.f, 1e-2f);
    EXPECT_NEAR(node->getPositionY(), 20.f, 1e-2f);
}

// Fades and tints round the blended byte half away from zero and clamp it to [0, 255], whatever
// the progress (an easing curve may leave [0, 1]). Checked at every float within a few steps of
// each half-way point, rising and falling, against the library's round.
TEST_F(MotionTest, FadedAndTintedBytesRoundHalvesAwayFromZero) {
    struct Case {
        uint8_t from, to;
    };
    // The clamp has to come before the cast, because converting a float outside the range of
    // uint8_t is undefined.
    auto expected = [](const Case& c, float t) {
        return uint8_t(std::clamp(std::round(float(c.from) + (float(c.to) - float(c.from)) * t), 0.f, 255.f));
    };
    // The rows cover rising and falling blends over wide and narrow spans. With 10 to 13, the
    // half-way points for k from -2 to 257 lie at progress -3.8 to 82.5, so most of them test the
    // clamp.
    for (const Case c : {Case{0, 255}, Case{255, 0}, Case{10, 13}, Case{200, 3}}) {
        std::vector<float> ts = {-2.f, -0.5f, -0.01f, 0.f, 1.f, 1.01f, 1.5f, 3.f, 1e9f, -1e9f};
        const float span = float(c.to) - float(c.from);
        for (int k = -2; k <= 257; ++k) {
            // The progress at which the blend reaches k + 0.5, and the floats around it.
            float t = (float(k) + 0.5f - float(c.from)) / span;
            // Four floats down and then nine values upward put the computed t in the middle, with
            // four neighbours on each side. The large second argument of nextafter only gives the
            // direction.
            for (int i = 0; i < 4; ++i) t = std::nextafter(t, -1e30f);
            for (int i = 0; i < 9; ++i, t = std::nextafter(t, 1e30f)) ts.push_back(t);
        }
        RefPtr<FadeTo> fade = FadeTo::create(1.f, c.to);
        RefPtr<TintTo> tint = TintTo::create(1.f, c.to, c.to, c.to);
        // The start values are taken from the node in startWithTarget, so they must be set first.
        // After that each result may depend only on t, since the values below jump back and forth.
        node->setOpacity(c.from);
        node->setColor(Color3B(c.from, c.from, c.from));
        fade->startWithTarget(node);
        tint->startWithTarget(node);
        for (float t : ts) {
            fade->update(t);
            tint->update(t);
            ASSERT_EQ(node->getOpacity(), expected(c, t)) << int(c.from) << " to " << int(c.to) << ", t " << t;
            ASSERT_EQ(node->getColor().g, expected(c, t)) << int(c.from) << " to " << int(c.to) << ", t " << t;
        }
        fade->stop();
        tint->stop();
    }
}

// A jump's height at each progress is that of its hop's fraction, fmod(t × jumps, 1): around
// whole hops, half-way, and for progress outside [0, 1] (an easing curve) or far beyond an int.
TEST_F(MotionTest, JumpHeightFollowsTheHopFractionAtEveryProgress) {
    const float height = 40.f;
    // Thirds and sevenths have no exact float form, so t × jumps can land just beside a whole
    // number, where the fraction flips between almost 0 and almost 1.
    for (int jumps : {1, 3, 7}) {
        // With no travel of its own, the jump's y is the hop height alone and can be compared
        // exactly. Rounding must not build up from one update to the next.
        RefPtr<JumpBy> jump = JumpBy::create(1.f, Vec2(0, 0), height, jumps);
        node->setPosition(0, 0);
        jump->startWithTarget(node);
        std::vector<float> ts = {-1.5f, -1.f, -0.5f, -0.f, 0.f, 1.f, 2.f, 1e10f, -1e10f};
        for (int k = -jumps; k <= 2 * jumps; ++k) {
            float t = float(k) / float(jumps);
            for (int i = 0; i < 3; ++i) t = std::nextafter(t, -1e30f);
            for (int i = 0; i < 7; ++i, t = std::nextafter(t, 1e30f)) ts.push_back(t);
            // The middle of each hop. For positive progress the fraction is 0.5 and y is the full
            // 40.
            ts.push_back((float(k) + 0.5f) / float(jumps));
        }
        for (float t : ts) {
            jump->update(t);
            // fmod keeps the sign of its argument, so negative progress goes below the start: one
            // jump at t = -0.5 gives a fraction of -0.5 and y = 160 × -0.5 × 1.5 = -120. At 1e10
            // floats are whole numbers, so the fraction and the height are 0.
            const float frac = std::fmod(t * float(jumps), 1.f);
            const float y = height * 4.f * frac * (1.f - frac);
            ASSERT_EQ(node->getPositionY(), y) << "jumps " << jumps << ", t " << t;
        }
        jump->stop();
    }
}

}  // namespace
}  // namespace engine::test
