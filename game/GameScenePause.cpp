// GameScene: the pause screen and the choices it reports back.
#include "bridge/NativeInterface.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "game/GameScene.h"
#include "screens/PauseLayer.h"
#include "screens/TitleLayer.h"
#include "sound/SoundManager.h"

namespace morvek {
namespace {

void playButtonSound() {
    SoundManager::getInstance()->playSound(GameScene::BUTTON_SOUND, false, 1.f, 0.f, 1.f);
}

}  // namespace

void GameScene::pauseGame(bool loading) {
    ::onSceneEnter(SCENE_CODE_PAUSE);
    // Looked up first, so calling this again while the pause screen is up does not stack a second
    // one.
    if (!getChildByTag(TAG_PAUSE_LAYER))
        if (auto* pause = PauseLayer::create(static_cast<PauseDelegate*>(this), loading))
            addChild(pause, TAG_PAUSE_LAYER, TAG_PAUSE_LAYER);
    enablePauseMenu(false);
    enableInputTouches(false);
    // This pauses the director that all scenes share, not just this scene, so a way out of the
    // pause has to resume it, as restartTouched and titleTouched do.
    engine::Director::getInstance()->pause();
    SoundManager::getInstance()->pauseBackgroundMusic();
}

void GameScene::pauseTouched(engine::Ref* sender) {
    pauseGame(false);
}

void GameScene::restartTouched() {
    playButtonSound();
    engine::Director::getInstance()->resume();
    SoundManager::getInstance()->resumeBackgroundMusic();
    enablePauseMenu(true);
    enableInputTouches(true);
}

void GameScene::titleTouched() {
    playButtonSound();
    stopAllActions();
    unscheduleUpdate();
    unschedule(STEP_TIMER_KEY);
    // A gameEnd that arrives while the title fades in now returns at once, so an abandoned run
    // stores no score and opens no result screen.
    isGameOver_ = true;
    auto* director = engine::Director::getInstance();
    // The director is still paused from pauseGame, so it is resumed before the title scene is
    // handed to it.
    director->resume();
    if (engine::Scene* title = TitleLayer::scene())
        director->replaceScene(engine::TransitionFade::create(TITLE_FADE, title));
}

void GameScene::moreAppsTouched() {
    playButtonSound();
    ::launchWebView(APP_INFO_PAGE);
    ::reportFlurryWithEvent(MORE_APPS_EVENT);
}

void GameScene::playTouched() {
    playButtonSound();
    ::onSceneEnter(SCENE_CODE_PLAYING);
}

}  // namespace morvek
