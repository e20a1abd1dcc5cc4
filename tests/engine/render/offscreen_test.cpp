// The progress bar, the shape node and the off-screen render texture.
#include "RenderFixture.h"
#include "engine/render/DrawNode.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"

namespace engine::test {
namespace {

// Draws progress bars, shapes and sprites, then probes single pixels just inside and just outside
// the edges where they should stop. The bar and shape tests go through the fixture's render() and
// at(), in design points with y up. The render texture tests draw between begin() and end() and
// only then read, save or copy the target, where rows count from the top. The last test joins both
// ways and expects the same picture from each.
class ProgressTimerTest : public RenderFixture {};

TEST_F(ProgressTimerTest, BarShowsThePartNearTheMidpoint) {
    struct Case {
        const char* name;
        Vec2 midpoint;
        Vec2 rate;
        float percentage;
        bool topLeft, topRight, bottomLeft, bottomRight;  // which quarters of the bar show
    };
    // The midpoint is the spot the bar grows from, and the rate says which axes the percentage
    // cuts. With rate (1, 1), 50% halves both width and height, so only one quarter remains.
    const Case cases[] = {
        {"50% from the left", Vec2(0, 0), Vec2(1, 0), 50, true, false, true, false},
        {"50% from the right", Vec2(1, 0), Vec2(1, 0), 50, false, true, false, true},
        {"50% from the bottom", Vec2(0, 0), Vec2(0, 1), 50, false, false, true, true},
        {"50% both ways from the top-right corner", Vec2(1, 1), Vec2(1, 1), 50, false, true, false, false},
        {"0% shows nothing", Vec2(0, 0), Vec2(1, 0), 0, false, false, false, false},
        {"100% shows everything", Vec2(0, 0), Vec2(1, 0), 100, true, true, true, true},
        {"above 100 is clamped", Vec2(0, 0), Vec2(1, 0), 250, true, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* root = Node::create();
        ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(solidTexture(16, 16, WHITE)));
        bar->setType(ProgressTimer::Type::Bar);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percentage);
        bar->setPosition(32, 32);  // covers 24..40 both ways
        root->addChild(bar);
        EXPECT_EQ(bar->getContentSize(), Size(16, 16));
        render(root);
        // The quarters meet at 32, so 28.5 and 36.5 lie near the middle of each, away from edges
        // where rounding could matter.
        EXPECT_TRUE(near(at(28.5f, 36.5f), c.topLeft ? WHITE : BLACK)) << "top left";
        EXPECT_TRUE(near(at(36.5f, 36.5f), c.topRight ? WHITE : BLACK)) << "top right";
        EXPECT_TRUE(near(at(28.5f, 28.5f), c.bottomLeft ? WHITE : BLACK)) << "bottom left";
        EXPECT_TRUE(near(at(36.5f, 28.5f), c.bottomRight ? WHITE : BLACK)) << "bottom right";
        EXPECT_TRUE(near(at(41.5f, 32.5f), BLACK)) << "outside";
        // Lets go of this case's autoreleased objects before the next one builds its own; nothing
        // made in this pass is used afterwards.
        AutoreleasePool::instance().clear();
    }
}

TEST_F(ProgressTimerTest, HalfBarCutsTheSpriteAtItsMiddle) {
    Node* root = Node::create();
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(quadrantTexture(16, 16)));
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setAnchorPoint(Vec2(0, 0));
    // Anchored at its corner, the bar covers 8 to 24, so the cut falls at x = 16: column 15 is the
    // last to show and 16 the first hidden.
    bar->setPosition(8, 8);
    root->addChild(bar);
    render(root);
    // The left half keeps its own texels (not the whole picture squeezed in).
    EXPECT_TRUE(near(at(15.5f, 23.5f), RED));
    // If the whole picture were squeezed into the half, its right side would end here and this
    // would be WHITE.
    EXPECT_TRUE(near(at(15.5f, 8.5f), BLUE));
    EXPECT_TRUE(near(at(16.5f, 23.5f), BLACK));
    EXPECT_FLOAT_EQ(bar->getPercentage(), 50.f);
}

using DrawNodeTest = RenderFixture;

TEST_F(DrawNodeTest, DotsAndRoundCappedSegments) {
    Node* root = Node::create();
    DrawNode* shapes = DrawNode::create();
    shapes->drawDot(Vec2(32, 48), 8, Color4F(1, 0, 0, 1));
    shapes->drawSegment(Vec2(10, 20), Vec2(50, 20), 3, Color4F(0, 1, 0, 1));
    root->addChild(shapes);
    render(root);
    EXPECT_TRUE(near(at(32.5f, 48.5f), RED));
    // 6 points from the centre with a radius of 8, so still inside.
    EXPECT_TRUE(near(at(38.f, 48.f), RED));
    EXPECT_TRUE(near(at(41.5f, 48.5f), BLACK));
    // 6.5 points off on both axes is about 9.2 from the centre: beyond the radius, though within
    // the 16-point square around the dot.
    EXPECT_TRUE(near(at(38.5f, 54.5f), BLACK)) << "a disc, not a square";
    EXPECT_TRUE(near(at(30.5f, 20.5f), GREEN));
    EXPECT_TRUE(near(at(30.5f, 24.5f), BLACK));
    // The segment ends at x = 50, and this probe is about 1.6 from that end, within the radius of
    // 3. The next one, 4.5 past the end, is not.
    EXPECT_TRUE(near(at(51.5f, 20.5f), GREEN)) << "round cap past the end";
    EXPECT_TRUE(near(at(54.5f, 20.5f), BLACK));
    EXPECT_TRUE(near(at(51.5f, 22.8f), BLACK)) << "the cap is round";
    // render() starts from a black frame, so a dot still seen after this would come from a shape
    // that was kept.
    shapes->clear();
    render(root);
    EXPECT_TRUE(near(at(32.5f, 48.5f), BLACK));
}

