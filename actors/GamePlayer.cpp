#include "actors/GamePlayer.h"

namespace morvek {

GamePlayer* GamePlayer::create() {
    return engine::makeRef<GamePlayer>([](GamePlayer* p) { return p->init(); });
}

bool GamePlayer::init() {
    if (!engine::Sprite::initWithSpriteFrameName("main_player_stay.png")) return engine::Sprite::init();
    return true;
}

void GamePlayer::setStatus(Status status) { status_ = status == SpJump ? Jump : status; }
void GamePlayer::setRunSpeed(float speed) { runSpeed_ = speed <= 0.f ? 1.f : speed; }
void GamePlayer::setPlayerEventDipatcher() {}
engine::Action* GamePlayer::getPlayerAction(Status status) const { return getActionByTag(status); }
engine::Sprite* GamePlayer::getPlayerW() const { return nullptr; }
void GamePlayer::setStarAnimationVisible(bool) {}
void GamePlayer::doStay() {}
void GamePlayer::doRun() {}
void GamePlayer::doLand() {}
void GamePlayer::doJump(bool) {}
void GamePlayer::doKick() {}
void GamePlayer::doJet(bool) {}
void GamePlayer::doDie() {}
void GamePlayer::update(float) {}
void GamePlayer::onTouchBegan(engine::EventCustom*) {}
void GamePlayer::onTouchEnded(engine::EventCustom*) {}
void GamePlayer::stopAnimations() {}

}  // namespace morvek
