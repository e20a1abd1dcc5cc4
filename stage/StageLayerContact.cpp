// Contact rules of the stage (hero, enemies, terrain, goal).
#include "stage/StageLayer.h"

namespace morvek {

bool StageLayer::onContactBegin(engine::PhysicsContact&) { return true; }

bool StageLayer::onContactPreSolve(engine::PhysicsContact&, engine::PhysicsContactPreSolve&) { return true; }

void StageLayer::onContactPostSolve(engine::PhysicsContact&, const engine::PhysicsContactPostSolve&) {}

void StageLayer::onContactSeparate(engine::PhysicsContact&) {}

}  // namespace morvek
