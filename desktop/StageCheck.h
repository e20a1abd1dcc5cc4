// The stage checker behind `morvek --check-stage DIR_OR_FILE`.
//
// Reads stage maps with the engine's TMX reader and reports, one line a problem, what would make
// a stage misbehave: a file that cannot be read as a map, an unknown enemy or trigger type, a
// property that is not a number where the game reads one, an action type the game does not
// know, a sprite frame that no shipped sheet holds, and — for a folder, per stage — a missing
// one-off trigger (player, goal, princess, boss_ed) and a gap or step that no jump of the hero
// (normal or pad) clears at full speed. A folder is checked as the stages it holds
// ("map<S>_<I>.tmx"); a single file gets the per-file checks only.
//
// Never throws and never crashes on bad input: whatever a file holds becomes problems.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace desktop {

struct StageProblem {
    std::string file;      // the map's file name (no folder)
    std::string objectId;  // the object's id, empty for a problem of the whole file or stage
    std::string property;  // the property concerned, empty when none
    std::string message;
};

// "map1_3.tmx: object 12: property ActionType: not a number ("abc")" and the like.
std::string formatStageProblem(const StageProblem& problem);

// Sprite frame names the check accepts; empty means "do not check frames".
using FrameLookup = std::function<bool(const std::string& frameName)>;

std::vector<StageProblem> checkStagePath(const std::string& dirOrFile, const FrameLookup& hasFrame);

// Loads the shipped sheets (every images/*.plist below the resource roots) through the engine's
// sprite-frame cache, checks, prints one line a problem to standard output and returns the exit
// status: 0 without problems, 1 otherwise.
int runStageCheck(const std::string& dirOrFile, const std::vector<std::string>& resourceRoots);

// -- reachability (StageCheckReach.cpp) ---------------------------------------------------------

// A stage's terrain in map units, y upwards, maps already chained.
struct StageTerrain {
    struct Piece {
        float x, y, width, height;
        std::string file, objectId;
    };
    std::vector<Piece> pieces;
    std::vector<std::pair<float, float>> pads;  // jump-pad centres
    float startX = 0.f, startY = 0.f;           // the hero's bottom-left at the start
    float goalX = 0.f;
};

struct ReachResult {
    bool reachesGoal = false;
    float furthestX = 0.f;      // map units
    int lastPiece = -1;         // index into pieces of the last piece stood on, -1 when none
    bool fallsBeforeStar = false;
};

// Explores every tap the player can make at the given stage scale (the scale changes only the
// cap on the fall speed in map units).
ReachResult exploreStage(const StageTerrain& terrain, float stageScale);

}  // namespace desktop
