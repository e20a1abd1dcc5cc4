/*
 * Builds the callbacks through which the runner drives the game. The runner calls launch during
 * set-up, the background, foreground and pause hooks as input arrives, and fillReport once the
 * frames are done. Launch and the two focus hooks share one app delegate; the others go through
 * the running scene or static score calls.
 */
#include "desktop/GameHooks.h"

#include <memory>
#include <string>

#include "app/AppDelegate.h"
#include "desktop/ProcessStats.h"
#include "engine/scene/Director.h"
#include "engine/ui/Menu.h"
#include "game/GameScene.h"

namespace desktop {

nlohmann::json bestScoresReport() {
    nlohmann::json scores = nlohmann::json::object();
    for (int stage = 1; stage <= REPORT_STAGES; ++stage) {
        nlohmann::json ranks = nlohmann::json::array();
        // Ranks count from 1, so rank 1 lands at index 0 of the stage's array.
        for (int rank = 1; rank <= morvek::GameScene::BEST_RANKS; ++rank)
            ranks.push_back(morvek::GameScene::getBestPoint(morvek::Normal, stage, rank));
        scores[std::to_string(stage)] = ranks;
    }
    return scores;
}

bool pressPauseButton() {
    auto* scene = dynamic_cast<morvek::GameScene*>(engine::Director::getInstance()->getRunningScene());
    if (!scene) return false;
    engine::Menu* menu = scene->getPauseMenu();
    // The scene is called directly below, not through the menu, so this keeps the key from pausing
    // while the button is hidden or disabled.
    if (!menu || !menu->isEnabled() || !menu->isVisible()) return false;
    scene->pauseTouched(nullptr);
    return true;
}

GameHooks makeGameHooks(const Options& options) {
    auto app = std::make_shared<morvek::AppDelegate>();
    // Copied out because launch runs later, when `options` may be gone.
    const int stage = options.stage;
    GameHooks hooks;
    hooks.launch = [app, stage] {
        if (stage > 0) {
            // Straight into the stage: the title never runs, so its scene report does not come first.
            morvek::AppDelegate::configureEngine();
            if (auto* game = morvek::GameScene::sceneWithGameMode(morvek::Normal, stage)) {
                engine::Director::getInstance()->runWithScene(game);
                return;
            }
        }
        app->applicationDidFinishLaunching();
    };
    hooks.enterBackground = [app] { app->applicationDidEnterBackground(); };
    hooks.enterForeground = [app] { app->applicationWillEnterForeground(); };
    hooks.pausePressed = [] { pressPauseButton(); };
    hooks.fillReport = [](nlohmann::json& report) {
        report["score"] = morvek::GameScene::getLastScore();
        report["best_scores"] = bestScoresReport();
        if (const auto peak = peakResidentMegabytes()) report["peak_memory_mb"] = *peak;
    };
    return hooks;
}

}  // namespace desktop
