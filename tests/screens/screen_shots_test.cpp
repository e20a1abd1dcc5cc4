// Draws the screens with the software renderer at a phone and a tablet frame and saves each
// picture under <build>/screen-shots/ for a look by eye; the checks here are only that every
// screen draws something other than its clear colour in the middle band of the window.
#include <gtest/gtest.h>

#include <memory>

#include "ScreensFixture.h"
#include "engine/render/SdlRenderer.h"
#include "screens/ClearLayer.h"
#include "screens/HelpLayer.h"
#include "screens/PauseLayer.h"
#include "screens/TitleLayer.h"
#include "storage/PrivateUserDefault.h"

namespace {

using screens_test::ScreensTest;
namespace fs = std::filesystem;

// A tall 9:16 frame and a squarer 3:4 one, so that both screen shapes get drawn.
const engine::Size SHOT_FRAMES[] = {{540, 960}, {768, 1024}};

// Owns the headless renderer that the director draws with. setUpShots() must run before shoot(),
// since it builds the view, the renderer and the output directory that shoot() uses.
class ScreenShotsTest : public ScreensTest {
protected:
    // Left empty because the frame differs from pass to pass, and setUpShots() calls setUpFrame()
    // itself.
    void SetUp() override {}
    void TearDown() override {
        // The director is given a plain pointer and does not own the renderer, so it must let go
        // before the renderer is destroyed, and both steps come before the base class tears down
        // the rest.
        director()->setRenderer(nullptr);
        renderer_.reset();
        ScreensTest::TearDown();
    }
    void setUpShots(const engine::Size& frame) {
        director()->setRenderer(nullptr);
        renderer_.reset();
        // The renderer is created from the director's view, so the new frame has to be in place
        // first.
        setUpFrame(frame);
        renderer_ = engine::SdlRenderer::createHeadless(int(frame.width), int(frame.height), director()->getView());
        ASSERT_TRUE(renderer_);
        director()->setRenderer(renderer_.get());
        fs::create_directories(outDir());
    }
    static fs::path outDir() { return fs::path(MORVEK_BUILD_DIR) / "screen-shots"; }
    // Draws one frame and saves it; returns the pixels.
    void shoot(const std::string& name) {
        director()->mainLoop(screens_test::FRAME_DT, true);
        const engine::Size frame = director()->getView()->getFrameSize();
        const std::string file =
            (outDir() / (name + "_" + std::to_string(int(frame.width)) + "x" + std::to_string(int(frame.height)) + ".png"))
                .string();
        ASSERT_TRUE(renderer_->saveFrameToPng(file));
        const std::vector<uint8_t> pixels = renderer_->readPixels();
        const int w = renderer_->getPixelWidth();
        const int h = renderer_->getPixelHeight();
        int coloured = 0;
        // Looks at the middle third of the rows, for example rows 320 to 639 of a 960-row picture.
        for (int y = h / 3; y < 2 * h / 3; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* p = &pixels[(std::size_t(y) * w + x) * 4];
                // A pixel counts as drawn when its red, green or blue is not zero. The fourth byte
                // is ignored, so black does not count whatever its alpha is.
                coloured += (p[0] | p[1] | p[2]) != 0;
            }
        // A twelfth of the window is a quarter of the band. At 540 x 960 the band holds 172800
        // pixels and more than 43200 of them must be coloured.
        EXPECT_GT(coloured, w * h / 12) << file;
    }
    std::unique_ptr<engine::SdlRenderer> renderer_;
};

TEST_F(ScreenShotsTest, TitleAndItsPanels) {
    for (const engine::Size& frame : SHOT_FRAMES) {
        setUpShots(frame);
        // Scores are in hundredths of a percent, so these stand for 100 % and 45 %. They are saved
        // before the stage select opens, because its buttons show them.
        morvek::PrivateUserDefault::setNormalStageBestScore(1, 1, 10000);
        morvek::PrivateUserDefault::setNormalStageBestScore(2, 1, 4567);
        morvek::TitleLayer* title = morvek::TitleLayer::scene();
        ASSERT_NE(title, nullptr);
        run(title);
        shoot("title");
        // The run's screenshot the result screen cuts its share picture from.
        ASSERT_TRUE(renderer_->saveFrameToPng(engine::FileUtils::instance().getWritablePath() + "screenshot.png"));
        title->helpTouched(nullptr);
        step();
        shoot("help");
        // Removing the panel by its tag takes it away at once, without the fade that closing it
        // would need.
        title->removeChildByTag(morvek::TitleLayer::TAG_HELP_LAYER);
        title->startTouched(nullptr);
        step();
        shoot("stage_select");
        title->selectStage(nullptr, 1);
        // Loading lasts at least four seconds, so after two the picture catches the gauge partly
        // filled.
        stepSeconds(2.f);
        shoot("loading");

        for (bool cleared : {false, true}) {
            engine::Scene* result = morvek::ClearLayer::sceneWithResult(2, cleared ? 10000 : 4567, cleared);
            ASSERT_NE(result, nullptr);
            director()->replaceScene(result);
            stepSeconds(1.f);
            shoot(cleared ? "result_cleared" : "result_failed");
        }
        engine::Scene* paused = morvek::ClearLayer::sceneWithResult(1, 100, false);
        director()->replaceScene(paused);
        step();
        // A result screen serves as the running scene here, to give the half-transparent pause
        // overlay something to lie on.
        paused->addChild(morvek::PauseLayer::create(static_cast<morvek::PauseDelegate*>(nullptr), false), 303, 303);
        step();
        shoot("pause");
    }
}

}  // namespace
