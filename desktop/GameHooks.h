// The game's side of the desktop runner: launch (the title, or one stage at once for --stage),
// the background and foreground sequences, the Escape key as the pause button, and the game's
// fields of the report (with the process's peak memory).
#pragma once

#include <nlohmann/json.hpp>

#include "desktop/Options.h"
#include "desktop/Runner.h"

namespace desktop {

// Stages whose best scores the report lists.
inline constexpr int REPORT_STAGES = 3;

GameHooks makeGameHooks(const Options& options);

// "best_scores": {"1": [r1, r2, r3], "2": [...], "3": [...]} from the normal table.
nlohmann::json bestScoresReport();

// The running game scene's pause button, when it is shown and enabled. True if it was pressed.
bool pressPauseButton();

}  // namespace desktop
