// Frame animation and the sprite-only instants.
#include <cmath>
#include <functional>
#include <vector>

#include "ActionFixture.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"

namespace engine::test {
namespace {

class AnimateTest : public ActionFixture {
protected:
    void SetUp() override {
        ActionFixture::SetUp();
        // Four one-pixel frames cut from one 4 × 1 texture; frame 0 is the sprite's own.
        texture = Texture2D::createWithPixels(std::vector<uint8_t>(4 * 4, 255), 4, 1);
        for (int i = 0; i < 4; ++i)
            frames.push_back(
                SpriteFrame::create(texture.get(), Rect(float(i), 0, 1, 1), false, Vec2(), Size(1, 1)));
        sprite = Sprite::createWithSpriteFrame(frames[0].get());
        scene->addChild(sprite);
    }

    Animation* animation(unsigned loops, bool restore) {
        Animation* a = Animation::createWithSpriteFrames({frames[1].get(), frames[2].get(), frames[3].get()},
                                                         0.1f, loops);
        a->setRestoreOriginalFrame(restore);
        return a;
    }
    // Index of the frame the sprite shows.
    int shown() const {
        for (std::size_t i = 0; i < frames.size(); ++i) {
            if (sprite->getSpriteFrame() == frames[i].get()) return int(i);
        }
        return -1;
    }
    std::vector<int> record(int count) {
        std::vector<int> seen;
        for (int i = 0; i < count; ++i) {
            frame();
            seen.push_back(shown());
        }
        return seen;
    }

