// Command-line options of the desktop program.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace desktop {

struct Options {
    bool headless = false;
    bool drawEveryFrame = false;  // headless only: draw each frame as a window does, not only shots
    bool fullscreen = false;
    int windowWidth = 540;
    int windowHeight = 960;
    int stage = 0;  // 0: start at the title
    std::string scriptFile;
    std::optional<double> maxSeconds;
    std::optional<uint64_t> seed;
    std::string saveDir;
    std::string reportFile;
    std::string assetDir;  // overrides where the assets are looked for: roots separated by ':'
    std::string recordFile;
    bool watch = false;
    std::string checkStage;
    bool help = false;
};

// Parses argv (without the program name). On error returns nullopt and sets `error`.
std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error);

const char* usageText();

}  // namespace desktop