TEST_F(DrawNodeTest, TranslucentSegmentBlendsOnceEverywhere) {
    Node* root = Node::create();
    DrawNode* shapes = DrawNode::create();
    // White at half alpha over black gives 128. Where a cap and the body overlapped and both were
    // blended, the result would be about 191.
    shapes->drawSegment(Vec2(10, 20), Vec2(50, 20), 4, Color4F(1, 1, 1, 0.5f));
    shapes->setOpacity(255);
    root->addChild(shapes);
    render(root);
    const Color4B half(128, 128, 128, 255);
    // Samples the left cap, both joints and the middle, the places where separate pieces could
    // overlap.
    for (float x : {9.5f, 10.5f, 30.5f, 50.5f}) EXPECT_TRUE(near(at(x, 20.5f), half)) << "x " << x;
    // Node opacity multiplies the shape's own alpha: 128 / 255 * 0.5 is about a quarter, so white
    // comes out as 64.
    shapes->setOpacity(128);
    render(root);
    EXPECT_TRUE(near(at(30.5f, 20.5f), Color4B(64, 64, 64, 255)));
}

using RenderTextureTest = RenderFixture;

TEST_F(RenderTextureTest, SavedPictureKeepsAlphaWhenLoadedAgain) {
    RenderTexture* target = RenderTexture::create(32, 16, Size(32, 16));
    ASSERT_NE(target, nullptr);
    Sprite* s = Sprite::createWithTexture(solidTexture(8, 8, RED));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(4, 4);
    // Starts fully transparent, so texels the sprite does not cover must still have alpha 0 after
    // saving and loading.
    target->begin(Color4B(0, 0, 0, 0));
    target->visit(s);
    target->end();
    const std::string path = (dir / "picture.png").string();
    ASSERT_TRUE(target->saveToFile(path));

    Texture2D* loaded = Texture2D::createWithFile(path);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(loaded->getPixelsWide(), 32);
    ASSERT_EQ(loaded->getPixelsHigh(), 16);
    // Sprite at points (4..12, 4..12) with y up = rows 4..11 of 16 from the top.
    EXPECT_TRUE(near(pixelOf(loaded->getPixels(), 32, 5, 10), RED, 0));
    EXPECT_TRUE(near(pixelOf(loaded->getPixels(), 32, 20, 10), Color4B(0, 0, 0, 0), 0));
    EXPECT_TRUE(near(pixelOf(loaded->getPixels(), 32, 5, 2), Color4B(0, 0, 0, 0), 0));

    // Nothing is drawn, so the clear colour itself is saved. It must return exactly, with
    // tolerance 0: colours left multiplied by alpha would come back as about (5, 10, 15).
    target->begin(Color4B(10, 20, 30, 128));
    target->end();
    ASSERT_TRUE(target->saveToFile(path));
    Texture2D* again = Texture2D::createWithFile(path);
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(near(pixelOf(again->getPixels(), 32, 0, 0), Color4B(10, 20, 30, 128), 0));
}

TEST_F(RenderTextureTest, PointsScaleToTheTargetPixels) {
    // 64 x 64 pixels showing 32 x 32 points: a sprite drawn into it comes out twice as large,
    // independent of the screen renderer.
    RenderTexture* target = RenderTexture::create(64, 64, Size(32, 32));
    ASSERT_NE(target, nullptr);
    Sprite* s = Sprite::createWithTexture(solidTexture(4, 4, GREEN));
    s->setAnchorPoint(Vec2(0, 0));
    s->setPosition(8, 8);
    // No colour is passed, and the check beside the sprite expects the target to begin
    // transparent.
    target->begin();
    target->visit(s);
    target->end();
    const std::vector<uint8_t> px = target->getPixels();
    // At two pixels a point, the sprite's points 8 to 12 become columns 16 to 23 and, counted from
    // the top, rows 40 to 47. This is its bottom-left pixel, the next its top-right, and column 24
    // is the first one past it.
    EXPECT_TRUE(near(pixelOf(px, 64, 16, 47), GREEN));
    EXPECT_TRUE(near(pixelOf(px, 64, 23, 40), GREEN));
    EXPECT_TRUE(near(pixelOf(px, 64, 24, 40), Color4B(0, 0, 0, 0)));
    Texture2D* copy = target->newTexture();
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->getPixels(), px);
}

TEST_F(RenderTextureTest, DefaultSizeFollowsTheWindowSoAScenePictureMatchesTheScreen) {
    Node* root = Node::create();
    Sprite* s = Sprite::createWithTexture(quadrantTexture(8, 8));
    s->setPosition(20, 40);
    root->addChild(s);
    render(root);
    // No size in points is given, so the target has to take the window's. FRAME on both sides also
    // makes the two buffers equally long.
    RenderTexture* target = RenderTexture::create(FRAME, FRAME);
    ASSERT_NE(target, nullptr);
    target->begin(BLACK);
    target->visit(root);
    target->end();
    // Compares every byte without tolerance, so both targets must place and blend alike; clearing
    // to BLACK above matches what render() does.
    EXPECT_EQ(target->getPixels(), pixels);
}

}  // namespace
}  // namespace engine::test
