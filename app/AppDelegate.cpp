/*
 * Brings the engine up before the first scene and turns the host's background and foreground calls
 * into pausing and resuming. Configuration flows one way: the view's frame size picks the design
 * size and content scale, the resulting window size goes out to the host, and the preloads come
 * last. Both life-cycle handlers ask gameInProgress about the director's running scene, so they
 * share no flag that could go stale.
 */
#include "app/AppDelegate.h"

#include <string>
#include <vector>

#include "bridge/NativeInterface.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteFrame.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/View.h"
#include "engine/ui/ParticleSystem.h"
#include "game/GameScene.h"
#include "screens/TitleLayer.h"
#include "sound/SoundManager.h"

namespace morvek {

engine::Size AppDelegate::designSizeForFrame(const engine::Size& frame) {
    if (frame.width < frame.height) return {DESIGN_SHORT_SIDE, DESIGN_LONG_SIDE};
    return {DESIGN_LONG_SIDE, DESIGN_SHORT_SIDE};
}

// Uses the same strict width test as designSizeForFrame, and the two must agree. Upright gives 960
// / 480 and sideways 640 / 320; if a square frame took the portrait art height with the sideways
// design, the result would be 960 / 320 = 3.
float AppDelegate::contentScaleForFrame(const engine::Size& frame) {
    const float artHeight = frame.width < frame.height ? ART_HEIGHT_PORTRAIT : ART_HEIGHT_LANDSCAPE;
    return artHeight / designSizeForFrame(frame).height;
}

void AppDelegate::configureEngine() {
    auto* director = engine::Director::getInstance();
    engine::View* view = director->getView();
    // A view set beforehand is kept, and its frame size then decides the orientation.
    if (!view) {
        view = new engine::View(WINDOW_TITLE);
        director->setView(view);
    }
    director->setDisplayStats(false);
    director->setAnimationInterval(FRAME_INTERVAL);

    const engine::Size frame = view->getFrameSize();
    const engine::Size design = designSizeForFrame(frame);
    const std::vector<std::string> searchPaths(SEARCH_PATHS.begin(), SEARCH_PATHS.end());
    director->setContentScaleFactor(contentScaleForFrame(frame));
    view->setDesignResolutionSize(design.width, design.height, engine::ResolutionPolicy::FixedWidth);
    // Has to come before the preloads below, whose file names carry no directory.
    engine::FileUtils::instance().setSearchPaths(searchPaths);

    const engine::Size window = director->getWinSize();
    ENGINE_LOG("windowSize %f x %f", window.width, window.height);
    setWindowSize(window.width, window.height);

    auto& audio = engine::AudioEngine::instance();
    for (const char* music : MUSIC_FILES) audio.preloadBackgroundMusic(music);
    for (const char* effect : EFFECT_FILES) audio.preloadEffect(effect);
    for (const char* sheet : SPRITE_SHEETS)
        engine::SpriteFrameCache::instance().addSpriteFramesWithFile(sheet);
    for (const char* particles : PARTICLE_FILES) engine::ParticleSystem::preloadFile(particles);
}

bool AppDelegate::applicationDidFinishLaunching() {
    configureEngine();
    if (engine::Scene* title = TitleLayer::scene()) engine::Director::getInstance()->runWithScene(title);
    return true;
}

GameScene* AppDelegate::gameInProgress() {
    auto* scene = dynamic_cast<GameScene*>(engine::Director::getInstance()->getRunningScene());
    if (scene && scene->getIsGameStart() && !scene->getIsGameOver()) return scene;
    return nullptr;
}

void AppDelegate::applicationDidEnterBackground() {
    if (GameScene* game = gameInProgress()) game->pauseGame(false);
    auto* director = engine::Director::getInstance();
    director->pause();
    director->stopAnimation();
    SoundManager::getInstance()->pauseAll();
}

void AppDelegate::applicationWillEnterForeground() {
    auto* director = engine::Director::getInstance();
    if (!gameInProgress()) {
        director->resume();
        SoundManager::getInstance()->resumeAll();
    }
    // Stays outside the branch: the loop was stopped in both cases, and the pause screen needs
    // frames too.
    director->startAnimation();
}

}  // namespace morvek
