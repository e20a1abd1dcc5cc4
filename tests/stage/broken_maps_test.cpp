// Broken stage files: each fault gives a log line that names what is wrong, and the stage is
// either refused (no map 0) or built and runs on without the broken part. None may crash.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "StageFixture.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Renderer.h"
#include "storage/PrivateUserDefault.h"

namespace morvek::test {
namespace {

namespace fs = std::filesystem;

// Accepts whatever the scene draws: the map node loads its tileset pictures on its first draw.
class DiscardingRenderer : public engine::Renderer {
public:
    void drawTriangles(engine::Texture2D*, const engine::Vertex*, int) override {}
    void clear(const engine::Color4B&) override {}
    void present() override {}
    engine::AffineTransform getDesignToTarget() const override { return engine::AffineTransform::IDENTITY; }
};

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void writeText(const fs::path& p, const std::string& text) {
    std::ofstream(p, std::ios::binary | std::ios::trunc) << text;
}

// Replaces the first `from` in the text; the fixture must hold it.
std::function<std::string(std::string)> replace(std::string from, std::string to) {
    return [from, to](std::string text) {
        const auto at = text.find(from);
        EXPECT_NE(at, std::string::npos) << "the fixture no longer holds: " << from;
        if (at != std::string::npos) text.replace(at, from.size(), to);
        return text;
    };
}

struct BrokenMap {
    const char* name;
    const char* file;  // in the stage folder of a copy of the "full" fixture
    std::function<std::string(std::string)> edit;
    const char* logNeedle;  // a log line must hold this; null: the file is valid, nothing to say
    bool refused;           // no stage at all (only a broken map 0 does that)
};

const char* const MISSING_PICTURE_TILESET =
    "<tileset firstgid=\"1\" name=\"t\" tilewidth=\"32\" tileheight=\"32\" tilecount=\"4\" columns=\"2\">"
    "<image source=\"no_such_tiles.png\" width=\"64\" height=\"64\"/></tileset>"
    "<layer id=\"9\" name=\"ground\" width=\"10\" height=\"1\"><data "
    "encoding=\"csv\">1,2,3,4,1,2,3,4,1,2</data>"
    "</layer>";

const std::vector<BrokenMap>& brokenMaps() {
    static const std::vector<BrokenMap> cases = {
        {"not XML", "map1_3.tmx", [](std::string) { return std::string("this is not a map\n"); },
         "map1_3.tmx", false},
        {"truncated", "map1_2.tmx", [](std::string t) { return t.substr(0, t.size() / 2); }, "map1_2.tmx",
         false},
        {"group without objects", "map1_1.tmx",
         replace(
             "<objectgroup name=\"collision\">\n  <object id=\"1\" type=\"\" x=\"10\" y=\"448\" width=\"32\" "
             "height=\"32\"/>\n </objectgroup>",
             "<objectgroup name=\"collision\"/>"),
         nullptr, false},
        {"property not a number", "map1_2.tmx",
         replace("type=\"main_enemy_1\" x=\"50\" y=\"400\" width=\"16\" height=\"16\"/>",
                 "type=\"main_enemy_1\" x=\"50\" y=\"400\" width=\"16\" height=\"16\"><properties>"
                 "<property name=\"ActionDuration\" value=\"very slow\"/></properties></object>"),
         "very slow", false},
        {"huge size", "map1_4.tmx",
         replace("width=\"10\" height=\"15\"", "width=\"100000000\" height=\"15\""), "map1_4.tmx", false},
        {"missing tileset picture", "map1_1.tmx",
         replace(" <objectgroup name=\"collision\">",
                 std::string(MISSING_PICTURE_TILESET) + "<objectgroup name=\"collision\">"),
         "no_such_tiles.png", false},
        {"enemy of unknown type", "map1_2.tmx", replace("type=\"main_enemy_1\"", "type=\"main_enemy_42\""),
         "main_enemy_42", false},
        {"map 0 not XML", "map1_0.tmx", [](std::string) { return std::string("<map"); }, "map1_0.tmx", true},
    };
    return cases;
}

// Long enough for the hero to run past maps 1 to 4 (a map is 320 units; the hero runs at 100 a second).
constexpr int RUN_FRAMES = 20 * 60;
constexpr float HOLD_Y = 300.f;
constexpr float RUN_PAST_X = 383.f + 5.f * 319.f;  // the end of map 5

class BrokenMaps : public StageFixture {
protected:
    void SetUp() override {
        StageFixture::SetUp();
        std::string tmpl = (fs::temp_directory_path() / "morvek-broken-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        root_ = tmpl;
        engine::setLogSink([this](engine::LogLevel, const std::string&, const std::string& line) {
            lines_.push_back(line);
        });
    }
    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::Director::getInstance()->setRenderer(nullptr);
        StageFixture::TearDown();
        std::error_code ec;
        fs::remove_all(root_, ec);
    }

    // A copy of the "full" fixture with one file edited, as the only resource root.
    void useBrokenCopy(const BrokenMap& c) {
        const fs::path copy = root_ / c.name;
        fs::create_directories(copy);
        fs::copy(fixtureRoot("full"), copy, fs::copy_options::recursive);
        const fs::path file = copy / "stage" / c.file;
        writeText(file, c.edit(readText(file)));
        engine::FileUtils::instance().setResourceRoots({copy.string()});
        engine::FileUtils::instance().purgeCachedEntries();
    }

    bool logged(const char* needle) const {
        for (const std::string& line : lines_)
            if (line.find(needle) != std::string::npos) return true;
        return false;
    }

    fs::path root_;
    std::vector<std::string> lines_;
    DiscardingRenderer renderer_;
};

TEST_F(BrokenMaps, EachFaultIsLoggedAndTheStageIsRefusedOrRunsOn) {
    director->setRenderer(&renderer_);
    for (const BrokenMap& c : brokenMaps()) {
        SCOPED_TRACE(c.name);
        lines_.clear();
        useBrokenCopy(c);
        PrivateUserDefault::setOpeningFlg(false);  // a plain run: the opening scene holds the hero
        StageLayer* stage = addStage(1);
        if (c.refused) {
            EXPECT_EQ(stage, nullptr);
        } else {
            ASSERT_NE(stage, nullptr);
            stage->initStageLoad();  // maps 1 to 10 on the loading thread, as in the game
            director->getEventDispatcher()->dispatchCustomEvent("gameStart");
            // The fixture has no floor to speak of: the hero is held at a height and runs on,
            // so every map comes into view (and is drawn) and every object is built.
            for (int frame = 0; frame < RUN_FRAMES; ++frame) {
                if (GamePlayer* hero = stage->getPlayer()) hero->setPositionY(HOLD_Y);
                director->mainLoop(DT, true);
            }
            // Still running: the hero went on past the broken map.
            ASSERT_NE(stage->getPlayer(), nullptr);
            EXPECT_GT(stage->getPlayer()->getPositionX(), RUN_PAST_X);
            stage->removeFromParent();
            step();
        }
        if (c.logNeedle) {
            EXPECT_TRUE(logged(c.logNeedle)) << "no log line holds \"" << c.logNeedle << "\"";
        }
    }
}

}  // namespace
}  // namespace morvek::test
