// Opaque sprites are written instead of blended: the frame's opacity from its texels, the pixels
// they leave (the same as blending them), and batches that never mix the two modes.
#include <functional>

#include "RenderFixture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"

namespace engine::test {
namespace {

// Passes every draw to the headless renderer as a blended one.
class BlendEverything : public Renderer {
public:
    // Keeps a reference to the target and does not own it, so the wrapped renderer must outlive
    // this object.
    explicit BlendEverything(SdlRenderer& target) : target_(target) {}
    // The signature carries only texture, vertices and count, so nothing about opacity reaches the
    // target through this call.
    void drawTriangles(Texture2D* texture, const Vertex* v, int count) override {
        target_.drawTriangles(texture, v, count);
    }
    void clear(const Color4B& color) override { target_.clear(color); }
    void present() override { target_.present(); }
    // The target answers this and the visible rectangle, so nodes are placed and culled alike in
    // both renders; any other answer could move or drop a sprite and fail the pixel comparison for
    // reasons unrelated to blending.
    AffineTransform getDesignToTarget() const override { return target_.getDesignToTarget(); }
    bool getVisibleWorldRect(Rect& out) const override { return target_.getVisibleWorldRect(out); }

private:
    SdlRenderer& target_;
};

// An 8 x 8 texture: the left half opaque quadrant colours, the right half's texels of `alpha`.
Texture2D* halfOpaque(uint8_t alpha) {
    std::vector<uint8_t> px = quadrantPixels(8, 8);
    // Texels are four bytes with alpha last: x = 4, y = 1 gives byte (1 * 8 + 4) * 4 + 3 = 51. The
    // colour bytes stay, so even a texel of alpha 0 keeps its colour and would show if written
    // unblended.
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x) px[std::size_t(y * 8 + x) * 4 + 3] = alpha;
    return Texture2D::createWithPixels(px, 8, 8);
}

// Call order is drawing order, which the scenes use to stack sprites. The sprite is returned after
// it joins the tree so that a scene can still tint, scale or turn it.
Sprite* addSprite(Node* root, SpriteFrame* frame, Vec2 pos) {
    Sprite* s = Sprite::createWithSpriteFrame(frame);
    s->setPosition(pos);
    root->addChild(s);
    return s;
}

class OpaqueDrawTest : public RenderFixture {
protected:
    // Makes the reference picture on the fixture's own renderer, so both pictures share one target
    // and one read-back. The result is returned and `pixels` is left alone.
    std::vector<uint8_t> renderBlended(Node* root) {
        BlendEverything blended(*renderer);
        blended.clear(BLACK);
        root->visit(blended, AffineTransform::IDENTITY, 255);
        blended.present();
        return renderer->readPixels();
    }
};

TEST_F(OpaqueDrawTest, FrameOpacityComesFromTheTexelsOfItsRectangle) {
    struct Case {
        const char* name;
        Rect rect;
        bool rotated;
        bool opaque;
    };
    // Columns 0 to 3 are opaque. Width 5 takes in column 4, and width 4.5 covers half of it, which
    // already counts. An 8 x 4 frame covers columns 0 to 3 when turned but 0 to 7 when upright. A
    // rectangle without texels is not opaque.
    const Case cases[] = {
        {"opaque half", Rect(0, 0, 4, 8), false, true},
        {"one column into the translucent half", Rect(0, 0, 5, 8), false, false},
        {"fractional edge reaching a translucent texel", Rect(0, 0, 4.5f, 8), false, false},
        // Turned: 8 wide as shown, lying 4 x 8 in the texture.
        {"turned frame lying in the opaque half", Rect(0, 0, 8, 4), true, true},
        {"the same rectangle upright", Rect(0, 0, 8, 4), false, false},
        {"rectangle outside the texture", Rect(20, 20, 4, 4), false, false},
    };
    // Alpha 254 is one step below full, so a check that accepts nearly opaque texels fails here.
    Texture2D* texture = halfOpaque(254);
    for (const Case& c : cases) {
        SpriteFrame* frame = SpriteFrame::create(texture, c.rect, c.rotated, Vec2(), c.rect.size);
        EXPECT_EQ(frame->isOpaque(), c.opaque) << c.name;
    }
}

// The first isOpaque() call matters: it gives the frame an answer it could remember, which
// replacePixels must then make stale for the same frame object.
TEST_F(OpaqueDrawTest, NewPixelsAreLookedAtAgain) {
    Texture2D* texture = solidTexture(4, 4, RED);
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture);
    ASSERT_TRUE(frame->isOpaque());
    texture->replacePixels(solidPixels(4, 4, Color4B(255, 0, 0, 128)), 4, 4);
    EXPECT_FALSE(frame->isOpaque());
}

