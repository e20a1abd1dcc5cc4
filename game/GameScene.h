// The scene that hosts one run of one stage: the physics world, the HUD (distance gauge,
// percentage label, pause button), the game layer, the tap-to-start screen, the score, the pause
// hook and the end of the run with the three best scores stored.
//
// States: tap to start → running (gameStart) → paused ↔ running → ending (gameEnd) → 2 s later
// gameClear replaces the scene with the result screen; or the title from the pause screen.
#pragma once

#include <cstdint>
#include <string>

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

    // Score: hundredths of a percent, 0..MAX_SCORE; shown as the whole percentage.
    static constexpr int64_t MAX_SCORE = 10000;
    static constexpr int64_t SCORE_PER_PERCENT = 100;
    static constexpr const char* SCORE_FORMAT = "%3d%s";
    static constexpr int BEST_RANKS = 3;

    // HUD: the gauge hangs from the top-right corner; the pause button sits left at its height.
    static constexpr const char* METER_EMPTY_FRAME = "main_frame_distance_1.png";
    static constexpr const char* METER_FULL_FRAME = "main_frame_distance_2.png";
    static constexpr float METER_MARGIN_RIGHT = 10.f;
    static constexpr float METER_MARGIN_TOP = 5.f;
    static constexpr const char* PAUSE_FRAME = "main_frame_pause.png";
    static constexpr float PAUSE_BUTTON_X = 30.f;

    // Tap-to-start screen.
    static constexpr uint8_t DIM_ALPHA = 128;
    static constexpr const char* HELP_FRAME = "help_help.png";
    static constexpr const char* TAP_TO_START_FRAME = "main_taptostart.png";
    static constexpr float WIDE_HELP_SCALE = 0.9f;
    static constexpr float BLINK_FADE = 0.5f;
    static constexpr float BLINK_SHOWN = 1.f;
    static constexpr float BLINK_HIDDEN = 1.f;

    // Goal banner: at this share of the visible height; fade in, stay, fade out (seconds).
    static constexpr const char* GOAL_LOGO_FRAME = "main_effect_goal.png";
    static constexpr float GOAL_LOGO_HEIGHT = 0.7f;
    static constexpr float GOAL_LOGO_FADE = 0.25f;
    static constexpr float GOAL_LOGO_SHOWN = 0.75f;

    // The second caller of the per-frame step during a run.
    static constexpr float STEP_TIMER_INTERVAL = 1.f / 60.f;
    static constexpr const char* STEP_TIMER_KEY = "GameScene.step";

    static constexpr const char* START_MUSIC = "BGM_Start.mp3";
    static constexpr const char* GAME_OVER_SOUND = "SE_GameOver.mp3";
    static constexpr const char* BUTTON_SOUND = "SE_Button.mp3";
    static constexpr const char* SCREENSHOT_FILE = "screenshot.png";
    static constexpr const char* APP_INFO_PAGE = "morvek_appinfo";
    static constexpr const char* MORE_APPS_EVENT = "P_MORVEK_APPS";
    static constexpr int SCENE_CODE_PLAYING = 0;
    static constexpr int SCENE_CODE_PAUSE = 4;

    // Custom events. "score_update" carries an int* (the progress), "gameEnd" an engine::Value*
    // holding the cleared flag; "gameStart" carries nothing.
    static constexpr const char* EVENT_SCORE_UPDATE = "score_update";
    static constexpr const char* EVENT_GAME_END = "gameEnd";
    static constexpr const char* EVENT_GAME_START = "gameStart";

    // "%3d%s" of score / 100 and "%": "  0%", " 42%", "100%".
    static std::string formatPercentage(int64_t score);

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
    // The score of the game scene built last (0 until one raises it); the desktop report reads it.
    static int64_t getLastScore();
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
    void enableInputTouches(bool enabled);

    GameMode gameMode_ = Normal;
    int stageNumber_ = 1;
    int64_t score_ = 0;
    bool isGameStart_ = false;
    bool isGameOver_ = false;
};

}  // namespace morvek
