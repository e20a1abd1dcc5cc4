// An enemy record that can never be built (unknown type) is skipped, not left to block the
// enemies queued behind it for the rest of the stage.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "StageFixture.h"
#include "engine/core/FileUtils.h"
#include "stage/StageLayer.h"

namespace morvek::test {
namespace fs = std::filesystem;

class StageEnemySkip : public StageFixture {
protected:
    void TearDown() override {
        StageFixture::TearDown();
        std::error_code ec;
        if (!copy_.empty()) fs::remove_all(copy_, ec);
    }
    fs::path copy_;
};

TEST_F(StageEnemySkip, UnknownEnemyTypeDoesNotBlockTheEnemiesBehindIt) {
    std::string tmpl = (fs::temp_directory_path() / "morvek-skip-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    copy_ = tmpl;
    fs::copy(fixtureRoot("full"), copy_, fs::copy_options::recursive);
    const fs::path map0 = copy_ / "stage" / "map1_0.tmx";
    std::ifstream in(map0);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    // Two enemies in view of map 0, the unknown one first (queues sort by x).
    const std::string enemies =
        " <objectgroup name=\"enemy\">\n"
        "  <object id=\"40\" type=\"main_enemy_42\" x=\"100\" y=\"400\" width=\"16\" height=\"16\"/>\n"
        "  <object id=\"41\" type=\"main_enemy_1\" x=\"140\" y=\"400\" width=\"16\" height=\"16\"/>\n"
        " </objectgroup>\n</map>";
    text.replace(text.rfind("</map>"), 6, enemies);
    std::ofstream(map0) << text;
    engine::FileUtils::instance().setResourceRoots({copy_.string()});
    engine::FileUtils::instance().purgeCachedEntries();

    StageLayer* stage = addStage(1);
    ASSERT_NE(stage, nullptr);
    step(2);
    EXPECT_EQ(countChildren(stage, "enemy"), 1);
    for (const engine::PropertyMap& queued : stage->enemyQueueSnapshot()) {
        const auto type = queued.find("type");
        ASSERT_NE(type, queued.end());
        EXPECT_NE(type->second.asString(), "main_enemy_42");
    }
}

}  // namespace morvek::test
