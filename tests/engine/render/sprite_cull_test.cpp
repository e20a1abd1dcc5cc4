// Sprites wholly outside what the target shows send nothing to the renderer; anything that
// reaches into it (after the parents' transforms) is drawn, on the screen and in a capture.
#include "RenderFixture.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"

namespace engine::test {
namespace {

class SpriteCullTest : public RenderFixture {};

TEST_F(SpriteCullTest, OnlySpritesThatReachTheFrameAreDrawn) {
    struct Case {
        const char* name;
        Vec2 parentPos;
        float parentRotation;
        float parentScale;
        Vec2 spritePos;  // an 8 x 8 sprite, centre anchor, in the parent
        int drawCalls;
    };
    const Case cases[] = {
        {"inside", Vec2(), 0.f, 1.f, Vec2(32, 32), 1},
        {"half over the left edge", Vec2(), 0.f, 1.f, Vec2(-2, 32), 1},
        {"touching the top edge", Vec2(), 0.f, 1.f, Vec2(32, 68), 1},
        {"just past the right edge", Vec2(), 0.f, 1.f, Vec2(68.5f, 32), 0},
        {"far below", Vec2(), 0.f, 1.f, Vec2(32, -500), 0},
        {"outside in the node, brought in by the parent's move", Vec2(-100, 0), 0.f, 1.f, Vec2(132, 32), 1},
        {"outside in the node, brought in by the parent's turn", Vec2(32, 32), 180.f, 1.f, Vec2(-20, 0), 1},
        {"inside in the node, scaled out by the parent", Vec2(), 0.f, 4.f, Vec2(40, 40), 0},
    };
    for (const Case& c : cases) {
        RefPtr<Node> root(Node::create());
        Node* parent = Node::create();
        parent->setPosition(c.parentPos);
        parent->setRotation(c.parentRotation);
        parent->setScale(c.parentScale);
        root->addChild(parent);
        Sprite* s = Sprite::createWithTexture(solidTexture(8, 8, RED));
        s->setPosition(c.spritePos);
        parent->addChild(s);
        render(root.get());
        EXPECT_EQ(renderer->getLastFrameDrawCalls(), c.drawCalls) << c.name;
    }
}

TEST_F(SpriteCullTest, ACaptureShowsSpritesOutsideTheScreen) {
    // 128 x 128 points into 32 x 32 pixels: the sprite lies beyond the 64-point screen.
    RefPtr<RenderTexture> capture(RenderTexture::create(32, 32, Size(128, 128)));
    ASSERT_TRUE(capture);
    RefPtr<Node> root(Node::create());
    Sprite* s = Sprite::createWithTexture(solidTexture(8, 8, GREEN));
    s->setPosition(100, 100);
    root->addChild(s);
    capture->begin(BLACK);
    capture->visit(root.get(), AffineTransform::IDENTITY);
    capture->end();
    const std::vector<uint8_t> px = capture->getPixels();
    // Point (100, 100) is pixel (25, 32 - 25) with y down.
    EXPECT_TRUE(near(pixelOf(px, 32, 25, 6), GREEN));
    EXPECT_TRUE(near(pixelOf(px, 32, 5, 26), BLACK));
}

}  // namespace
}  // namespace engine::test
