// Software targets draw upright one-colour quads as SDL rectangle copies: which quads qualify
// (and where their pixels land), and that a frame drawn that way shows what the triangle path
// shows — at fractional offsets, mirrored, tinted, scaled, half off the frame.
#include "RenderFixture.h"
#include "engine/render/SdlPixelCopy.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Layer.h"

namespace engine::test {
namespace {

// Corners of a quad in target pixels (y down) and their texture coordinates, in the order
// top-left, top-right, bottom-left, bottom-right.
struct Corners {
    Vec2 pos[4];
    Vec2 uv[4];
};

Corners upright(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1) {
    return Corners{{Vec2(x0, y0), Vec2(x1, y0), Vec2(x0, y1), Vec2(x1, y1)},
                   {Vec2(u0, v0), Vec2(u1, v0), Vec2(u0, v1), Vec2(u1, v1)}};
}

// Two triangles through the six corners named by `order` (indices into Corners).
std::vector<Vertex> triangles(const Corners& c, const int* order, Color4B color = WHITE) {
    std::vector<Vertex> v;
    for (int i = 0; i < 6; ++i) v.push_back(Vertex{c.pos[order[i]], color, c.uv[order[i]]});
    return v;
}

constexpr int TL_BR[6] = {2, 0, 3, 0, 3, 1};  // split along the top-left to bottom-right diagonal
constexpr int TR_BL[6] = {0, 1, 2, 1, 2, 3};
constexpr int OVERLAP[6] = {0, 1, 2, 1, 2, 0};  // both triangles hold the top edge: a corner twice
constexpr int TEX = 16;

TEST(PixelCopyTest, RecognisesUprightQuadsAndWhereTheyLand) {
    struct Case {
        const char* name;
        Corners corners;
        const int* order;
        bool textured;
        bool found;
        PixelRect src, dst;
        bool flipX, flipY;
    };
    const float h = 1.f / TEX;  // one texel
    // clang-format off: one case a line
    const Case cases[] = {
        {"whole pixels", upright(2, 3, 10, 7, 0, 0, 8 * h, 4 * h), TL_BR, true, true, {0, 0, 8, 4}, {2, 3, 8, 4}, false, false},
        {"other diagonal", upright(2, 3, 10, 7, 0, 0, 8 * h, 4 * h), TR_BL, true, true, {0, 0, 8, 4}, {2, 3, 8, 4}, false, false},
        // The pixel holding each corner, as the triangle path truncates them.
        {"fractional offset", upright(2.5f, 3.75f, 10.5f, 7.75f, 4 * h, 8 * h, 12 * h, 12 * h), TL_BR, true, true, {4, 8, 8, 4}, {2, 3, 8, 4}, false, false},
        {"partly left of the frame", upright(-3.5f, 0, 4.5f, 4, 0, 0, 8 * h, 4 * h), TL_BR, true, true, {0, 0, 8, 4}, {-4, 0, 8, 4}, false, false},
        {"mirrored across", upright(0, 0, 8, 4, 8 * h, 0, 0, 4 * h), TL_BR, true, true, {0, 0, 8, 4}, {0, 0, 8, 4}, true, false},
        {"upside down", upright(0, 0, 8, 4, 0, 4 * h, 8 * h, 0), TR_BL, true, true, {0, 0, 8, 4}, {0, 0, 8, 4}, false, true},
        {"scaled twice", upright(0, 0, 16, 8, 0, 0, 8 * h, 4 * h), TL_BR, true, true, {0, 0, 8, 4}, {0, 0, 16, 8}, false, false},
        {"solid colour", upright(1.5f, 1.5f, 5.5f, 3.5f, 0, 0, 0, 0), TL_BR, false, true, {0, 0, 0, 0}, {1, 1, 4, 2}, false, false},
        {"texels not whole", upright(0, 0, 8, 4, 0.5f * h, 0, 8.5f * h, 4 * h), TL_BR, true, false, {}, {}, false, false},
        {"texels outside the texture", upright(0, 0, 8, 4, 12 * h, 0, 20 * h, 4 * h), TL_BR, true, false, {}, {}, false, false},
        {"a corner drawn twice", upright(0, 0, 8, 4, 0, 0, 8 * h, 4 * h), OVERLAP, true, false, {}, {}, false, false},
        {"less than a pixel wide", upright(2.2f, 0, 2.8f, 4, 0, 0, h, 4 * h), TL_BR, true, false, {}, {}, false, false},
    };
    // clang-format on
    for (const Case& c : cases) {
        const std::vector<Vertex> v = triangles(c.corners, c.order);
        PixelCopy out;
        const int size = c.textured ? TEX : 0;
        ASSERT_EQ(findPixelCopy(v.data(), size, size, out), c.found) << c.name;
        if (!c.found) continue;
        const PixelRect& s = out.src;
        const PixelRect& d = out.dst;
        EXPECT_TRUE(s.x == c.src.x && s.y == c.src.y && s.w == c.src.w && s.h == c.src.h)
            << c.name << ": src " << s.x << "," << s.y << " " << s.w << "x" << s.h;
        EXPECT_TRUE(d.x == c.dst.x && d.y == c.dst.y && d.w == c.dst.w && d.h == c.dst.h)
            << c.name << ": dst " << d.x << "," << d.y << " " << d.w << "x" << d.h;
        EXPECT_EQ(out.flipX, c.flipX) << c.name;
        EXPECT_EQ(out.flipY, c.flipY) << c.name;
    }
}

TEST(PixelCopyTest, QuadsThatAreNotOneUprightRectangleOfOneColourGoAsTriangles) {
    const float h = 1.f / TEX;
    PixelCopy out;
    Corners c = upright(0, 0, 8, 4, 0, 0, 8 * h, 4 * h);
    std::vector<Vertex> v = triangles(c, TL_BR);
    v[4].color = RED;
    EXPECT_FALSE(findPixelCopy(v.data(), TEX, TEX, out)) << "two colours";

    c.pos[1].y += 0.01f;  // a hair off upright
    v = triangles(c, TL_BR);
    EXPECT_FALSE(findPixelCopy(v.data(), TEX, TEX, out)) << "tilted";

    c = upright(0, 0, 8, 4, 0, 0, 8 * h, 4 * h);
    c.uv[1] = Vec2(8 * h, 4 * h);  // texture axes turned against the screen's
    c.uv[2] = Vec2(0, 0);
    v = triangles(c, TL_BR);
    EXPECT_FALSE(findPixelCopy(v.data(), TEX, TEX, out)) << "texture coordinates not upright";
}

class PixelCopyRenderTest : public RenderFixture {
protected:
    // Two frames: a scaled or mirrored piece is made on its second use, the first goes as
    // triangles.
    std::vector<uint8_t> twoFrames(Node* root, bool copies) {
        renderer->setPixelCopies(copies);
        render(root);
        std::vector<uint8_t> both = pixels;
        render(root);
        both.insert(both.end(), pixels.begin(), pixels.end());
        return both;
    }
};

TEST_F(PixelCopyRenderTest, CopiesShowWhatTheTrianglesShow) {
    struct Case {
        const char* name;
        Vec2 position;
        float scale;
        bool flipX, flipY;
        Color3B tint;
        uint8_t opacity;
        int tolerance;  // per channel: the blitters' tint and blend rounding against the triangles'
    };
    const Case cases[] = {
        {"whole pixels", Vec2(20, 20), 1.f, false, false, Color3B(255, 255, 255), 255, 0},
        {"fractional offset", Vec2(20.5f, 19.25f), 1.f, false, false, Color3B(255, 255, 255), 255, 0},
        {"half off the frame", Vec2(-3.f, 58.5f), 1.f, false, false, Color3B(255, 255, 255), 255, 0},
        {"mirrored", Vec2(31.5f, 30), 1.f, true, false, Color3B(255, 255, 255), 255, 0},
        {"upside down and mirrored", Vec2(30, 30.5f), 1.f, true, true, Color3B(255, 255, 255), 255, 0},
        {"tinted and translucent", Vec2(20.5f, 20), 1.f, false, false, Color3B(200, 100, 50), 128, 2},
        {"scaled", Vec2(32, 32), 2.f, false, false, Color3B(255, 255, 255), 255, 0},
        {"scaled, mirrored, half off", Vec2(62.5f, 10), 2.f, true, false, Color3B(255, 255, 255), 255, 0},
        {"scaled, tinted and translucent", Vec2(30.5f, 33), 2.f, false, false, Color3B(200, 100, 50), 128, 2},
    };
    // A cut-out: the top-right quadrant clear, so the sprite blends (scaled and mirrored pieces
    // of it are drawn from their runs).
    std::vector<uint8_t> cutOut = quadrantPixels(8, 8);
    for (int y = 0; y < 4; ++y)
        for (int x = 4; x < 8; ++x) setPixel(cutOut, std::size_t(y * 8 + x), Color4B(0, 0, 0, 0));
    Texture2D* texture = Texture2D::createWithPixels(cutOut, 8, 8);
    for (const Case& c : cases) {
        RefPtr<Node> root(Node::create());
        root->addChild(LayerColor::create(Color4B(10, 20, 30, 255)));
        Sprite* s = Sprite::createWithTexture(texture);
        s->setPosition(c.position);
        s->setScale(c.scale);
        s->setFlippedX(c.flipX);
        s->setFlippedY(c.flipY);
        s->setColor(c.tint);
        s->setOpacity(c.opacity);
        root->addChild(s);
        const std::vector<uint8_t> triangles = twoFrames(root.get(), false);
        const std::vector<uint8_t> copies = twoFrames(root.get(), true);
        int mismatches = 0;
        for (int y = 0; y < 2 * FRAME; ++y)  // the two frames one above the other
            for (int x = 0; x < FRAME; ++x) {
                const auto r =
                    near(pixelOf(copies, FRAME, x, y), pixelOf(triangles, FRAME, x, y), c.tolerance);
                if (!r && ++mismatches <= 3)
                    ADD_FAILURE() << c.name << " at " << x << "," << y % FRAME << " in frame "
                                  << y / FRAME + 1 << ": " << r.message();
            }
        EXPECT_EQ(mismatches, 0) << c.name;
        EXPECT_GT(renderer->getLastFrameDrawCalls(), 0) << c.name;
    }
}

TEST_F(PixelCopyRenderTest, OnlyWhollyTransparentDrawsAreLeftOut) {
    struct Case {
        const char* name;
        uint8_t opacity;
        bool turned;  // drawn as triangles
        int drawCalls;
    };
    const Case cases[] = {
        {"hidden", 0, false, 0},
        {"hidden and turned", 0, true, 0},
        {"barely visible", 1, false, 1},
        {"barely visible and turned", 1, true, 1},
    };
    for (const Case& c : cases) {
        RefPtr<Node> root(Node::create());
        Sprite* s = Sprite::createWithTexture(solidTexture(8, 8, WHITE));
        s->setPosition(32, 32);
        s->setOpacity(c.opacity);
        s->setRotation(c.turned ? 30.f : 0.f);
        root->addChild(s);
        render(root.get());
        EXPECT_EQ(renderer->getLastFrameDrawCalls(), c.drawCalls) << c.name;
    }
}

}  // namespace
}  // namespace engine::test
