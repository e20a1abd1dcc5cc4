// A fresh director with a 320×480 design view, FileUtils rooted at this folder's fixtures and a
// scratch folder, warnings and errors captured, and a renderer that only records what it is given.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"

namespace uitest {

constexpr float STEP = 1.f / 60.f;
constexpr float WIN_W = 320.f;
constexpr float WIN_H = 480.f;

// Keeps every triangle list handed to it.
class RecordingRenderer : public engine::Renderer {
public:
    // Holds the texture as a bare pointer, so compare it while the label or texture that was drawn
    // is still alive. The vertices are a copy of their own.
    struct Call {
        engine::Texture2D* texture;
        std::vector<engine::Vertex> vertices;
    };
    // Copies `count` vertices out of the caller's array, so a test can read them after draw()
    // returns even if that array was temporary.
    void drawTriangles(engine::Texture2D* texture, const engine::Vertex* v, int count) override {
        calls.push_back({texture, std::vector<engine::Vertex>(v, v + count)});
    }
    void clear(const engine::Color4B&) override {}
    void present() override {}
    engine::AffineTransform getDesignToTarget() const override { return engine::AffineTransform::IDENTITY; }
    std::vector<Call> calls;
};

// The director, FileUtils, the log sink and the texture cache are shared by the whole process, so
// whatever SetUp changes in them TearDown has to put back, or one test would leak into the next.
class UiTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Director::resetInstance();
        auto* view = new engine::View("ui", engine::Size(WIN_W, WIN_H));
        view->setDesignResolutionSize(WIN_W, WIN_H, engine::ResolutionPolicy::ExactFit);
        director()->setView(view);
        // mkdtemp overwrites the X's in place, which is why the template is a mutable string and
        // is copied to `scratch` only after the call.
        std::string tmpl = (std::filesystem::temp_directory_path() / "morvek-ui-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        scratch = tmpl;
        auto& files = engine::FileUtils::instance();
        // Saved before the setters below replace them; TearDown restores from these copies.
        savedRoots_ = files.getResourceRoots();
        savedPaths_ = files.getSearchPaths();
        files.setResourceRoots({std::string(MORVEK_TEST_DIR) + "/fixtures", scratch.string()});
        files.setSearchPaths({});
        // The sink captures `this`, so it must be removed before the fixture is destroyed. It
        // keeps Warn and above and drops lower levels.
        engine::setLogSink([this](engine::LogLevel level, const std::string&, const std::string& line) {
            std::lock_guard lock(logMutex_);
            if (level >= engine::LogLevel::Warn) logLines_.push_back(line);
        });
    }

    void TearDown() override {
        // Goes first, so nothing logged by the teardown below reaches this fixture.
        engine::setLogSink({});
        engine::AutoreleasePool::instance().clear();
        engine::Director::resetInstance();
        engine::TextureCache::instance().removeAllTextures();
        auto& files = engine::FileUtils::instance();
        files.setResourceRoots(savedRoots_);
        files.setSearchPaths(savedPaths_);
        // The error_code overload reports a failed removal in `ec` instead of throwing out of
        // TearDown.
        std::error_code ec;
        std::filesystem::remove_all(scratch, ec);
    }

    static engine::Director* director() { return engine::Director::getInstance(); }
    static void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) director()->mainLoop(STEP, false);
    }
    static engine::Scene* runEmptyScene() {
        engine::Scene* scene = engine::Scene::create();
        director()->runWithScene(scene);
        return scene;
    }

    std::string writeScratch(const std::string& name, const std::string& bytes) const {
        const std::filesystem::path p = scratch / name;
        // The temporary stream closes at the end of this statement, so the bytes are on file
        // before the path is returned. Binary mode keeps line ends as given.
        std::ofstream(p, std::ios::binary) << bytes;
        return p.string();
    }

    std::vector<std::string> logLines() {
        // Returns a copy made under the lock, so the caller can walk it while the sink goes on
        // appending.
        std::lock_guard lock(logMutex_);
        return logLines_;
    }
    void clearLog() {
        std::lock_guard lock(logMutex_);
        logLines_.clear();
    }

    std::filesystem::path scratch;

private:
    std::vector<std::string> savedRoots_;
    std::vector<std::string> savedPaths_;
    std::mutex logMutex_;
    std::vector<std::string> logLines_;
};

}  // namespace uitest
