/*
 * Forwards the game's plain C calls to whichever HostServices object is installed. The host is
 * looked up afresh on each call, so a later setHostServices takes effect at once, and C strings
 * become std::string on the way.
 */
#include "bridge/NativeInterface.h"

#include <string>

#include "bridge/HostServices.h"

namespace {
// Constructing a std::string from a null pointer is undefined, so null has to be caught here,
// before the host sees the text.
std::string text(const char* s) { return s ? std::string(s) : std::string(); }
}  // namespace

using morvek::hostServices;

extern "C" {

void setWindowSize(float width, float height) { hostServices().setWindowSize(width, height); }

void onSceneEnter(int sceneCode) { hostServices().onSceneEnter(sceneCode); }

void rankingShowLeaderBoard(int board) { hostServices().rankingShowLeaderBoard(board); }

void rankingReportScore(long long score, int board) { hostServices().rankingReportScore(score, board); }

void launchWebView(const char* pageKey) { hostServices().launchWebView(text(pageKey)); }

void launchTwitterWithMessage(const char* message) { hostServices().launchTwitterWithMessage(text(message)); }

void launchTwitterWithImage(const char* message, const char* imagePath) {
    hostServices().launchTwitterWithImage(text(message), text(imagePath));
}

void showReviewPopup() { hostServices().showReviewPopup(); }

void reportFlurryWithGameCount(int playCount) { hostServices().reportFlurryWithGameCount(playCount); }

void reportFlurryWithEvent(const char* eventName) { hostServices().reportFlurryWithEvent(text(eventName)); }

void showWallAd() { hostServices().showWallAd(); }

// The name changes here: the exported function keeps the game's name, while the host method is
// showOptionalAd.
void showInterstitialAdWithCount(int playCount) { hostServices().showOptionalAd(playCount); }

void showInterstitialAdEveryTime() { hostServices().showOptionalAdRank(); }

}  // extern "C"
