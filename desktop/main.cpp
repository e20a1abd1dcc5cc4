// The desktop program: a window, or headless with a script; see usageText().
#include <cstdio>
#include <string>
#include <vector>

#include "desktop/GameHooks.h"
#include "desktop/Options.h"
#include "desktop/Runner.h"
#include "desktop/StageCheck.h"

// Parses the arguments, then takes the first branch that applies: parse error, help, stage check,
// normal run. Help therefore wins when a stage check is also given.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = desktop::parseOptions(args, error);
    if (!options) {
        // Usage goes to stderr with status 2 here, but to stdout with 0 when asked for.
        std::fprintf(stderr, "morvek: %s\n%s", error.c_str(), desktop::usageText());
        return 2;
    }
    if (options->help) {
        std::fputs(desktop::usageText(), stdout);
        return 0;
    }
    // Returns before any Runner is constructed; an empty assetDir falls back to roots worked out
    // from argv[0].
    if (!options->checkStage.empty())
        return desktop::runStageCheck(
            options->checkStage, options->assetDir.empty() ? desktop::Runner::defaultResourceRoots(argv[0])
                                                           : desktop::splitResourceRoots(options->assetDir));
    desktop::Runner runner(*options, desktop::makeGameHooks(*options));
    return runner.run();
}
