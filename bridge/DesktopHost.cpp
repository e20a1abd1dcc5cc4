/*
 * Turns the game's host calls into records, log lines and, when allowed, browser launches. The
 * service methods pack their arguments and pass them to record(), which stamps the director's
 * frame and appends to the list; the web and tweet methods then hand a URL to open(). That stops
 * when headless, and otherwise uses the installed opener or starts xdg-open. Recording comes
 * first, so a call is listed even when nothing is opened.
 */
#include "bridge/DesktopHost.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cstdio>

#include "bridge/HostSettings.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

// POSIX leaves this declaration to the program. It is passed on so that the launcher inherits our
// environment, the display settings included.
extern char** environ;

namespace morvek {

namespace {

constexpr const char* LOG_TAG = "NativeInterface";

std::string describeArg(const HostArg& arg) {
    if (const auto* i = std::get_if<std::int64_t>(&arg)) return std::to_string(*i);
    // %g keeps six significant digits and drops trailing zeros, so a width of 640.0 reads 640.
    if (const auto* d = std::get_if<double>(&arg)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%g", *d);
        return buffer;
    }
    // With integer and double ruled out, only the text is left, so std::get cannot throw here.
    // Quotes and backslashes get a backslash in front, which keeps the end of the text unambiguous
    // in the log.
    std::string quoted = "\"";
    for (char c : std::get<std::string>(arg)) {
        if (c == '"' || c == '\\') quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// Launchers started and not yet reaped. Only our own children are waited for, never blocking,
// so finished launchers do not linger as zombies.
std::vector<pid_t> launchers;

void reapLaunchers() {
    // waitpid gives 0 while a launcher still runs, and only those stay listed. A reaped one
    // returns its pid and one that cannot be waited for returns -1; both are dropped.
    std::erase_if(launchers, [](pid_t pid) { return waitpid(pid, nullptr, WNOHANG) != 0; });
}

}  // namespace

std::string describeHostCall(const HostCall& call) {
    std::string text = call.name + "(";
    for (std::size_t i = 0; i < call.args.size(); ++i) {
        if (i) text += ", ";
        text += describeArg(call.args[i]);
    }
    return text + ")";
}

// The line is logged before the call is moved into the list, since the move leaves it without its
// contents.
void DesktopHost::record(const char* name, std::vector<HostArg> args) {
    HostCall call{engine::Director::getInstance()->getTotalFrames(), name, std::move(args)};
    engine::logMessage(engine::LogLevel::Info, LOG_TAG, "host: %s", describeHostCall(call).c_str());
    calls_.push_back(std::move(call));
}

void DesktopHost::open(const std::string& url) {
    // An empty URL is dropped without a warning; the warning below is for launches that were tried
    // and failed.
    if (headless_ || url.empty()) return;
    const bool started = opener_ ? opener_(url) : openWithSystemBrowser(url);
    if (!started) engine::logMessage(engine::LogLevel::Warn, LOG_TAG, "could not open %s", url.c_str());
}

bool DesktopHost::openWithSystemBrowser(const std::string& url) {
    reapLaunchers();
    std::string program = "xdg-open";
    std::string argument = url;
    // The argument vector wants writable char pointers, so both texts are copied into local
    // strings, which live until the spawn has returned. The URL stays one argument, whatever
    // characters it holds.
    char* argv[] = {program.data(), argument.data(), nullptr};
    pid_t pid = 0;
    // A result other than 0 is an error. Success means only that the launcher started, not that a
    // page opened.
    if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) return false;
    // Remembered so that a later launch can reap it.
    launchers.push_back(pid);
    return true;
}

void DesktopHost::setWindowSize(float width, float height) {
    record("setWindowSize", {double(width), double(height)});
}

void DesktopHost::onSceneEnter(int sceneCode) { record("onSceneEnter", {std::int64_t(sceneCode)}); }

void DesktopHost::rankingShowLeaderBoard(int board) { record("rankingShowLeaderBoard", {std::int64_t(board)}); }

void DesktopHost::rankingReportScore(long long score, int board) {
    record("rankingReportScore", {std::int64_t(score), std::int64_t(board)});
}

void DesktopHost::launchWebView(const std::string& pageKey) {
    record("launchWebView", {pageKey});
    open(webPageForKey(pageKey));
}

void DesktopHost::launchTwitterWithMessage(const std::string& message) {
    record("launchTwitterWithMessage", {message});
    // Encoding keeps spaces, ampersands and the like in the message from breaking up the query.
    open(TWEET_INTENT_URL + percentEncode(message));
}

void DesktopHost::launchTwitterWithImage(const std::string& message, const std::string& imagePath) {
    record("launchTwitterWithImage", {message, imagePath});
    // A web intent cannot carry a picture: the text alone is offered.
    open(TWEET_INTENT_URL + percentEncode(message));
}

void DesktopHost::showReviewPopup() { record("showReviewPopup", {}); }

void DesktopHost::reportFlurryWithGameCount(int playCount) {
    record("reportFlurryWithGameCount", {std::int64_t(playCount)});
}

void DesktopHost::reportFlurryWithEvent(const std::string& eventName) {
    record("reportFlurryWithEvent", {eventName});
}

void DesktopHost::showWallAd() { record("showWallAd", {}); }

void DesktopHost::showOptionalAd(int playCount) {
    // The recorded name differs from the method's, here and in showOptionalAdRank. Whoever looks
    // through the records must search for the recorded one.
    record("showInterstitialAdWithCount", {std::int64_t(playCount)});
}

void DesktopHost::showOptionalAdRank() { record("showInterstitialAdEveryTime", {}); }

DesktopHost& defaultDesktopHost() {
    // Built on first use and shared by later callers. It starts headless, so it opens nothing
    // until told otherwise.
    static DesktopHost host;
    return host;
}

}  // namespace morvek
