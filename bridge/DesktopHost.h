// The host of the desktop program: it records every call in order (the headless driver writes
// them into its report, tests read them), logs one line per call, and — only when not headless
// — opens the system browser for web pages and tweets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <variant>
#include <vector>

#include "bridge/HostServices.h"

namespace morvek {

// One argument as the game passed it: integers (the 64-bit score included) exactly, the window
// size as a double, texts as UTF-8.
using HostArg = std::variant<std::int64_t, double, std::string>;

struct HostCall {
    std::uint64_t frame = 0;  // the director's frame counter at the call
    std::string name;         // the game-side function name ("onSceneEnter", "showInterstitialAdWithCount")
    std::vector<HostArg> args;

    bool operator==(const HostCall&) const = default;
};

// "onSceneEnter(0)", "launchWebView(\"morvek_appinfo\")": the form used in the log and reports.
std::string describeHostCall(const HostCall& call);

class DesktopHost : public HostServices {
public:
    // Opens a URL outside the program; returns false when it could not be started.
    using UrlOpener = std::function<bool(const std::string& url)>;

    // Headless by default: nothing outside the program is started.
    DesktopHost() = default;

    void setHeadless(bool headless) { headless_ = headless; }
    bool isHeadless() const { return headless_; }
    // Replaces the browser launcher (xdg-open by default).
    void setUrlOpener(UrlOpener opener) { opener_ = std::move(opener); }

    const std::vector<HostCall>& calls() const { return calls_; }
    void clearCalls() { calls_.clear(); }

    void setWindowSize(float width, float height) override;
    void onSceneEnter(int sceneCode) override;
    void rankingShowLeaderBoard(int board) override;
    void rankingReportScore(long long score, int board) override;
    void launchWebView(const std::string& pageKey) override;
    void launchTwitterWithMessage(const std::string& message) override;
    void launchTwitterWithImage(const std::string& message, const std::string& imagePath) override;
    void showReviewPopup() override;
    void reportFlurryWithGameCount(int playCount) override;
    void reportFlurryWithEvent(const std::string& eventName) override;
    void showWallAd() override;
    void showOptionalAd(int playCount) override;
    void showOptionalAdRank() override;

    // The default opener: xdg-open started with an argument vector (no shell), not waited for.
    static bool openWithSystemBrowser(const std::string& url);

private:
    void record(const char* name, std::vector<HostArg> args);
    void open(const std::string& url);

    bool headless_ = true;
    UrlOpener opener_;
    std::vector<HostCall> calls_;
};

// The host used until the program installs another one.
DesktopHost& defaultDesktopHost();

}  // namespace morvek
