// Pictures drawn through the screen's renderer: a RenderTexture begun while the director draws
// through an SDL renderer draws from that renderer's uploads and kept pieces. It must show what a
// renderer of its own shows, decode nothing the screen already holds, and leave the screen's
// frame as it was. Each test runs with no screen renderer, a headless one and a window.
#include "RenderFixture.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"

namespace engine::test {
namespace {

enum class Screen { None, Headless, Window };

// 8 x 8: clear and opaque texels only (a picture kept as runs when scaled) with a clear notch.
std::vector<uint8_t> cutOutPixels() {
    std::vector<uint8_t> px = quadrantPixels(8, 8);
    for (int y = 0; y < 3; ++y) setPixel(px, std::size_t(y * 8 + 2), Color4B{0, 0, 0, 0});
    return px;
}

// 8 x 8: opaque RED left half, BLUE at alpha 128 right half.
std::vector<uint8_t> halfClearPixels() {
    std::vector<uint8_t> px(8 * 8 * 4);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) setPixel(px, std::size_t(y * 8 + x), x < 4 ? RED : Color4B{0, 0, 255, 128});
    return px;
}

class PictureTest : public RenderFixture, public ::testing::WithParamInterface<Screen> {
protected:
    void SetUp() override {
        RenderFixture::SetUp();
        if (GetParam() == Screen::Window) {
            window_ = SdlRenderer::createWindow("picture", FRAME, FRAME, view);
            if (!window_ || window_->getPixelWidth() != FRAME || window_->getPixelHeight() != FRAME)
                GTEST_SKIP() << "no 64 x 64 window on this video driver";
            window_->setKeepPresentedFrame(true);
        }
        if (GetParam() != Screen::None) Director::getInstance()->setRenderer(&screen());
        const std::string cut = writePng("cut.png", cutOutPixels(), 8, 8);
        const std::string half = writePng("half.png", halfClearPixels(), 8, 8);
        cut_ = TextureCache::instance().addImage(cut);
        half_ = TextureCache::instance().addImage(half);
        ASSERT_TRUE(cut_ && half_);
    }

    void TearDown() override {
        Director::getInstance()->setRenderer(nullptr);
        RenderFixture::TearDown();
        window_.reset();
    }

    SdlRenderer& screen() { return window_ ? *window_ : *renderer; }

    // Scaled (kept as pieces once seen twice), mirrored, 1:1 and turned pictures.
    RefPtr<Node> makeScene() {
        RefPtr<Node> root(Node::create());
        auto add = [&](Texture2D* t, Vec2 at, float scale, bool flipX, float rotation) {
            Sprite* s = Sprite::createWithTexture(t);
            s->setPosition(at);
            s->setScale(scale);
            s->setFlippedX(flipX);
            s->setRotation(rotation);
            root->addChild(s);
        };
        add(cut_, Vec2(16, 16), 2.f, false, 0.f);
        add(half_, Vec2(44, 40), 3.f, true, 0.f);
        add(half_, Vec2(52, 12), 1.f, false, 0.f);
        add(cut_, Vec2(16, 48), 1.f, false, 30.f);
        return root;
    }

    std::vector<uint8_t> drawFrame(Node* root) {
        screen().clear(BLACK);
        root->visit(screen(), AffineTransform::IDENTITY, 255);
        screen().present();
        return screen().readPixels();
    }

    // A picture of `root` from a renderer of its own (no screen renderer while it is drawn).
    std::vector<uint8_t> drawnApart(Node* root, int w, int h, Size points, Color4B clear = Color4B(0, 0, 0, 0)) {
        Director::getInstance()->setRenderer(nullptr);
        RefPtr<RenderTexture> apart(RenderTexture::create(w, h, points));
        apart->begin(clear);
        apart->visit(root);
        apart->end();
        if (GetParam() != Screen::None) Director::getInstance()->setRenderer(&screen());
        return apart->getPixels();
    }

