// Start-up of the application and its answers to the host's life-cycle calls.
//
// Launch (once per process): view, frame interval, design resolution (320 × 480 upright or
// 480 × 320 sideways, fixed width, content scale 2), search paths, the window size reported to
// the host, the preloads, then the title scene. Background and foreground alternate any number
// of times; whether a run is in progress is read from the running game scene each time, so the
// delegate keeps no state of its own.
#pragma once

#include <array>

#include "engine/core/Types.h"

namespace morvek {

class GameScene;

class AppDelegate {
public:
    static constexpr const char* WINDOW_TITLE = "Morvek Game";
    static constexpr float FRAME_INTERVAL = 1.f / 60.f;
    // Design size: short × long side of the artwork's reference screen, in points.
    static constexpr float DESIGN_SHORT_SIDE = 320.f;
    static constexpr float DESIGN_LONG_SIDE = 480.f;
    // The artwork is drawn for a 640 × 960 screen: its height in pixels for each orientation.
    static constexpr float ART_HEIGHT_PORTRAIT = 960.f;
    static constexpr float ART_HEIGHT_LANDSCAPE = 640.f;

    // Preloaded in this order.
    static constexpr std::array<const char*, 4> MUSIC_FILES = {"BGM_Start.mp3", "BGM_InGame.mp3",
                                                               "BGM_Result.mp3", "BGM_Title.mp3"};
    static constexpr std::array<const char*, 12> EFFECT_FILES = {
        "SE_Button.mp3", "SE_Boss.mp3",   "SE_Claer.mp3",    "SE_Fireworks.mp3",
        "SE_Foot_L.mp3", "SE_Foot_R.mp3", "SE_GameOver.mp3", "SE_Heart.mp3",
        "SE_Hit.mp3",    "SE_Jump.mp3",   "SE_SPJump.mp3",   "SE_Star.mp3"};
    static constexpr std::array<const char*, 8> SPRITE_SHEETS = {
        "title_gameimage.plist",       "main_gameimage_back_1.plist", "main_gameimage_back_2.plist",
        "main_gameimage_back_3.plist", "main_gameimage.plist",        "main_gameimage_select.plist",
        "help_gameimage.plist",        "ending_gameimage.plist"};
    // Particle effects of the run's ending, read at start-up like the sounds so that their
    // first appearance does not parse and decode them in the middle of a frame.
    static constexpr std::array<const char*, 3> PARTICLE_FILES = {
        "particle_heart.plist", "particle_fireworks_1.plist", "particle_fireworks_2.plist"};
    // Replaces any earlier list; every asset name of the game is resolved through it.
    static constexpr std::array<const char*, 6> SEARCH_PATHS = {"particle", "images", "data",
                                                                "fonts",    "sounds", "stage"};

    // The launch sequence; always reports success (missing files are the engine's to log).
    bool applicationDidFinishLaunching();
    // The host sends the application away: a run in progress opens the pause screen; the engine,
    // the frame loop and all sound stop.
    void applicationDidEnterBackground();
    // The host brings it back: during a run the game stays paused behind its pause screen (the
    // player resumes from there); otherwise the engine and the sound resume at once.
    void applicationWillEnterForeground();

    // Launch steps 1 to 10 (everything but the first scene): what a run of a single stage needs.
    static void configureEngine();
    // 320 × 480 when the frame is narrower than tall, else 480 × 320 (a square frame is sideways).
    static engine::Size designSizeForFrame(const engine::Size& frame);
    // Always 2: the artwork height for the orientation over the design height.
    static float contentScaleForFrame(const engine::Size& frame);
    // The running scene when it is a game scene whose run has started and is not over.
    static GameScene* gameInProgress();
};

}  // namespace morvek