TEST_F(OpaqueDrawTest, OpaqueSpritesOverOthersShowWhatBlendingShows) {
    const std::vector<std::pair<const char*, std::function<void(Node*)>>> scenes = {
        {"opaque over a translucent sprite over an opaque one",
         [](Node* root) {
             // Positions step by 2 while the sprites are 16 and 8 wide, so all three overlap and
             // the top one is written over pixels that were just blended.
             addSprite(root, SpriteFrame::createWithTexture(solidTexture(16, 16, BLUE)), Vec2(24, 24));
             addSprite(root, SpriteFrame::createWithTexture(halfOpaque(100)), Vec2(26, 26));
             addSprite(root, SpriteFrame::createWithTexture(quadrantTexture(8, 8)), Vec2(28, 28));
         }},
        {"tinted, flipped, scaled and turned opaque frames",
         [](Node* root) {
             addSprite(root, SpriteFrame::createWithTexture(solidTexture(32, 32, GREEN)), Vec2(32, 32));
             Sprite* tinted =
                 addSprite(root, SpriteFrame::createWithTexture(quadrantTexture(8, 8)), Vec2(20, 20));
             // Tint, mirroring and scale leave alpha at 255, so the sprite stays opaque.
             tinted->setColor(Color3B(200, 100, 50));
             tinted->setFlippedX(true);
             tinted->setScale(1.5f);
             // The neighbouring texels have alpha 0: sampled by mistake and written unblended,
             // they would replace the green that blending leaves in place.
             Texture2D* t = halfOpaque(0);
             addSprite(root, SpriteFrame::create(t, Rect(0, 0, 8, 4), true, Vec2(), Size(8, 4)), Vec2(44, 40))
                 ->setRotation(90);
         }},
        {"an opaque frame cut from a sheet with transparent neighbours",
         [](Node* root) {
             addSprite(root, SpriteFrame::createWithTexture(solidTexture(16, 16, WHITE)), Vec2(32, 32));
             addSprite(root, SpriteFrame::create(halfOpaque(0), Rect(0, 0, 4, 8), false, Vec2(), Size(4, 8)),
                       Vec2(32, 32))
                 ->setScale(2.f);
         }},
        {"opaque sprite under a fading parent, then an opaque colour layer",
         [](Node* root) {
             Node* fading = Node::create();
             // The frame's texels are opaque, but opacity handed down the tree makes the sprite
             // translucent. Judging by the frame alone would write it at full strength.
             fading->setOpacity(90);
             root->addChild(fading);
             addSprite(fading, SpriteFrame::createWithTexture(quadrantTexture(8, 8)), Vec2(12, 12));
             LayerColor* layer = LayerColor::create(Color4B(10, 200, 30, 255), 10, 10);
             layer->setPosition(40, 40);
             root->addChild(layer);
             // Overlaps the layer just drawn, so blending has to resume after an opaque draw.
             addSprite(root, SpriteFrame::createWithTexture(halfOpaque(60)), Vec2(44, 44));
         }},
    };
    for (const auto& [name, build] : scenes) {
        RefPtr<Node> root(Node::create());
        build(root.get());
        // Both renders visit the same tree, and render() leaves its picture in the fixture's
        // `pixels`, compared below.
        const std::vector<uint8_t> blended = renderBlended(root.get());
        render(root.get());
        int differing = 0;
        // Counts differing bytes, not pixels, and reports one total for a scene instead of a
        // failure for each byte.
        for (std::size_t i = 0; i < pixels.size(); ++i) differing += pixels[i] != blended[i];
        EXPECT_EQ(differing, 0) << name;
    }
}

TEST_F(OpaqueDrawTest, BatchesKeepOneBlendMode) {
    struct Case {
        const char* name;
        std::vector<Rect> frames;  // rectangles of one 8 x 8 texture, drawn in this order
        int drawCalls;
    };
    // The full 8 x 8 rectangle counts as translucent because it takes in columns 4 to 7. Opaque,
    // translucent, opaque makes two changes and so three calls: the outer two frames may not be
    // joined, since that would alter the drawing order.
    const Case cases[] = {
        {"opaque frames share a call", {Rect(0, 0, 4, 8), Rect(0, 0, 2, 2), Rect(2, 2, 2, 2)}, 1},
        {"translucent frames share a call", {Rect(4, 0, 4, 8), Rect(0, 0, 8, 8)}, 1},
        {"each change of mode starts a call", {Rect(0, 0, 4, 8), Rect(4, 0, 4, 8), Rect(0, 0, 4, 4)}, 3},
    };
    // All frames share this texture, so a change of texture cannot be what splits a batch.
    Texture2D* texture = halfOpaque(128);
    renderer->setPixelCopies(false);  // geometry batches are what is counted
    for (const Case& c : cases) {
        RefPtr<Node> root(Node::create());
        for (const Rect& r : c.frames)
            addSprite(root.get(), SpriteFrame::create(texture, r, false, Vec2(), r.size), Vec2(32, 32));
        render(root.get());
        EXPECT_EQ(renderer->getLastFrameDrawCalls(), c.drawCalls) << c.name;
    }
}

}  // namespace
}  // namespace engine::test
