#include "actors/GameCollision.h"

namespace morvek {

namespace {
// The piece is drawn invisible; any small frame gives it a content size to stretch.
constexpr const char* FRAME_NAME = "main_frame_pause.png";
}  // namespace

GameCollision* GameCollision::create() {
    return engine::makeRef<GameCollision>([](GameCollision* c) { return c->init(); });
}

bool GameCollision::init() {
    // A missing frame still gives a usable (empty) sprite: the stage sizes it by scaling.
    if (!engine::Sprite::initWithSpriteFrameName(FRAME_NAME)) return engine::Sprite::init();
    return true;
}

}  // namespace morvek
