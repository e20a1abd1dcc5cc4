// Helpers for the map tests: fixture paths, a log sink that keeps the warning lines, and the
// fixture of the map-node tests.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"

namespace engine::test {

inline std::string fixturePath(const std::string& name) { return std::string(MORVEK_TEST_DIR) + "/fixtures/" + name; }

inline std::string readText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Collects warning and error lines while alive.
class LogLines {
public:
    LogLines() {
        setLogSink([this](LogLevel level, const std::string&, const std::string& line) {
            if (level >= LogLevel::Warn) lines.push_back(line);
        });
    }
    ~LogLines() { setLogSink({}); }
    std::vector<std::string> lines;
};

// Map nodes opened from the fixtures folder through the file search, with a fresh director and
// no textures left behind.
class TmxNodeFixture : public ::testing::Test {
protected:
    void SetUp() override {
        Director::resetInstance();
        FileUtils::instance().setResourceRoots({std::string(MORVEK_TEST_DIR) + "/fixtures"});
        FileUtils::instance().setSearchPaths({});
    }
    void TearDown() override {
        TextureCache::instance().removeAllTextures();
        AutoreleasePool::instance().clear();
        Director::resetInstance();
    }
};

}  // namespace engine::test
