/*
 * Checks how the contact between a hero's box and one terrain piece is classed as bottom, top,
 * front or none from the two rectangles and the hero's vertical velocity. Velocity is positive
 * going up, and a rectangle is given by its lower-left corner and its size. One table covers the
 * side chosen, and a second test fixes the signs of the three gaps measured along with it.
 */
#include <gtest/gtest.h>

#include "actors/GameCollision.h"

namespace {

using engine::Rect;
using morvek::GameCollision;

// Hero 20 × 40; the piece is a 100 × 50 block whose top is at y = 100 and whose left is at x = 200.
constexpr Rect PIECE(200, 50, 100, 50);

TEST(TerrainSide, ClassifiesFromTheProbesAndTheVelocity) {
    struct Case {
        const char* what;
        Rect hero;
        float v;
        int side;
    };
    // The hero at (185, 70) has its right edge at 205, 5 past the piece's left, and its feet 30
    // below the top: front is nearest, yet 5 deep gives none, while 3 deep at x = 183 gives front.
    // At (190, 92) the feet gap of 8 beats the front gap of 10, and falling or standing then
    // decides between bottom and none.
    const Case cases[] = {
        {"feet in the top band while falling", Rect(240, 95, 20, 40), -50.f, GameCollision::CollisionBottom},
        {"feet in the top band, standing", Rect(240, 99, 20, 40), 0.f, GameCollision::CollisionBottom},
        {"feet in the top band while rising", Rect(240, 95, 20, 40), 50.f, GameCollision::CollisionNone},
        {"feet at the corner, standing", Rect(185, 98, 20, 40), 0.f, GameCollision::CollisionBottom},
        {"head under the piece while rising", Rect(240, 15, 20, 40), 100.f, GameCollision::CollisionTop},
        {"head under the piece while falling", Rect(240, 15, 20, 40), -100.f, GameCollision::CollisionNone},
        {"front against the left side", Rect(182, 60, 20, 40), 0.f, GameCollision::CollisionFront},
        {"front against the side while falling", Rect(182, 60, 20, 40), -100.f, GameCollision::CollisionFront},
        // Feet and front both in: the smallest gap decides.
        {"both, front nearest and shallow", Rect(183, 70, 20, 40), 0.f, GameCollision::CollisionFront},
        {"both, front nearest but 5 deep", Rect(185, 70, 20, 40), 0.f, GameCollision::CollisionNone},
        {"both, falling onto the corner", Rect(190, 92, 20, 40), -10.f, GameCollision::CollisionBottom},
        {"both, standing on the corner", Rect(190, 92, 20, 40), 0.f, GameCollision::CollisionNone},
        // Neither probe in: only the hero's left edge is over the piece's right end.
        {"neither, falling at the far end", Rect(298, 80, 20, 40), -10.f, GameCollision::CollisionBottom},
        {"neither, standing at the far end", Rect(298, 80, 20, 40), 0.f, GameCollision::CollisionNone},
        {"neither, rising at the far end", Rect(298, 20, 20, 40), 10.f, GameCollision::CollisionTop},
        {"far away", Rect(500, 500, 20, 40), 0.f, GameCollision::CollisionNone},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(GameCollision::classifyContact(c.hero, PIECE, c.v).side, c.side);
    }
}

TEST(TerrainSide, ReportsTheThreeGaps) {
    // The signs differ: dBottom is positive while the feet are below the piece's top, but dFront
    // turns negative once the hero's right edge passes the piece's left.
    const GameCollision::ContactSide s = GameCollision::classifyContact(Rect(185, 95, 20, 40), PIECE, -1.f);
    EXPECT_FLOAT_EQ(s.dTop, 50.f - 135.f);  // piece bottom − hero top
    EXPECT_FLOAT_EQ(s.dBottom, 100.f - 95.f);
    EXPECT_FLOAT_EQ(s.dFront, 200.f - 205.f);
}

}  // namespace
