// The services the host application offers the game, one operation per host method (named as
// the host names them). Every operation has an empty body, so a host that lacks a service
// simply ignores the call.
//
// Life cycle: the program installs one implementation at start-up with setHostServices; until
// then (and after setHostServices(nullptr)) the calls go to a headless DesktopHost that only
// records and logs them. The installed object is not owned and must outlive its use.
#pragma once

#include <string>

namespace morvek {

class HostServices {
public:
    virtual ~HostServices() = default;

    virtual void setWindowSize(float width, float height) {}
    virtual void onSceneEnter(int sceneCode) {}
    virtual void rankingShowLeaderBoard(int board) {}
    virtual void rankingReportScore(long long score, int board) {}
    virtual void launchWebView(const std::string& pageKey) {}
    virtual void launchTwitterWithMessage(const std::string& message) {}
    virtual void launchTwitterWithImage(const std::string& message, const std::string& imagePath) {}
    virtual void showReviewPopup() {}
    virtual void reportFlurryWithGameCount(int playCount) {}
    virtual void reportFlurryWithEvent(const std::string& eventName) {}
    virtual void showWallAd() {}
    // showInterstitialAdWithCount on the game side.
    virtual void showOptionalAd(int playCount) {}
    // showInterstitialAdEveryTime on the game side.
    virtual void showOptionalAdRank() {}
};

// Null restores the default host.
void setHostServices(HostServices* host);
HostServices& hostServices();

}  // namespace morvek
