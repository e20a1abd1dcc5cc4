// Frame animation and the sprite-only instants.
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
