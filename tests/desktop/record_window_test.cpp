// A windowed run under SDL's dummy video driver, fed synthetic window events, records a script;
// the program replays it headless and must end where the window did.
#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "desktop/GameHooks.h"
#include "desktop/Runner.h"

namespace {

namespace fs = std::filesystem;

// Both the recorded run and the replay get this colon-joined list of asset roots, so they read the
// same files.
const std::string PROGRAM = MORVEK_BUILD_DIR "/morvek";
const std::string ASSETS = MORVEK_BUILD_ASSET_DIR ":" MORVEK_SOURCE_DIR "/assets";
constexpr int STAGE = 1;
// Half the default window, so the software renderer's 660 frames take a moment; the design size
// stays the same (same shape).
constexpr int WIDTH = 270, HEIGHT = 480;

// A file that can't be opened gives an empty string, which then fails the text checks or the JSON
// parse of the caller.
std::string readFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The command goes through the shell, so callers put their own single quotes around the paths in
// args. The result is the raw status of std::system: compare it with 0 only. The output is
// discarded.
int runProgram(const std::string& args) {
    const std::string command = "'" + PROGRAM + "' " + args + " >/dev/null 2>&1";
    return std::system(command.c_str());
}

// SDL_Event is a union, so motion and button fields have to be filled through the member that
// matches the type. The empty braces zero the rest.
SDL_Event mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        // A motion event carries a mask of the held buttons; the left one makes this move part of
        // a drag.
        e.motion.state = SDL_BUTTON_LMASK;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
    }
    return e;
}

SDL_Event key(Uint32 type, SDL_Keycode sym) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    return e;
}

SDL_Event windowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = event;
    return e;
}

class RecordWindow : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(PROGRAM)) GTEST_SKIP() << "build the morvek target first: " << PROGRAM;
        // The last argument, 0, keeps a driver already set in the environment. The programs
        // started by runProgram inherit both variables.
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        std::string tmpl = (fs::temp_directory_path() / "morvek-record-XXXXXX").string();
        // mkdtemp writes the final name over the X's in place, so it needs the writable buffer.
        // dir_ is set only after it succeeds; after a skip or an earlier failure it stays empty
        // and TearDown removes nothing.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        // The first start of a stage plays its opening and clears the saved flag; both runs
        // start from the save that first start left, so neither plays it.
        ASSERT_EQ(runProgram("--headless --stage 1 --max-seconds 0.05 --assets '" + ASSETS +
                             "' --save-dir '" + (dir_ / "primed").string() + "'"),
                  0);
        // Each run gets its own copy, so what the window run saves can't change the state the
        // replay starts from.
        for (const char* copy : {"window-save", "replay-save"})
            fs::copy(dir_ / "primed", dir_ / copy, fs::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ec;
        if (!dir_.empty()) fs::remove_all(dir_, ec);
    }
    fs::path dir_;
};

TEST_F(RecordWindow, AHeadlessReplayOfTheRecordingEndsWithTheSameScoreScenesAndFrames) {
    // Window pixels; the centre is where Space presses.
    const std::multimap<uint64_t, SDL_Event> events = {
        {30, mouse(SDL_MOUSEBUTTONDOWN, WIDTH / 2, HEIGHT / 2)},  // tap to start
        {31, mouse(SDL_MOUSEBUTTONUP, WIDTH / 2, HEIGHT / 2)},
        {54, key(SDL_KEYDOWN, SDLK_SPACE)},  // the jump over the opening pit
        {55, key(SDL_KEYUP, SDLK_SPACE)},
        {70, mouse(SDL_MOUSEBUTTONDOWN, 50, 150)},  // a drag: press, move, release elsewhere
        {71, mouse(SDL_MOUSEMOTION, 60, 160)},
        {73, mouse(SDL_MOUSEBUTTONUP, 60, 160)},
        {300, windowEvent(SDL_WINDOWEVENT_FOCUS_LOST)},
        {330, windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED)},
        {400, mouse(SDL_MOUSEBUTTONDOWN, 135, 350)},
        {401, mouse(SDL_MOUSEBUTTONUP, 135, 350)},
        {660, SDL_Event{SDL_QUIT}},
    };
    const fs::path script = dir_ / "run.script";
    const fs::path windowReport = dir_ / "window.json";
    {
        desktop::Options options;
        options.stage = STAGE;
        options.windowWidth = WIDTH;
        options.windowHeight = HEIGHT;
        options.assetDir = ASSETS;
        options.saveDir = (dir_ / "window-save").string();
        options.reportFile = windowReport.string();
        options.recordFile = script.string();
        options.maxSeconds = 30.0;  // the quit event comes long before
        // The runner lives only in this block, so it is destroyed before the script and the report
        // are read.
        desktop::Runner runner(options, desktop::makeGameHooks(options));
        runner.setPacedToRealTime(false);
        // The ASSERT inside the lambda leaves only the lambda: a failed push marks the test as
        // failed, but the run goes on. SDL_PushEvent takes a non-const pointer and copies the
        // event into the queue, so a local copy is enough.
        runner.setFrameHook([&](uint64_t frame) {
            auto [from, to] = events.equal_range(frame);
            for (auto it = from; it != to; ++it) {
                SDL_Event e = it->second;
                ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            }
        });
        ASSERT_EQ(runner.run(), 0) << "under the dummy video driver the window must open";
    }
    const std::string text = readFile(script);
    // Script points are in design units, 320 wide here: the centre (135, 240) of the 270 x 480
    // window becomes 135 * 320 / 270 = 160 and 240 * 320 / 270 = 284.44. The dot after 284 leaves
    // the decimals open.
    for (const char* line :
         {"# seed ", "tap 160 284.", "down ", "move ", "up ", "background\n", "foreground\n", "at 11 quit\n"})
        EXPECT_NE(text.find(line), std::string::npos) << "no '" << line << "' in\n" << text;

    const fs::path replayReport = dir_ / "replay.json";
    // The same text is looked for in the script and passed to the replay, so both runs have the
    // same window shape.
    const std::string windowSize = "--window " + std::to_string(WIDTH) + "x" + std::to_string(HEIGHT);
    EXPECT_NE(text.find(windowSize), std::string::npos) << "the replay line must name the window size\n"
                                                        << text;
    ASSERT_EQ(runProgram("--headless " + windowSize + " --stage 1 --script '" + script.string() +
                         "' --assets '" + ASSETS + "' --save-dir '" + (dir_ / "replay-save").string() +
                         "' --report '" + replayReport.string() + "'"),
              0);
    const auto window = nlohmann::json::parse(readFile(windowReport));
    const auto replay = nlohmann::json::parse(readFile(replayReport));
    // Both runs must end by the quit command; a run that reached its time limit could still have
    // matching scores.
    EXPECT_EQ(window["exit"], "quit");
    EXPECT_EQ(replay["exit"], "quit");
    // Without this, two runs that both scored nothing would compare equal and prove little.
    EXPECT_GT(window["score"].get<int64_t>(), 0) << "the run must have got somewhere\n" << text;
    for (const char* field : {"score", "scenes", "frames", "best_scores", "host_calls"})
        EXPECT_EQ(window[field], replay[field]) << field << " differs; script:\n" << text;
}

}  // namespace
