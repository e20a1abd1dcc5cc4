/*
 * Runs the game from start to report, either headless from a script or in an SDL window. run()
 * loads the script, sets up the engine, steps one of two frame loops, writes the report and takes
 * the engine down, in that order. Both loops count frames from 0, call the frame hook, apply input
 * and then step, so input marked with frame N takes effect before step N. Impl carries the quit
 * flag and exit reason from the input code to the loops and on to the report.
 */
#include "desktop/Runner.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

#include "bridge/DesktopHost.h"
#include "desktop/Recorder.h"
#include "desktop/StageWatcher.h"
#include "bridge/HostServices.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/render/SdlRenderer.h"
#include "engine/scene/Director.h"
#include "engine/scene/FrameClock.h"
#include "engine/scene/View.h"

namespace desktop {
namespace {

constexpr float STEP = engine::FrameClock::FIXED_STEP;
constexpr double STEP_SECONDS = 1.0 / 60.0;  // the fixed step in the frame → seconds arithmetic
// A headless run without a script quit and without --max-seconds still ends.
constexpr double DEFAULT_HEADLESS_SECONDS = 600.0;
// The mouse, the Space key and scripts all use this one id, so the game sees a single finger.
constexpr int TOUCH_ID = 0;
// Where an installed program's assets are, from the folder that holds the program.
constexpr const char* INSTALLED_ASSET_DIR = "../share/morvek";

// The running program's own path (empty when the system does not say).
std::string selfExecutablePath() {
    // The error_code form does not throw where /proc is missing; the empty result then makes
    // defaultResourceRoots() return no roots.
    std::error_code ec;
    const auto path = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : path.string();
}

}  // namespace

std::vector<std::string> splitResourceRoots(const std::string& list) {
    std::vector<std::string> roots;
    std::size_t start = 0;
    while (start <= list.size()) {
        // Without a further colon the piece runs to the end of the text. For "a::b" the pieces
        // start at 0, 2 and 3: the one at 2 has its colon at 2, so it is empty and skipped, and
        // the one at 3 ends at size 4, giving two roots.
        const std::size_t colon = std::min(list.find(':', start), list.size());
        // Asset names may not climb out of a root, so a relative root ("../assets") is made absolute.
        if (colon > start) {
            std::error_code ec;
            const std::filesystem::path root = std::filesystem::absolute(list.substr(start, colon - start), ec);
            roots.push_back(root.lexically_normal().string());
        }
        start = colon + 1;
    }
    return roots;
}

const char* exitReasonName(ExitReason reason) {
    switch (reason) {
        case ExitReason::Quit: return "quit";
        case ExitReason::MaxSeconds: return "max-seconds";
        case ExitReason::Error: return "error";
    }
    return "error";
}

// An installed program (<prefix>/bin/morvek) reads <prefix>/share/morvek/, which holds the
// generated assets and the stage maps together. A program still in the build directory it was
// compiled for reads that build's generated assets, then the source tree's. Anywhere else there is
// no default: the working folder is never searched.
std::vector<std::string> Runner::defaultResourceRoots(const std::string& executablePath) {
    namespace fs = std::filesystem;
    if (executablePath.empty()) return {};
    std::error_code ec;
    const fs::path exeDir = fs::path(executablePath).parent_path();
    const fs::path installed = (exeDir / INSTALLED_ASSET_DIR).lexically_normal();
    if (fs::is_directory(installed, ec)) return {installed.string()};
    const fs::path buildDir = fs::path(MORVEK_BUILD_ASSET_DIR).parent_path();
    // Compares the folders themselves, not their spelling, so a build folder reached through a
    // symlink still matches. A folder that does not exist sets ec and counts as no match.
    if (fs::equivalent(exeDir, buildDir, ec)) return {MORVEK_BUILD_ASSET_DIR, MORVEK_SOURCE_ASSET_DIR};
    return {};
}

// The state of one run. The director is given a raw pointer to the renderer and the bridge the
// address of host, so this object has to outlive their use of both.
struct Runner::Impl {
    Options options;
    GameHooks hooks;
    Script script;
    morvek::DesktopHost host;
    std::unique_ptr<engine::SdlRenderer> renderer;
    ExitReason exit = ExitReason::MaxSeconds;
    std::string error;
    bool quit = false;
    bool mouseDown = false;
    bool paced = true;
    std::function<void(uint64_t)> frameHook;
    std::unique_ptr<Recorder> recorder;       // --record, window only
    std::unique_ptr<StageWatcher> watcher;    // --watch

