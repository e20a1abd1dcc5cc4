// The scene that hosts one run of one stage: the physics world, the HUD (distance gauge,
// percentage label, pause button), the game layer, the tap-to-start screen, the score, the pause
// hook and the end of the run with the three best scores stored.
//
// States: tap to start → running (gameStart) → paused ↔ running → ending (gameEnd) → 2 s later
// gameClear replaces the scene with the result screen; or the title from the pause screen.
#pragma once

#include <cstdint>

#include "engine/scene/Scene.h"
#include "game/PauseDelegate.h"

namespace engine {
class Ref;
class EventCustom;
class Label;
class Menu;
}  // namespace engine

namespace morvek {

class GameLayer;
class InputLayer;
class MeterSprite;

enum GameMode { Normal = 0, Premium = 1 };

class GameScene : public engine::Scene, public PauseDelegate {
public:
    // Tags (and z orders) of the children.
    static constexpr int TAG_GAME_LAYER = 1;
    static constexpr int TAG_GOAL_LOGO = 2;
    static constexpr int TAG_METER = 7;
    static constexpr int TAG_LABEL = 8;
    static constexpr int TAG_PAUSE_MENU = 9;
    static constexpr int TAG_DIM = 10;
    static constexpr int TAG_TAP_TO_START = 200;
    static constexpr int TAG_HELP = 302;
    static constexpr int TAG_PAUSE_LAYER = 303;
    static constexpr float RUN_START_DELAY = 0.1f;
    static constexpr float STAGE_LOAD_DELAY = 0.5f;
    static constexpr float RESULT_DELAY = 2.f;
    static constexpr float RESULT_FADE = 0.3f;
    static constexpr float TITLE_FADE = 0.8f;

    static GameScene* sceneWithGameMode(GameMode mode, int stageNumber);
    static GameScene* createWithGameMode(GameMode mode, int stageNumber) { return sceneWithGameMode(mode, stageNumber); }
    virtual bool initWithGameMode(GameMode mode, int stageNumber);

    virtual GameMode getGameMode() const { return gameMode_; }
    void restartTouched() override;
    void titleTouched() override;
    void moreAppsTouched() override;
    void playTouched() override;
    virtual int64_t getScore() const { return score_; }
    virtual void setScore(int64_t s) { score_ = s; }
    virtual bool getIsGameStart() const { return isGameStart_; }
    virtual void setIsGameStart(bool v) { isGameStart_ = v; }
    virtual bool getIsGameOver() const { return isGameOver_; }
    virtual void setIsGameOver(bool v) { isGameOver_ = v; }

    void gameTapStart();
    void gameStart();
    void gameEnd(bool cleared);
    void gameClear(bool cleared);
    void updateScore(int64_t value);
    void showScore();
    static int64_t getBestPoint(GameMode mode, int stage, int rank);
    static void setBestPoint(GameMode mode, int stage, int rank, int64_t value);
    // Inserts a score into the stage's top three (ranks 1..3); returns the rank taken, 0 if none.
    static int insertBestScore(GameMode mode, int stage, int64_t score);
    void pauseGame(bool loading);
    void pauseTouched(engine::Ref* sender);
    void setMenuVisible(bool visible);
    void createGoalLogo();
    void takeScreenCapture();

    GameLayer* getGameLayer() const;
    MeterSprite* getScoreMeter() const;
    engine::Label* getScoreLabel() const;
    engine::Menu* getPauseMenu() const;
    InputLayer* getInputLayer() const;
    int getStageNumber() const { return stageNumber_; }

    void update(float dt) override;
    void onEnter() override;
    void onExit() override;

    GameScene() = default;

private:
    void enablePauseMenu(bool enabled);

    GameMode gameMode_ = Normal;
    int stageNumber_ = 1;
    int64_t score_ = 0;
    bool isGameStart_ = false;
    bool isGameOver_ = false;
};

}  // namespace morvek
