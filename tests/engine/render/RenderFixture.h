// A 64 x 64 headless frame showing 64 x 64 design points (one point = one pixel), with helpers
// to make tiny textures and read pixels by design point. Also a scratch folder set as the only
// resource root and a log capture, both undone afterwards.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/ImageIO.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Node.h"
#include "engine/scene/View.h"

namespace engine::test {

// Each test here follows one path: SetUp builds a new director, view and renderer, the test makes
// a node tree, render() draws it and keeps the pixels, at() picks one of them, and near() compares
// it with the expected colour. The director, caches, file lookup and log sink are shared by the
// whole process, so SetUp saves or replaces them and TearDown puts them back in a set order. at()
// reads the picture of the last render(), so it means nothing before the first.
constexpr int FRAME = 64;

constexpr Color4B BLACK{0, 0, 0, 255};
constexpr Color4B RED{255, 0, 0, 255};
constexpr Color4B GREEN{0, 255, 0, 255};
constexpr Color4B BLUE{0, 0, 255, 255};
constexpr Color4B WHITE{255, 255, 255, 255};

// `index` counts texels, not bytes: index 3 writes bytes 12 to 15. The buffer must already have
// its full size.
inline void setPixel(std::vector<uint8_t>& px, std::size_t index, Color4B c) {
    px[index * 4] = c.r;
    px[index * 4 + 1] = c.g;
    px[index * 4 + 2] = c.b;
    px[index * 4 + 3] = c.a;
}

// Sized once and written in place (GCC 12 at -O3 misreads growing inserts as overflows).
inline std::vector<uint8_t> solidPixels(int w, int h, Color4B c) {
    std::vector<uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    for (std::size_t i = 0; i < std::size_t(w) * std::size_t(h); ++i) setPixel(px, i, c);
    return px;
}

inline Texture2D* solidTexture(int w, int h, Color4B c) {
    return Texture2D::createWithPixels(solidPixels(w, h, c), w, h);
}

// w x h texels: top-left RED, top-right GREEN, bottom-left BLUE, bottom-right WHITE (as stored,
// rows top to bottom), so any mirror or turn of the picture shows.
inline std::vector<uint8_t> quadrantPixels(int w, int h) {
    std::vector<uint8_t> px(std::size_t(w) * std::size_t(h) * 4);
    // Halves are integer divisions, so an odd size gives the extra column or row to the right or
    // bottom: with w = 5, columns 0 and 1 are left, 2 to 4 right.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            setPixel(px, std::size_t(y) * std::size_t(w) + std::size_t(x),
                     y < h / 2 ? (x < w / 2 ? RED : GREEN) : (x < w / 2 ? BLUE : WHITE));
    return px;
}

inline Texture2D* quadrantTexture(int w, int h) {
    return Texture2D::createWithPixels(quadrantPixels(w, h), w, h);
}

// Channels are subtracted as ints, so a darker actual value gives a negative number instead of
// wrapping. The tolerance is inclusive: with 2, 126 passes for 128 and 125 fails.
inline ::testing::AssertionResult near(Color4B actual, Color4B expected, int tolerance = 2) {
    const int d[4] = {actual.r - expected.r, actual.g - expected.g, actual.b - expected.b,
                      actual.a - expected.a};
    for (int v : d)
        if (v > tolerance || v < -tolerance)
            return ::testing::AssertionFailure()
                   << "got (" << int(actual.r) << "," << int(actual.g) << "," << int(actual.b) << ","
                   << int(actual.a) << ") expected (" << int(expected.r) << "," << int(expected.g) << ","
                   << int(expected.b) << "," << int(expected.a) << ")";
    return ::testing::AssertionSuccess();
}

// Here y counts stored rows from the top, unlike at(). For width 32, texel (5, 10) starts at byte
// (10 * 32 + 5) * 4 = 1300.
inline Color4B pixelOf(const std::vector<uint8_t>& px, int width, int x, int y) {
    const std::size_t i = (std::size_t(y) * std::size_t(width) + std::size_t(x)) * 4;
    return Color4B(px[i], px[i + 1], px[i + 2], px[i + 3]);
}

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Director::resetInstance();
        view = new View("render", Size(FRAME, FRAME));
        view->setDesignResolutionSize(FRAME, FRAME, ResolutionPolicy::ExactFit);
        Director::getInstance()->setView(view);
        renderer = SdlRenderer::createHeadless(FRAME, FRAME, view);
        ASSERT_TRUE(renderer) << "headless renderer";

        // mkdtemp overwrites the X's in place with a unique ending, so it needs a writable string,
        // and `tmpl` holds the real name afterwards.
        std::string tmpl = (std::filesystem::temp_directory_path() / "morvek-render-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir = tmpl;
        // Must be read before the setters below, as TearDown restores from these copies.
        savedRoots_ = FileUtils::instance().getResourceRoots();
        savedPaths_ = FileUtils::instance().getSearchPaths();
        FileUtils::instance().setResourceRoots({dir.string()});
        FileUtils::instance().setSearchPaths({});
        // The sink captures `this`, so it has to be removed before the fixture dies. Lines below
        // Warn are dropped.
        setLogSink([this](LogLevel level, const std::string&, const std::string& line) {
            std::lock_guard lock(logMutex_);
            if (level >= LogLevel::Warn) logLines_.push_back(line);
        });
    }

    // The sink goes first because it points into this object. Caches and the autorelease pool are
    // emptied while the renderer still exists, and the renderer goes before the director that was
    // given its view.
    void TearDown() override {
        setLogSink({});
        SpriteFrameCache::instance().removeAll();
        TextureCache::instance().removeAllTextures();
        AutoreleasePool::instance().clear();
        renderer.reset();
        Director::resetInstance();
        FileUtils::instance().setResourceRoots(savedRoots_);
        FileUtils::instance().setSearchPaths(savedPaths_);
        std::error_code ec;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::filesystem::remove_all(dir, ec);
    }

    // One frame of `root` on black, read back.
    void render(Node* root) {
        renderer->clear(BLACK);
        root->visit(*renderer, AffineTransform::IDENTITY, 255);
        renderer->present();
        pixels = renderer->readPixels();
    }

    // The pixel under a design point (y up).
    Color4B at(float x, float y) const {
        // The cast drops the fraction, so tests aim at pixel centres: (28.5, 36.5) becomes column
        // 28, row 27 from the top.
        const Vec2 p = view->designToFrame(Vec2(x, y));
        return pixelOf(pixels, FRAME, int(p.x), int(p.y));
    }

    std::vector<std::string> logLines() {
        // Returns a copy made under the lock, so a caller can walk it while more lines arrive.
        std::lock_guard lock(logMutex_);
        return logLines_;
    }

    std::string writePng(const std::string& rel, const std::vector<uint8_t>& rgba, int w, int h) const {
        const std::filesystem::path p = dir / rel;
        std::filesystem::create_directories(p.parent_path());
        std::string error;
        // The namespace is needed because this method hides the engine function of the same name.
        EXPECT_TRUE(engine::writePng(p.string(), rgba, w, h, error)) << error;
        return p.string();
    }

    View* view = nullptr;
    std::unique_ptr<SdlRenderer> renderer;
    std::vector<uint8_t> pixels;
    std::filesystem::path dir;

private:
    std::vector<std::string> savedRoots_;
    std::vector<std::string> savedPaths_;
    std::mutex logMutex_;
    std::vector<std::string> logLines_;
};

}  // namespace engine::test
