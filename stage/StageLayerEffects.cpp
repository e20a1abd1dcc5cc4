// Run start, star and ending effects of the stage.
#include "stage/StageLayer.h"

namespace morvek {

void StageLayer::onGameStart(engine::EventCustom*) {}

void StageLayer::createStar(bool) {}

void StageLayer::createHeartParticle(const engine::Vec2&) {}

void StageLayer::createGoalStarAnimation(const engine::Vec2&) {}

void StageLayer::createGoalAnimation(const engine::Vec2&) {}

void StageLayer::createFireWorksParticle(int, const engine::Vec2&, float, bool) {}

void StageLayer::gameEnd(bool) {}

}  // namespace morvek
