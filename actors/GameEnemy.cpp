#include "actors/GameEnemy.h"

namespace morvek {

GameEnemy* GameEnemy::createWithEnemyTypeName(float scale, const engine::Size& size, const engine::Vec2& anchor,
                                              const std::string& typeName) {
    return engine::makeRef<GameEnemy>(
        [&](GameEnemy* e) { return e->initWithEnemyTypeName(scale, size, anchor, typeName); });
}

bool GameEnemy::initWithEnemyTypeName(float scale, const engine::Size&, const engine::Vec2& anchor,
                                      const std::string& typeName) {
    enemyType_ = enemyTypeForName(typeName, &fileFormat_);
    if (enemyType_ == Unknown) return false;
    if (!GameObject::initWithSpriteFrameName(scale, "main_enemy_1_1.png")) return false;
    setScale(scale);
    setAnchorPoint(anchor);
    return true;
}

void GameEnemy::initShape(float, int) {}
void GameEnemy::doAction() { GameObject::doAction(); }
void GameEnemy::setFlippedX(bool f) { GameObject::setFlippedX(f); }
void GameEnemy::setFlippedY(bool f) { GameObject::setFlippedY(f); }
int GameEnemy::enemyTypeForName(const std::string&, std::string* fileFormat) {
    if (fileFormat) fileFormat->clear();
    return Unknown;
}

}  // namespace morvek
