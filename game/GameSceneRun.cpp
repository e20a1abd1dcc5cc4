// GameScene: the tap-to-start screen, the start and end of a run, the stored result, the screen
// capture and the goal banner.
#include <string>

#include "bridge/NativeInterface.h"
#include "common/GameViewHelper.h"
#include "common/VisibleRect.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Transition.h"
#include "game/GameLayer.h"
#include "game/GameScene.h"
#include "screens/ClearLayer.h"
#include "sound/SoundManager.h"
#include "stage/StageLayer.h"
#include "storage/PrivateUserDefault.h"

namespace morvek {

void GameScene::gameTapStart() {
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const engine::Vec2 centre(win.width * 0.5f, win.height * 0.5f);
    if (auto* dim = engine::LayerColor::create(engine::Color4B(0, 0, 0, DIM_ALPHA), win.width, win.height))
        addChild(dim, TAG_DIM, TAG_DIM);

    const float scale = GameViewHelper::isAspectRatioWidePortrait() ? WIDE_HELP_SCALE : 1.f;
    // Falls back to the middle of the window, so the tap picture still has a place if the help
    // picture cannot be made.
    float helpTop = centre.y;
    if (auto* help = engine::Sprite::createWithSpriteFrameName(HELP_FRAME)) {
        help->setPosition(centre);
        help->setScale(scale);
        addChild(help, TAG_HELP, TAG_HELP);
        // Read after the position and scale are set, because the box reflects both. A picture 200
        // high, scaled by 0.9 and centred at 240, has its top at 330.
        helpTop = help->getBoundingBox().getMaxY();
    }
    if (auto* tap = engine::Sprite::createWithSpriteFrameName(TAP_TO_START_FRAME)) {
        // Anchored at the middle of its bottom edge, so it stands on top of the help picture
        // whatever its own height.
        tap->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        tap->setPosition(centre.x, helpTop);
        tap->setScale(scale);
        addChild(tap, TAG_TAP_TO_START, TAG_TAP_TO_START);
        tap->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::FadeIn::create(BLINK_FADE), engine::DelayTime::create(BLINK_SHOWN),
            engine::FadeOut::create(BLINK_FADE), engine::DelayTime::create(BLINK_HIDDEN))));
    }
    // The stage is loaded from a delayed callback rather than during setup. The layer and the
    // stage are looked up when it fires, and if either is absent nothing is loaded.
    runAction(engine::Sequence::create(engine::DelayTime::create(STAGE_LOAD_DELAY),
                                       engine::CallFunc::create([this] {
                                           if (GameLayer* layer = getGameLayer())
                                               if (StageLayer* stage = layer->getStageLayer())
                                                   stage->initStageLoad();
                                       })));
}

// Has no guard against a second call; InputLayer's isTapStarted_ lets it through once.
void GameScene::gameStart() {
    removeChildByTag(TAG_TAP_TO_START);
    removeChildByTag(TAG_HELP);
    removeChildByTag(TAG_DIM);
    // The second caller of the step: the world advances twice per frame during a run.
    schedule([this](float dt) { update(dt); }, STEP_TIMER_INTERVAL, STEP_TIMER_KEY);
    // Opens two gates: update starts to pass time on to the world, and InputLayer::isInGame can
    // become true, so touches are relayed.
    isGameStart_ = true;
    runAction(engine::Sequence::create(
        engine::DelayTime::create(RUN_START_DELAY), engine::CallFunc::create([this] {
            if (GameLayer* layer = getGameLayer()) layer->gameStart();
            // A run can end within this short delay. gameEnd has then already turned the button
            // off, and turning it on again would let the player pause during the ending.
            if (!isGameOver_) enablePauseMenu(true);
            engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(EVENT_GAME_START);
        })));
}

void GameScene::gameEnd(bool cleared) {
    // The event reaches this method from two listeners, the scene's own and the game layer's. Only
    // the first call may go on, or the result would be scheduled twice.
    if (isGameOver_) return;
    // Set before the rest, so from here on the world stops stepping and touches are no longer
    // relayed.
    isGameOver_ = true;
    enablePauseMenu(false);
    SoundManager* sound = SoundManager::getInstance();
    sound->stopBackgroundMusic();
    // Taken before the delay, so the picture shows the run as it ended and not the result screen.
    takeScreenCapture();
    if (!cleared) sound->playSound(GAME_OVER_SOUND, false, 1.f, 0.f, 1.f);
    runAction(engine::Sequence::create(engine::DelayTime::create(RESULT_DELAY),
                                       engine::CallFunc::create([this, cleared] { gameClear(cleared); })));
}