    std::unique_ptr<SdlRenderer> window_;
    Texture2D* cut_ = nullptr;
    Texture2D* half_ = nullptr;
};

TEST_P(PictureTest, APictureAfterTheScreenDrewAndReleasedMatchesOneDrawnApart) {
    struct Case {
        const char* name;
        int w, h;
        Size points;
    };
    const Case cases[] = {
        {"the screen's size", FRAME, FRAME, Size(FRAME, FRAME)},
        {"smaller, showing more", 32, 32, Size(128, 128)},
        {"half the screen", FRAME, FRAME / 2, Size(FRAME, FRAME / 2)},
    };
    for (const Case& c : cases) {
        RefPtr<Node> root = makeScene();
        const std::vector<uint8_t> apart = drawnApart(root.get(), c.w, c.h, c.points);
        drawFrame(root.get());
        const std::vector<uint8_t> frame = drawFrame(root.get());  // the second ask keeps pieces
        const int frameCalls = screen().getLastFrameDrawCalls();
        ASSERT_FALSE(cut_->hasPixelsInMemory() || half_->hasPixelsInMemory()) << "released after the upload";

        // A window takes pictures of any size, a headless frame those of its own size.
        const bool shared = GetParam() == Screen::Window || (GetParam() == Screen::Headless && c.w == FRAME &&
                                                               c.h == FRAME);
        RefPtr<RenderTexture> picture(RenderTexture::create(c.w, c.h, c.points));
        picture->begin();
        EXPECT_EQ(screen().isDrawingPicture(), shared) << c.name;
        picture->visit(root.get());
        picture->end();
        EXPECT_EQ(picture->getPixels(), apart) << c.name;
        EXPECT_FALSE(screen().isDrawingPicture()) << c.name;
        EXPECT_EQ(screen().readPixels(), frame) << c.name << ": the screen's frame stays";
        EXPECT_EQ(screen().getLastFrameDrawCalls(), frameCalls) << c.name;
        EXPECT_EQ(drawFrame(root.get()), frame) << c.name << ": the next frame is drawn as before";
    }
}

TEST_P(PictureTest, APictureBegunInTheMiddleOfAFrameLeavesTheFrameAsItWas) {
    RefPtr<Node> left = makeScene();
    RefPtr<Node> right = makeScene();
    right->setPosition(8, -6);
    const std::vector<uint8_t> apart = drawnApart(right.get(), FRAME, FRAME, Size(FRAME, FRAME), GREEN);
    auto frameOf = [&](bool withPicture) {
        screen().clear(BLACK);
        left->visit(screen(), AffineTransform::IDENTITY, 255);
        if (withPicture) {
            RefPtr<RenderTexture> picture(RenderTexture::create(FRAME, FRAME));
            picture->begin(GREEN);
            picture->visit(right.get());
            picture->end();
            EXPECT_EQ(picture->getPixels(), apart);
        }
        right->visit(screen(), AffineTransform::IDENTITY, 255);
        screen().present();
        return screen().readPixels();
    };
    frameOf(false);
    const std::vector<uint8_t> plain = frameOf(false);
    const int plainCalls = screen().getLastFrameDrawCalls();
    EXPECT_EQ(frameOf(true), plain);
    EXPECT_EQ(screen().getLastFrameDrawCalls(), plainCalls) << "the picture's draws are not the frame's";

    // A picture dropped before its end lets the screen go back to its frames.
    {
        RefPtr<RenderTexture> dropped(RenderTexture::create(FRAME, FRAME));
        dropped->begin(GREEN);
        dropped->visit(right.get());
    }
    AutoreleasePool::instance().clear();
    EXPECT_FALSE(screen().isDrawingPicture());
    EXPECT_EQ(frameOf(false), plain);
}

INSTANTIATE_TEST_SUITE_P(Screens, PictureTest, ::testing::Values(Screen::None, Screen::Headless, Screen::Window),
                         [](const ::testing::TestParamInfo<Screen>& info) {
                             switch (info.param) {
                                 case Screen::None: return "NoScreenRenderer";
                                 case Screen::Headless: return "Headless";
                                 case Screen::Window: return "Window";
                             }
                             return "Unknown";
                         });

}  // namespace
}  // namespace engine::test