    RefPtr<Texture2D> texture;
    std::vector<RefPtr<SpriteFrame>> frames;
    Sprite* sprite = nullptr;
};

std::vector<int> repeated(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<int> out;
    for (auto [value, count] : runs) out.insert(out.end(), std::size_t(count), value);
    return out;
}

TEST_F(AnimateTest, FramesInOrderAndTheLastOneStays) {
    sprite->runAction(Animate::create(animation(1, false)));
    EXPECT_EQ(record(24), repeated({{1, 6}, {2, 6}, {3, 12}}));
    EXPECT_EQ(running(sprite), 0u);
}

TEST_F(AnimateTest, LoopsStartOverAndRestoreBringsTheFormerFrameBack) {
    sprite->runAction(Animate::create(animation(2, true)));
    // 0.6 s of frames; on the step that ends it the former frame comes back.
    EXPECT_EQ(record(40), repeated({{1, 6}, {2, 6}, {3, 6}, {1, 6}, {2, 6}, {3, 6}, {0, 4}}));
}

TEST_F(AnimateTest, ReverseShowsTheFramesBackwards) {
    RefPtr<Animate> forward = Animate::create(animation(1, false));
    sprite->runAction(forward->reverse());
    EXPECT_EQ(record(18), repeated({{3, 6}, {2, 6}, {1, 6}}));
}

TEST_F(AnimateTest, OneAnimateRunOnAPlainNodeThenOnASpriteAnimatesTheSprite) {
    RefPtr<Animate> animate = Animate::create(animation(1, false));
    node->runAction(animate.get());  // a plain node: nothing to show, nothing breaks
    frame();
    node->stopAllActions();
    sprite->runAction(animate.get());
    EXPECT_EQ(record(7), repeated({{1, 6}, {2, 1}}));
}

// Most updates of a frame loop fall between two frame starts and change nothing; such updates
// may return early, but the frame changes and loop restarts must come on the very update they
// would come on otherwise, however the progress moves and whatever is edited in between. Each
// step either updates the animate with a progress or edits something while it runs; the frame
// shown is checked after every update.
TEST_F(AnimateTest, UpdatesBetweenFrameStartsChangeNothingUntilAFrameOrLoopIsDue) {
    struct Step {
        float t;                      // the update's progress; ignored when edit is set
        std::function<void()> edit;  // an edit instead of an update
    };
    struct Case {
        const char* name;
        unsigned loops;
        std::vector<Step> steps;
        std::vector<int> shown;  // after each update, in order
    };
    // Three frames of 0.1 s a loop: frame i of loop k starts at (0.3 k + 0.1 i) s.
    RefPtr<Animate> animate;
    auto anim = [&] { return animate->getAnimation(); };
    auto at = [](float t) { return Step{t, nullptr}; };
    auto edit = [](std::function<void()> f) { return Step{0.f, std::move(f)}; };
    const Case cases[] = {
        {"forward, back before the window, forward over the next start",
         1,
         {at(0.5f), at(0.1f), at(0.55f), at(0.9f)},
         {2, 2, 2, 3}},
        // At 0.15 s in loop 0; a delay of 0.05 s makes loops of 0.15 s, so 0.156 s is loop 1.
        {"delay shortened: a loop restart comes early", 2, {at(0.25f), edit([&] { anim()->setDelayPerUnit(0.05f); }), at(0.26f)}, {2, 1}},
        // In loop 1 at 0.35 s; with one loop 0.36 s is loop 0 again, where frames 1 and 2 are due.
        {"loops cut to one: frames of the last loop fall due", 2, {at(0.35f / 0.6f), edit([&] { anim()->setLoops(1); }), at(0.36f / 0.6f)}, {1, 3}},
        // 0.15 s into 0.3 s; then 0.55 of 0.4 s is 0.22 s, past frame 2's start.
        {"duration lengthened: the window is in seconds, not progress", 1,
         {at(0.5f), edit([&] { animate->setDuration(0.4f); }), at(0.55f)}, {2, 3}},
        {"restarted between two updates: frame 0 again", 1,
         {at(0.2f), edit([&] {
              animate->stop();
              sprite->setSpriteFrame(frames[0].get());
              animate->startWithTarget(sprite);
          }),
          at(0.25f)},
         {1, 1}},
        // Two frames added while it runs (and the duration made room for them): they start at
        // 0.3 s and 0.4 s, where they would have started had they been there from the first.
        {"frames added while running: each starts at its place in the loop", 1,
         {at(0.5f), edit([&] {
              anim()->addSpriteFrame(frames[0].get());
              anim()->addSpriteFrame(frames[1].get());
              animate->setDuration(0.5f);
          }),
          at(0.55f), at(0.62f), at(0.84f)},
         {2, 3, 0, 1}},
        // Every frame of loop 0 shown at 0.25 s: the window still ends before loop 1 starts.
        {"all frames of a loop shown: the next loop still restarts", 2,
         {at(0.25f / 0.6f), at(0.28f / 0.6f), at(0.31f / 0.6f)}, {3, 3, 1}},
    };
    for (const Case& c : cases) {
        sprite->setSpriteFrame(frames[0].get());
        animate = Animate::create(animation(c.loops, false));
        animate->startWithTarget(sprite);
        std::vector<int> seen;
        for (const Step& s : c.steps) {
            if (s.edit) {
                s.edit();
                continue;
            }
            animate->update(s.t);
            seen.push_back(shown());
        }
        EXPECT_EQ(seen, c.shown) << c.name;
        animate->stop();
    }
}

// Progress stepping forward by tiny amounts across frame starts and loop ends: the frame shown
// after each update must be the one a fresh animate shows at that progress, so no update
// returns early on the far side of a frame start, to the last float.
TEST_F(AnimateTest, FrameStartsAreMetToTheLastFloatUnderTinySteps) {
    for (unsigned loops : {1u, 3u}) {
        // A duration of 1 s makes the progress the time itself, so every float time is reached.
        RefPtr<Animate> animate = Animate::create(animation(loops, false));
        animate->setDuration(1.f);
        sprite->setSpriteFrame(frames[0].get());
        animate->startWithTarget(sprite);
        auto check = [&](float t) {
            animate->update(t);
            const int incremental = shown();
            RefPtr<Animate> fresh = Animate::create(animation(loops, false));
            fresh->setDuration(1.f);
            fresh->startWithTarget(sprite);
            fresh->update(t);
            EXPECT_EQ(incremental, shown()) << "loops " << loops << ", t " << t;
            fresh->stop();
            sprite->setSpriteFrame(frames[std::size_t(incremental)].get());
            return incremental == shown();
        };
        // Around each start (loop k, frame i), whose slack puts the change near start - 0.1 ms:
        // steps of 1 us, then every float in the last few ulps before and after the slack.
        for (unsigned k = 0; k < loops; ++k) {
            for (int i = 0; i < 3; ++i) {
                const float start = 0.3f * float(k) + 0.1f * float(i);
                const float slack = start - 1e-4f;
                float time = std::max(0.f, start - 3e-4f);
                for (; time < slack - 1e-5f; time += 1e-6f) ASSERT_TRUE(check(time));
                for (; time < slack + 1e-5f; time = std::nextafter(time, 1.f)) ASSERT_TRUE(check(time));
                for (; time < start + 1e-4f; time += 1e-6f) ASSERT_TRUE(check(time));
            }
        }
        animate->stop();
    }
}

TEST_F(AnimateTest, FlipActsOnSpritesOnly) {
    sprite->runAction(Sequence::create(FlipX::create(true), FlipY::create(true)));
    node->runAction(FlipX::create(true));  // a plain node: nothing to flip, nothing breaks
    frame();
    EXPECT_TRUE(sprite->isFlippedX());
    EXPECT_TRUE(sprite->isFlippedY());
    sprite->runAction(FlipX::create(true)->reverse());
    frame();
    EXPECT_FALSE(sprite->isFlippedX());
}

}  // namespace
}  // namespace engine::test
