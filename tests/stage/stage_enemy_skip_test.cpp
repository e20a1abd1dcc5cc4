// An enemy record that can never be built (unknown type) is skipped, not left to block the
// enemies queued behind it for the rest of the stage.
#include <gtest/gtest.h>

#include <string>

#include "StageFixture.h"
#include "stage/StageLayer.h"

namespace morvek::test {

using StageEnemySkip = StageFixtureWithEnemies;

TEST_F(StageEnemySkip, UnknownEnemyTypeDoesNotBlockTheEnemiesBehindIt) {
    // Two enemies in view of map 0, the unknown one first (queues sort by x).
    useMapZeroEnemies(
        "  <object id=\"40\" type=\"main_enemy_42\" x=\"100\" y=\"400\" width=\"16\" height=\"16\"/>\n"
        "  <object id=\"41\" type=\"main_enemy_1\" x=\"140\" y=\"400\" width=\"16\" height=\"16\"/>\n");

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