    bool setUp();
    bool loadScript();
    void runScriptCommands(uint64_t frame, std::map<uint64_t, engine::Vec2>& releases, std::vector<std::string>& shots);
    void runHeadless();
    void runWindow();
    void pollWindowEvents(uint64_t frame);
    void windowTouch(ScriptCommand::Kind phase, uint64_t frame, const engine::Vec2& pixel);
    void windowFocus(bool gained, uint64_t frame);
    void writeReport();
};

Runner::Runner(Options options, GameHooks hooks) : impl_(std::make_unique<Impl>()) {
    impl_->options = std::move(options);
    impl_->hooks = std::move(hooks);
}

Runner::~Runner() = default;

void Runner::setFrameHook(std::function<void(uint64_t frame)> hook) { impl_->frameHook = std::move(hook); }
void Runner::setPacedToRealTime(bool paced) { impl_->paced = paced; }

// Without --script the command list stays empty and the load succeeds. It has to come before
// setUp(), which reads the script's seed.
bool Runner::Impl::loadScript() {
    if (!options.scriptFile.empty()) {
        std::ifstream in(options.scriptFile, std::ios::binary);
        if (!in) {
            error = "cannot read script " + options.scriptFile;
            return false;
        }
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ScriptError err;
        auto parsed = parseScript(text, err);
        if (!parsed) {
            error = options.scriptFile + ":" + std::to_string(err.line) + ": " + err.message;
            return false;
        }
        script = std::move(*parsed);
    }
    return true;
}

// Asset roots, save folder and seed are set before the launch hook, because the game may need them
// as soon as it starts. A false result leaves the reason in `error`.
bool Runner::Impl::setUp() {
    auto& files = engine::FileUtils::instance();
    std::vector<std::string> roots;
    if (!options.assetDir.empty()) {
        roots = splitResourceRoots(options.assetDir);
    } else {
        const std::string exe = selfExecutablePath();
        roots = defaultResourceRoots(exe);
        if (roots.empty())
            ENGINE_ERROR("assets: no share/morvek/ beside %s and not in its build tree; pass --assets DIR",
                         exe.c_str());
    }
    files.setResourceRoots(roots);
    if (!options.saveDir.empty()) files.setWritablePath(options.saveDir);
    // --seed wins over the seed a recorded script names.
    if (options.seed)
        engine::setRandomSeed(*options.seed);
    else if (script.seed)
        engine::setRandomSeed(*script.seed);

    host.setHeadless(options.headless);
    morvek::setHostServices(&host);

    auto* director = engine::Director::getInstance();
    auto* view = new engine::View("Morvek Game",
                                  engine::Size(float(options.windowWidth), float(options.windowHeight)));
    director->setView(view);
    if (options.headless) {
        // The final 1 replaces a value already in the environment. SDL reads the variable when
        // audio is opened, so it is set ahead of both the renderer and the launch.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        renderer = engine::SdlRenderer::createHeadless(options.windowWidth, options.windowHeight, view);
    } else {
        renderer = engine::SdlRenderer::createWindow("Morvek", options.windowWidth, options.windowHeight, view);
        if (renderer && options.fullscreen && renderer->getSdlWindow())
            SDL_SetWindowFullscreen(renderer->getSdlWindow(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    }
    if (!renderer) {
        error = options.headless ? "cannot create the headless renderer" : "cannot open a window";
        return false;
    }
    director->setRenderer(renderer.get());
    if (hooks.launch) hooks.launch();
    if (options.watch && options.stage > 0) watcher = std::make_unique<StageWatcher>(options.stage);
    return true;
}

// Applies the commands of one frame in script order. The whole list is scanned each time, so this
// code does not need it sorted by frame, and commands for a frame the run never reaches do
// nothing. Shot names are only collected here, since the picture exists after the step.
void Runner::Impl::runScriptCommands(uint64_t frame, std::map<uint64_t, engine::Vec2>& releases,
                                     std::vector<std::string>& shots) {
    auto* director = engine::Director::getInstance();
    for (const ScriptCommand& c : script.commands) {
        if (c.frame != frame) continue;
        const engine::Vec2 p(c.x, c.y);
        switch (c.kind) {
            case ScriptCommand::Kind::Tap:
                director->injectTouchBegan(TOUCH_ID, p);
                // A tap at frame 10 presses now and is held for that step; runHeadless() releases
                // it at the same point at the start of frame 11.
                releases[frame + 1] = p;
                break;
            case ScriptCommand::Kind::Down: director->injectTouchBegan(TOUCH_ID, p); break;
            case ScriptCommand::Kind::Move: director->injectTouchMoved(TOUCH_ID, p); break;
            case ScriptCommand::Kind::Up: director->injectTouchEnded(TOUCH_ID, p); break;
            case ScriptCommand::Kind::Shot: shots.push_back(c.file); break;
            case ScriptCommand::Kind::Background:
                if (hooks.enterBackground) hooks.enterBackground();
                break;
            case ScriptCommand::Kind::Foreground:
                if (hooks.enterForeground) hooks.enterForeground();
                break;
            case ScriptCommand::Kind::Pause:
                if (hooks.pausePressed) hooks.pausePressed();
                break;
            case ScriptCommand::Kind::Quit:
                quit = true;
                exit = ExitReason::Quit;
                break;
        }
        // Commands after a quit in the same frame are dropped, as the window loop drops events
        // after closing.
        if (quit) return;
    }
}

// No real clock is read here: time is the frame number, so the speed of the machine does not
// change what is stepped.
void Runner::Impl::runHeadless() {
    auto* director = engine::Director::getInstance();
    const double maxSeconds = options.maxSeconds.value_or(DEFAULT_HEADLESS_SECONDS);
    const uint64_t maxFrames = frameForTime(maxSeconds);
    // Tap releases land one frame after their press; they are kept apart from the script so a
    // script "up" at the same frame still comes in file order.
    std::map<uint64_t, engine::Vec2> releases;
    std::vector<std::string> shots;
    for (uint64_t frame = 0; !quit; ++frame) {
        // Checked before any input, so a limit of N frames steps frames 0 to N - 1, and a script
        // command at frame N is not run.
        if (frame >= maxFrames) {
            exit = ExitReason::MaxSeconds;
            break;
        }
        if (frameHook) frameHook(frame);
        // The watcher's time comes from the frame number: frame 120 gives 2 seconds.
        if (watcher) watcher->poll(double(frame) * STEP_SECONDS);
        // The release goes ahead of this frame's commands, the order Recorder::text() counts on
        // when it folds a press and release into a tap.
        if (auto r = releases.find(frame); r != releases.end()) {
            director->injectTouchEnded(TOUCH_ID, r->second);
            releases.erase(r);
        }
        shots.clear();
        runScriptCommands(frame, releases, shots);
        // The run ends before the step, so a quit at frame N leaves N frames stepped, and shots
        // named in that same frame are not saved.
        if (quit) break;
        // Drawing is skipped when nothing will look at the frame, but a frame with a shot must be
        // drawn before it is saved below.
        director->mainLoop(STEP, options.drawEveryFrame || !shots.empty());
        for (const std::string& file : shots)
            if (!renderer->saveFrameToPng(file)) ENGINE_WARN("shot: cannot save %s", file.c_str());
    }
}

// Window input goes in as design points through the same calls a script uses, so what is
// recorded is exactly what the game got.
void Runner::Impl::windowTouch(ScriptCommand::Kind phase, uint64_t frame, const engine::Vec2& pixel) {
    auto* director = engine::Director::getInstance();
    const engine::View* view = director->getView();
    // Converted once, so the game and the recorder get the same point. Without a view the pixel
    // position is passed on as it is.
    const engine::Vec2 p = view ? view->frameToDesign(pixel) : pixel;
    switch (phase) {
        case ScriptCommand::Kind::Down:
            director->injectTouchBegan(TOUCH_ID, p);
            if (recorder) recorder->down(frame, p);
            break;
        case ScriptCommand::Kind::Move:
            director->injectTouchMoved(TOUCH_ID, p);
            if (recorder) recorder->move(frame, p);
            break;
        case ScriptCommand::Kind::Up:
            director->injectTouchEnded(TOUCH_ID, p);
            if (recorder) recorder->up(frame, p);
            break;
        default: break;
    }
}

// A focus change is recorded only when a hook received it, so the script holds just what reached
// the game.
void Runner::Impl::windowFocus(bool gained, uint64_t frame) {
    if (gained && hooks.enterForeground) {
        hooks.enterForeground();
        if (recorder) recorder->foreground(frame);
    } else if (!gained && hooks.enterBackground) {
        hooks.enterBackground();
        if (recorder) recorder->background(frame);
    }
}

void Runner::Impl::pollWindowEvents(uint64_t frame) {
    using Kind = ScriptCommand::Kind;
    SDL_Event e;
    // Nothing after a quit reaches the game: the run ends before this frame's step.
    while (!quit && SDL_PollEvent(&e)) {
        switch (e.type) {
            case SDL_QUIT:
                quit = true;
                exit = ExitReason::Quit;
                break;
            case SDL_MOUSEBUTTONDOWN:
                if (e.button.button == SDL_BUTTON_LEFT) {
                    // Moves and releases count only after a left press was seen, so hovering sends
                    // nothing and a stray release is ignored.
                    mouseDown = true;
                    windowTouch(Kind::Down, frame, renderer->windowToPixel(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_MOUSEMOTION:
                if (mouseDown)
                    windowTouch(Kind::Move, frame, renderer->windowToPixel(float(e.motion.x), float(e.motion.y)));
                break;
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_LEFT && mouseDown) {
                    mouseDown = false;
                    windowTouch(Kind::Up, frame, renderer->windowToPixel(float(e.button.x), float(e.button.y)));
                }
                break;
            case SDL_KEYDOWN:
                // SDL repeats the key-down event while a key is held; passing those on would press
                // again and again.
                if (e.key.repeat) break;
                if (e.key.keysym.sym == SDLK_SPACE) {
                    // This size is already in pixels, so windowToPixel() is not needed: a 540x960
                    // frame gives (270, 480).
                    const engine::Size s = renderer->getPixelSize();
                    windowTouch(Kind::Down, frame, engine::Vec2(s.width * 0.5f, s.height * 0.5f));
                } else if (e.key.keysym.sym == SDLK_ESCAPE && hooks.pausePressed) {
                    hooks.pausePressed();
                    if (recorder) recorder->pause(frame);
                }
                break;
            case SDL_KEYUP:
                if (e.key.keysym.sym == SDLK_SPACE) {
                    const engine::Size s = renderer->getPixelSize();
                    windowTouch(Kind::Up, frame, engine::Vec2(s.width * 0.5f, s.height * 0.5f));
                }
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) renderer->handleResize();
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) windowFocus(false, frame);
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) windowFocus(true, frame);
                break;
            default: break;
        }
    }
}

void Runner::Impl::runWindow() {
    auto* director = engine::Director::getInstance();
    engine::FrameClock clock(engine::FrameClock::Mode::Fixed);
    // Without --max-seconds a window runs until it is closed, unlike a headless run with its
    // default limit.
    const uint64_t maxFrames = options.maxSeconds ? frameForTime(*options.maxSeconds) : UINT64_MAX;
    if (!options.recordFile.empty()) {
        // The real frame size, not the one asked for: fullscreen or a high-density screen can make
        // them differ, and the replay command is written with this size.
        const engine::Size pixels = renderer->getPixelSize();
        recorder = std::make_unique<Recorder>(
            Recorder::Header{engine::randomSeed(), options.stage, int(pixels.width), int(pixels.height)});
    }
    // The watcher alone reads real time: how often the files are looked at changes nothing the
    // game computes.
    const auto started = std::chrono::steady_clock::now();
    // Declared outside the loop because finish() needs it. Both breaks skip the increment, so it
    // ends as the first frame not stepped: closing during frame 300 leaves 300, with frames 0 to
    // 299 done.
    uint64_t frame = 0;
    for (; !quit; ++frame) {
        if (frame >= maxFrames) {
            exit = ExitReason::MaxSeconds;
            break;
        }
        if (frameHook) frameHook(frame);
        if (watcher)
            watcher->poll(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
        pollWindowEvents(frame);
        if (quit) break;
        // The window steps the game in the same fixed steps as a headless run, paced to real time.
        director->mainLoop(clock.tick(), true);
        if (paced) clock.waitForNextFrame(STEP);
    }
    if (recorder) {
        recorder->finish(frame);
        if (recorder->writeFile(options.recordFile))
            ENGINE_LOG("record: %s written (seed %llu)", options.recordFile.c_str(),
                       static_cast<unsigned long long>(engine::randomSeed()));
    }
}

// Gathers the host calls, the director's frame count and the game's scores into JSON, so it has to
// run before run() takes the director down.
void Runner::Impl::writeReport() {
    if (options.reportFile.empty()) return;
    nlohmann::json report;
    nlohmann::json calls = nlohmann::json::array();
    nlohmann::json scenes = nlohmann::json::array();
    for (const morvek::HostCall& c : host.calls()) {
        nlohmann::json args = nlohmann::json::array();
        for (const morvek::HostArg& a : c.args) std::visit([&](const auto& v) { args.push_back(v); }, a);
        calls.push_back({{"frame", c.frame}, {"name", c.name}, {"args", args}});
        if (c.name == "onSceneEnter" && !c.args.empty())
            if (const auto* code = std::get_if<std::int64_t>(&c.args[0])) scenes.push_back(*code);
    }
    report["host_calls"] = calls;
    report["scenes"] = scenes;
    // Defaults, so that both keys exist even when the game is not asked; fillReport() can
    // overwrite them.
    report["score"] = 0;
    report["best_scores"] = nlohmann::json::object();
    report["frames"] = engine::Director::getInstance()->getTotalFrames();
    report["exit"] = exitReasonName(exit);
    if (!error.empty()) report["error"] = error;
    // After a failed set-up the game may never have launched, so its scores are not read.
    if (hooks.fillReport && exit != ExitReason::Error) hooks.fillReport(report);
    std::ofstream out(options.reportFile, std::ios::binary | std::ios::trunc);
    out << report.dump(2) << "\n";
    if (!out) ENGINE_ERROR("report: cannot write %s", options.reportFile.c_str());
}

// Returns 2 for a bad script, 1 for a failed set-up and 0 for a run ended by a quit or its time
// limit. A bad script leaves no report, while a failed set-up writes one with the error text.
int Runner::run() {
    Impl& m = *impl_;
    // A bad script is refused before anything runs.
    if (!m.loadScript()) {
        ENGINE_ERROR("%s", m.error.c_str());
        return 2;
    }
    if (!m.setUp()) {
        ENGINE_ERROR("%s", m.error.c_str());
        m.exit = ExitReason::Error;
        m.writeReport();
        return 1;
    }
    if (m.options.headless)
        m.runHeadless();
    else
        m.runWindow();
    m.writeReport();
    morvek::setHostServices(nullptr);
    // The director goes before the renderer because it was given a raw pointer to it.
    engine::Director::resetInstance();
    engine::AudioEngine::instance().shutdown();
    m.renderer.reset();
    return m.exit == ExitReason::Error ? 1 : 0;
}

}  // namespace desktop
