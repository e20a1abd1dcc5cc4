// A queued enemy's placement is read once, when its map is queued: the enemy built from the
// entry stands, turns and mirrors as its map object says, and carries that object's properties
// as queued (building adds no keys to them).
#include <gtest/gtest.h>

#include <string>

#include "StageFixture.h"
#include "actors/GameEnemy.h"
#include "stage/StageLayer.h"

namespace morvek::test {

using StageQueuedObject = StageFixtureWithEnemies;

TEST_F(StageQueuedObject, EnemyIsPlacedTurnedAndMirroredAsItsMapObjectSays) {
    // Map 0 lies at the origin and the stage scale is 1; the enemy frame is 16 x 16 points, so
    // the position is the rectangle's (x, y + height) plus the anchor's share of 16 x 16. The
    // map is 480 high with y going up: the rectangle's y is 480 - 400 - 16 = 64, or for a tile
    // object (gid), whose y is its bottom edge, 480 - 400 = 80.
    struct Case {
        const char* name;
        const char* attributes;  // after type, x, y, width, height
        const char* properties;  // <property .../> lines
        engine::Vec2 position;
        float rotation;
        bool flippedX, flippedY;
    };
    const Case cases[] = {
        {"plain", "", "", {108.f, 88.f}, 0.f, false, false},
        {"tile mirrored across", " gid=\"2147483649\"", "", {108.f, 104.f}, 0.f, true, false},
        {"tile mirrored upside down", " gid=\"1073741825\"", "", {108.f, 104.f}, 0.f, false, true},
        {"tile not mirrored", " gid=\"1\"", "", {108.f, 104.f}, 0.f, false, false},
        {"anchored and turned",
         "",
         "<property name=\"anchor_x\" value=\"0\"/><property name=\"anchor_y\" value=\"1\"/>"
         "<property name=\"custom_rotation\" value=\"90\"/>",
         {100.f, 96.f},
         90.f,
         false,
         false},
        // A negative anchor reads as 0; an empty one as the default.
        {"anchor clamped and defaulted",
         "",
         "<property name=\"anchor_x\" value=\"-3\"/><property name=\"anchor_y\" value=\"\"/>",
         {100.f, 88.f},
         0.f,
         false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        useMapZeroEnemies(std::string("  <object id=\"40\" type=\"main_enemy_1\"") + c.attributes +
                          " x=\"100\" y=\"400\" width=\"16\" height=\"16\"><properties>" + c.properties +
                          "</properties></object>\n");
        StageLayer* stage = addStage(1);
        ASSERT_NE(stage, nullptr);
        // Map 0's objects in view are built with the stage.
        auto* enemy = static_cast<GameEnemy*>(stage->getChildByName("enemy"));
        ASSERT_NE(enemy, nullptr);
        EXPECT_FLOAT_EQ(enemy->getPositionX(), c.position.x);
        EXPECT_FLOAT_EQ(enemy->getPositionY(), c.position.y);
        EXPECT_FLOAT_EQ(enemy->getRotation(), c.rotation);
        EXPECT_EQ(enemy->isFlippedX(), c.flippedX);
        EXPECT_EQ(enemy->isFlippedY(), c.flippedY);
        EXPECT_EQ(enemy->getTag(), 0);  // map 0's place in the pending list
        auto* map = static_cast<TiledMap*>(stage->getChildByName("map1_0.tmx"));
        ASSERT_NE(map, nullptr);
        ASSERT_NE(map->getObjectGroup("enemy"), nullptr);
        engine::PropertyMap queued = map->getObjectGroup("enemy")->objects.at(0);
        queued["indexTiled"] = engine::Value(0);
        queued["tiledMapPositionX"] = engine::Value(0.f);
        queued["tiledMapPositionY"] = engine::Value(0.f);
        EXPECT_TRUE(enemy->getCustomProperty() == queued) << "the map object's properties as queued, nothing added";
        stage->removeFromParent();
    }
}

}  // namespace morvek::test
