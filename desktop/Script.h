// Timed command scripts for headless and recorded runs.
//
// One command a line; '#' starts a comment; blank lines are ignored. Times are seconds from the
// start of the run. Commands:
//   at T tap X Y        press at design point (X, Y), release one frame later
//   at T down X Y | at T move X Y | at T up X Y
//   at T shot FILE.png  save the frame drawn at T
//   at T background | at T foreground | at T quit
//   at T pause          press the game's pause button, as the Escape key does in a window
// A comment line "# seed N" (N a whole number) names the random seed the run was made with; the
// runner uses it when no --seed is given, so a recorded script replays without one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct ScriptCommand {
    enum class Kind { Tap, Down, Move, Up, Shot, Background, Foreground, Quit, Pause };
    double time = 0.0;   // seconds
    uint64_t frame = 0;  // the frame before whose step the command runs: ceil(time × 60) with a tolerance
    Kind kind = Kind::Quit;
    float x = 0.f, y = 0.f;
    std::string file;
    int line = 0;
};

struct ScriptError {
    int line = 0;
    std::string message;
};

struct Script {
    std::vector<ScriptCommand> commands;  // stable-sorted by frame
    std::optional<uint64_t> seed;         // from a "# seed N" line
};

// Parses script text. On the first bad line returns nullopt and fills `error`.
std::optional<Script> parseScript(const std::string& text, ScriptError& error);

// The frame at which a time falls under the fixed 1/60 s step.
uint64_t frameForTime(double seconds);

// The shortest decimal time (seconds) that frameForTime() maps back to `frame`: "0", "0.5",
// "0.01666667". What a recorded script writes.
std::string timeForFrame(uint64_t frame);

const char* scriptKindName(ScriptCommand::Kind kind);

}  // namespace desktop
