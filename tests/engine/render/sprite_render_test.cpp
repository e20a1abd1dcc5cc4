// Sprites, colour layers and the headless renderer, checked at known pixels of a 64 x 64 frame.
#include <functional>

#include "RenderFixture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"

namespace engine::test {
namespace {

// One expected colour. The points end in .5 to hit the middle of a pixel, so an edge on a whole
// number never runs through a probe.
struct Probe {
    float x, y;  // design point
    Color4B expected;
};

struct SceneCase {
    const char* name;
    // Gets an empty root and fills it; the scene is rendered once afterwards and its probes all
    // read that frame.
    std::function<void(Node* root)> build;
    std::vector<Probe> probes;
};

// An 8 x 8 quadrant sprite (see quadrantPixels) at `pos`.
Sprite* quadrantSprite(Node* root, Vec2 pos) {
    Sprite* s = Sprite::createWithTexture(quadrantTexture(8, 8));
    s->setPosition(pos);
    root->addChild(s);
    // Handed back after it has joined the root, so a case can still change its anchor, rotation or
    // flip before the render.
    return s;
}

// A picture 4 wide x 2 tall with RED, GREEN over BLUE, WHITE quadrants, stored turned 90 degrees
// clockwise in a 2 x 4 texture: a turn the wrong way or a mirror swaps colours.
Texture2D* turnedQuadrants() {
    std::vector<uint8_t> px;
    // Rows are listed from the top. Read downwards, the right column is the upright top row R R G
    // G and the left column is the bottom row B B W W.
    const Color4B rows[4][2] = {{BLUE, RED}, {BLUE, RED}, {WHITE, GREEN}, {WHITE, GREEN}};
    for (const auto& row : rows)
        for (Color4B c : row) px.insert(px.end(), {c.r, c.g, c.b, c.a});
    // The texture has the stored size, 2 x 4, while the frames cut from it name the upright size,
    // 4 x 2, and set the rotated flag.
    return Texture2D::createWithPixels(px, 2, 4);
}

class SpriteRenderTest : public RenderFixture {};

TEST_F(SpriteRenderTest, ScenesShowTheirSpritesAtKnownPixels) {
    // Probes sit close to the edges on both sides. In the first case the sprite at (20, 30) covers
    // x 16 to 24 and y 26 to 34, so 17.5 and 22.5 fall in different quadrants while 15.5, 24.5 and
    // y 34.5 are just outside. Moving the anchor to the corner shifts the cover to x 20 to 28 and
    // y 30 to 38.
    const std::vector<SceneCase> cases = {
        {"centre anchor by default",
         [](Node* root) { quadrantSprite(root, Vec2(20, 30)); },
         {{17.5f, 32.5f, RED},
          {22.5f, 32.5f, GREEN},
          {17.5f, 27.5f, BLUE},
          {22.5f, 27.5f, WHITE},
          {15.5f, 30.5f, BLACK},
          {24.5f, 30.5f, BLACK},
          {20.5f, 34.5f, BLACK}}},
        {"bottom-left anchor",
         [](Node* root) { quadrantSprite(root, Vec2(20, 30))->setAnchorPoint(Vec2(0, 0)); },
         {{20.5f, 30.5f, BLUE},
          {27.5f, 37.5f, GREEN},
          {19.5f, 30.5f, BLACK},
          {20.5f, 29.5f, BLACK},
          {28.5f, 37.5f, BLACK}}},
        {"tint multiplies the texels",
         [](Node* root) {
             // White texels make the result equal to the tint: 255 * 200 / 255 is 200.
             Sprite* s = Sprite::createWithTexture(solidTexture(8, 8, WHITE));
             s->setPosition(32, 32);
             s->setColor(Color3B(200, 100, 50));
             root->addChild(s);
         },
         {{32.5f, 32.5f, Color4B(200, 100, 50, 255)}}},
        {"opacity cascades from the parent",
         [](Node* root) {
             Node* parent = Node::create();
             // Set on the parent alone; the sprite keeps its own full opacity. White at 128 / 255
             // over the black frame gives 128 in each colour, while the frame itself stays opaque.
             parent->setOpacity(128);
             root->addChild(parent);
             Sprite* s = Sprite::createWithTexture(solidTexture(8, 8, WHITE));
             s->setPosition(32, 32);
             parent->addChild(s);
         },
         {{32.5f, 32.5f, Color4B(128, 128, 128, 255)}}},
        {"a half-transparent texel blends over what is below",
         [](Node* root) {
             Sprite* below = Sprite::createWithTexture(solidTexture(8, 8, RED));
             below->setPosition(32, 32);
             root->addChild(below);
             // At alpha 128 the blue adds 255 * 128 / 255 = 128 and the red below keeps 255 * 127
             // / 255 = 127.
             Sprite* above = Sprite::createWithTexture(solidTexture(8, 8, Color4B(0, 0, 255, 128)));
             above->setPosition(32, 32);
             root->addChild(above);
         },
         {{32.5f, 32.5f, Color4B(127, 0, 128, 255)}}},
        {"rotation 90 degrees turns clockwise",
         [](Node* root) { quadrantSprite(root, Vec2(32, 32))->setRotation(90); },
         {{34.5f, 34.5f, RED}, {29.5f, 34.5f, BLUE}, {34.5f, 29.5f, GREEN}, {29.5f, 29.5f, WHITE}}},
        {"higher z draws on top whatever the order of adding",
         [](Node* root) {
             Sprite* red = Sprite::createWithTexture(solidTexture(8, 8, RED));
             red->setPosition(32, 32);
             // Added first but with the higher z. Red covers x 28 to 36 and green x 32 to 40, so
             // the probe at 34.5 lies in the overlap and the one at 39.5 on green alone.
             root->addChild(red, 1);
             Sprite* green = Sprite::createWithTexture(solidTexture(8, 8, GREEN));
             green->setPosition(36, 32);
             root->addChild(green, 0);
         },
         {{34.5f, 32.5f, RED}, {39.5f, 32.5f, GREEN}}},
        {"equal z: the later child draws on top",
         [](Node* root) {
             Sprite* red = Sprite::createWithTexture(solidTexture(8, 8, RED));
             red->setPosition(32, 32);
             root->addChild(red);
             Sprite* green = Sprite::createWithTexture(solidTexture(8, 8, GREEN));
             green->setPosition(36, 32);
             // Same overlap as in the case before, but with no z given the order of adding
             // decides, so 34.5 now shows green and 29.5 is red alone.
             root->addChild(green);
         },
         {{34.5f, 32.5f, GREEN}, {29.5f, 32.5f, RED}}},
        {"flip x mirrors left and right",
         [](Node* root) { quadrantSprite(root, Vec2(32, 32))->setFlippedX(true); },
         {{29.5f, 34.5f, GREEN}, {34.5f, 34.5f, RED}, {29.5f, 29.5f, WHITE}, {34.5f, 29.5f, BLUE}}},
        {"flip y mirrors top and bottom",
         [](Node* root) { quadrantSprite(root, Vec2(32, 32))->setFlippedY(true); },
         {{29.5f, 34.5f, BLUE}, {34.5f, 34.5f, WHITE}, {29.5f, 29.5f, RED}, {34.5f, 29.5f, GREEN}}},
        {"a frame stored rotated shows upright",
         [](Node* root) {
             SpriteFrame* f =
                 SpriteFrame::create(turnedQuadrants(), Rect(0, 0, 4, 2), true, Vec2(), Size(4, 2));
             Sprite* s = Sprite::createWithSpriteFrame(f);
             s->setPosition(32, 32);
             // Enlarged to 16 x 8, the picture covers x 24 to 40 and y 28 to 36, which makes each
             // quadrant 8 x 4 pixels and keeps the probes off the seams.
             s->setScale(4);
             root->addChild(s);
         },
         {{27.5f, 33.5f, RED}, {36.5f, 33.5f, GREEN}, {27.5f, 29.5f, BLUE}, {36.5f, 29.5f, WHITE}}},
        {"a frame stored rotated, on a node turned 90 degrees",
         [](Node* root) {
             SpriteFrame* f =
                 SpriteFrame::create(turnedQuadrants(), Rect(0, 0, 4, 2), true, Vec2(), Size(4, 2));
             Sprite* s = Sprite::createWithSpriteFrame(f);
             s->setPosition(32, 32);
             s->setScale(4);
             // The node's turn comes on top of undoing the stored one. The 16 x 8 picture becomes
             // 8 wide and 16 tall, x 28 to 36 and y 24 to 40, and its top-left RED moves to the
             // top right.
             s->setRotation(90);
             root->addChild(s);
         },
         {{34.5f, 37.5f, RED}, {34.5f, 26.5f, GREEN}, {29.5f, 37.5f, BLUE}, {29.5f, 26.5f, WHITE}}},
        {"a trimmed frame sits at its offset inside the original size",
         [](Node* root) {
             // 4 x 4 of picture in a 16 x 16 original, centred 4 right and 2 up of the middle.
             SpriteFrame* f = SpriteFrame::create(solidTexture(4, 4, GREEN), Rect(0, 0, 4, 4), false,
                                                  Vec2(4, 2), Size(16, 16));
             Sprite* s = Sprite::createWithSpriteFrame(f);
             // The 16 x 16 original is centred here, so the picture's centre is (36, 34) and it
             // covers x 34 to 38 and y 32 to 36. The sprite's own centre is therefore left black.
             s->setPosition(32, 32);
             root->addChild(s);
         },
         {{36.5f, 34.5f, GREEN},
          {34.5f, 32.5f, GREEN},
          {33.5f, 34.5f, BLACK},
          {36.5f, 31.5f, BLACK},
          {32.5f, 32.5f, BLACK}}},
        {"a colour layer fills its content size with its colour and alpha",
         [](Node* root) { root->addChild(LayerColor::create(Color4B(0, 0, 255, 128), 32, 16)); },
         {{10.5f, 10.5f, Color4B(0, 0, 128, 255)},
          {31.5f, 15.5f, Color4B(0, 0, 128, 255)},
          {32.5f, 10.5f, BLACK},
          {10.5f, 16.5f, BLACK}}},
    };
    for (const SceneCase& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        c.build(root);
        render(root);
        // A wrong probe does not stop the loop, so one run shows every colour that is off, which
        // helps to tell a mirror from a turn.
        for (const Probe& p : c.probes)
            EXPECT_TRUE(near(at(p.x, p.y), p.expected)) << "at " << p.x << "," << p.y;
        // Emptied after the probes, so that what only the pool holds from this scene goes before
        // the next one is built. root must not be used past this point.
        AutoreleasePool::instance().clear();
    }
}

TEST_F(SpriteRenderTest, TrimmedFrameKeepsTheOriginalSizeAsContentSize) {
    SpriteFrame* f =
        SpriteFrame::create(solidTexture(4, 4, GREEN), Rect(0, 0, 4, 4), false, Vec2(4, 2), Size(16, 12));
    Sprite* s = Sprite::createWithSpriteFrame(f);
    // The size comes from the original 16 x 12 and not from the 4 x 4 rect, so layout does not
    // depend on trimming.
    EXPECT_EQ(s->getContentSize(), Size(16, 12));
    Director::getInstance()->setContentScaleFactor(2.f);
    // Setting the same frame again has to work out the size anew; skipping it as unchanged would
    // keep 16 x 12 after the scale became 2.
    s->setSpriteFrame(f);
    EXPECT_EQ(s->getContentSize(), Size(8, 6)) << "points = pixels / content scale";
}

TEST_F(SpriteRenderTest, TheViewScalesDesignPointsToPixels) {
    // 32 x 32 design points over the 64 x 64 frame: everything twice as large.
    view->setDesignResolutionSize(32, 32, ResolutionPolicy::ExactFit);
    Node* root = Node::create();
    Sprite* s = Sprite::createWithTexture(solidTexture(4, 4, RED));
    s->setAnchorPoint(Vec2(0, 0));
    // With its corner at point 8 and a size of 4, the sprite covers points 8 to 12, which are
    // pixels 16 to 24 on both axes.
    s->setPosition(8, 8);
    root->addChild(s);
    render(root);
    // Row 0 of the pixels is the top one, so height 16 is row 63 - 16 = 47. Pixels 16 and 23 are
    // the first and last inside, 15 and 24 the nearest outside.
    EXPECT_TRUE(near(pixelOf(pixels, FRAME, 16, 63 - 16), RED));
    EXPECT_TRUE(near(pixelOf(pixels, FRAME, 23, 63 - 23), RED));
    EXPECT_TRUE(near(pixelOf(pixels, FRAME, 24, 63 - 24), BLACK));
    EXPECT_TRUE(near(pixelOf(pixels, FRAME, 15, 63 - 15), BLACK));
}

// Three sprites on one texture object go out as one batch, and the fourth, with a texture of its
// own, starts the second.
TEST_F(SpriteRenderTest, ConsecutiveDrawsOfOneTextureShareOneCall) {
    Texture2D* shared = solidTexture(2, 2, RED);
    Node* root = Node::create();
    for (int i = 0; i < 3; ++i) {
        Sprite* s = Sprite::createWithTexture(shared);
        s->setPosition(10.f + 10.f * float(i), 10);
        root->addChild(s);
    }
    Sprite* other = Sprite::createWithTexture(solidTexture(2, 2, GREEN));
    other->setPosition(50, 10);
    root->addChild(other);
    renderer->setPixelCopies(false);  // geometry batches are what is counted
    render(root);
    EXPECT_EQ(renderer->getLastFrameDrawCalls(), 2);
    // The third sprite, centred at x 30. It shows that the shared call carries the later sprites
    // and not just the first.
    EXPECT_TRUE(near(at(30.5f, 10.5f), RED));
    EXPECT_TRUE(near(at(50.5f, 10.5f), GREEN));
}

TEST_F(SpriteRenderTest, ChangedPixelsAreUploadedAgain) {
    Texture2D* texture = solidTexture(8, 8, RED);
    Node* root = Node::create();
    Sprite* s = Sprite::createWithTexture(texture);
    s->setPosition(32, 32);
    root->addChild(s);
    render(root);
    // Proves that the red pixels were uploaded and drawn; without this the green below would not
    // show that an upload was renewed.
    ASSERT_TRUE(near(at(32.5f, 32.5f), RED));
    // The texture object stays the same and the sprite is not told, so the renderer has to notice
    // the change by itself.
    texture->replacePixels(solidPixels(8, 8, GREEN), 8, 8);
    render(root);
    EXPECT_TRUE(near(at(32.5f, 32.5f), GREEN));
    texture->replacePixels(solidPixels(16, 16, BLUE), 16, 16);  // a new size needs a new upload
    // Set again so that the sprite takes on the new 16 x 16 size. It then covers x 24 to 40, and
    // 39.5 lies beyond the old edge at 36.
    s->setTexture(texture);
    render(root);
    EXPECT_TRUE(near(at(39.5f, 32.5f), BLUE));
}

TEST_F(SpriteRenderTest, TexturesOutliveOrPredeceaseTheirRenderer) {
    // A texture drawn by a renderer that goes away keeps working with the next one, and a texture
    // released after drawing leaves the renderer usable.
    RefPtr<Texture2D> kept(solidTexture(8, 8, RED));
    // Held by a RefPtr because the pool is emptied below while the scene is still needed.
    RefPtr<Node> root(Node::create());
    Sprite* s = Sprite::createWithTexture(kept.get());
    s->setPosition(32, 32);
    root->addChild(s);
    render(root.get());
    // The texture was already drawn by the first renderer, so whatever it remembers of that upload
    // must not be used with this one.
    renderer = SdlRenderer::createHeadless(FRAME, FRAME, view);
    ASSERT_TRUE(renderer);
    render(root.get());
    EXPECT_TRUE(near(at(32.5f, 32.5f), RED));
    // The references to the red texture go one by one: the sprite's here, then kept, then the
    // pool's. The green one lives on through the sprite, so it has to be set before the pool is
    // emptied.
    s->setTexture(solidTexture(8, 8, GREEN));
    kept.reset();
    AutoreleasePool::instance().clear();
    render(root.get());
    EXPECT_TRUE(near(at(32.5f, 32.5f), GREEN));
}

TEST_F(SpriteRenderTest, HeadlessResizeTellsTheView) {
    // The renderer passes its new size on to the view it was created with, and the pixels read
    // back have that size as well: 32 * 48 * 4 = 6144 bytes.
    renderer->resize(32, 48);
    EXPECT_EQ(view->getFrameSize(), Size(32, 48));
    EXPECT_EQ(renderer->getPixelSize(), Size(32, 48));
    EXPECT_EQ(renderer->readPixels().size(), std::size_t(32 * 48 * 4));
}

}  // namespace
}  // namespace engine::test