void GameScene::gameClear(bool cleared) {
    SoundManager* sound = SoundManager::getInstance();
    sound->stopAllSound();
    sound->stopBackgroundMusic();
    unscheduleUpdate();
    // The step timer from gameStart is separate from the update just unscheduled. If it still
    // fires, this flag makes update return at once.
    isGameOver_ = true;
    enablePauseMenu(false);
    enableInputTouches(false);

    ::rankingReportScore(static_cast<long long>(score_ / SCORE_PER_PERCENT), stageNumber_);
    // Stored in hundredths of a percent, unlike the ranking report, which gets whole percents: a
    // score of 4299 is reported as 42 but kept as 4299.
    insertBestScore(gameMode_, stageNumber_, score_);

    if (engine::Scene* result = ClearLayer::sceneWithResult(stageNumber_, score_, cleared))
        engine::Director::getInstance()->replaceScene(engine::TransitionFade::create(RESULT_FADE, result));
}

// Ranks count from 1. A mode other than the two handled reads as 0 here and is ignored by
// setBestPoint.
int64_t GameScene::getBestPoint(GameMode mode, int stage, int rank) {
    switch (mode) {
        case Normal:
            return PrivateUserDefault::getNormalStageBestScore(stage, rank);
        case Premium:
            return PrivateUserDefault::getPremiumStageBestScore(stage, rank);
    }
    return 0;
}

void GameScene::setBestPoint(GameMode mode, int stage, int rank, int64_t value) {
    switch (mode) {
        case Normal:
            PrivateUserDefault::setNormalStageBestScore(stage, rank, value);
            break;
        case Premium:
            PrivateUserDefault::setPremiumStageBestScore(stage, rank, value);
            break;
    }
}

// Finds the first rank lower than the score, moves the ranks below it down by one and writes back
// only what changed. With 9000, 5000, 2000 stored, a score of 6000 stops at r = 1, leaves 9000,
// 6000, 5000, drops the 2000, writes ranks 2 and 3 and returns 2.
int GameScene::insertBestScore(GameMode mode, int stage, int64_t score) {
    int64_t ranks[BEST_RANKS];
    for (int r = 0; r < BEST_RANKS; ++r) ranks[r] = getBestPoint(mode, stage, r + 1);
    for (int r = 0; r < BEST_RANKS; ++r) {
        // Strictly lower: an equal score goes below the stored one.
        if (ranks[r] >= score) continue;
        // Runs from the last rank upwards, so a value is copied before it is overwritten. The
        // other direction would spread ranks[r] over all the ranks below it.
        for (int k = BEST_RANKS - 1; k > r; --k) ranks[k] = ranks[k - 1];
        ranks[r] = score;
        // Each setter writes through to disk.
        for (int k = r; k < BEST_RANKS; ++k) setBestPoint(mode, stage, k + 1, ranks[k]);
        return r + 1;
    }
    return 0;
}

void GameScene::takeScreenCapture() {
    auto* director = engine::Director::getInstance();
    const engine::Size pixels = director->getWinSizeInPixels();
    const int width = int(pixels.width);
    const int height = int(pixels.height);
    if (width <= 0 || height <= 0) return;
    // The running scene is drawn if there is one; otherwise this scene stands in, so there is
    // always something to visit.
    engine::Scene* scene = director->getRunningScene();
    if (!scene) scene = this;
    auto* target = engine::RenderTexture::create(width, height);
    if (!target) {
        ENGINE_WARN("takeScreenCapture: cannot make a %d x %d picture", width, height);
        return;
    }
    // Drawing between begin and end goes into the texture instead of the window, so the visit has
    // to stay inside the pair and the save has to follow it.
    target->begin();
    target->visit(scene);
    target->end();
    target->saveToFile(engine::FileUtils::instance().getWritablePath() + SCREENSHOT_FILE);
}

void GameScene::createGoalLogo() {
    auto* logo = engine::Sprite::createWithSpriteFrameName(GOAL_LOGO_FRAME);
    if (!logo) return;
    logo->setPosition(VisibleRect::center().x,
                      engine::Director::getInstance()->getVisibleSize().height * GOAL_LOGO_HEIGHT);
    // Starts fully transparent, so the banner does not flash at full strength before the fade-in
    // takes hold.
    logo->setOpacity(0);
    addChild(logo, TAG_GOAL_LOGO, TAG_GOAL_LOGO);
    // The banner lasts 0.25 + 0.75 + 0.25 = 1.25 s and then removes itself, so nothing else has to
    // clean it up.
    logo->runAction(engine::Sequence::create(
        engine::FadeIn::create(GOAL_LOGO_FADE), engine::DelayTime::create(GOAL_LOGO_SHOWN),
        engine::FadeOut::create(GOAL_LOGO_FADE), engine::RemoveSelf::create()));
}

}  // namespace morvek
