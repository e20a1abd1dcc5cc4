// The game's calls to the host application, one exported function per host service.
//
// The names are plain (extern "C") because the Android build exports them to the Java host
// under exactly these names. Each call goes to the HostServices chosen at start-up (see
// HostServices.h); a service the host lacks is a no-op. Texts are UTF-8; a null text is sent
// as an empty one. Main thread only.
#pragma once

extern "C" {

// Window size in design points, once the design resolution is set.
void setWindowSize(float width, float height);
// The screen that has just come up, as a GameSceneCode.
void onSceneEnter(int sceneCode);
void rankingShowLeaderBoard(int board);
// `score`: the shown percentage (hundredths ÷ 100); `board`: the stage number.
void rankingReportScore(long long score, int board);
// `pageKey`: a key the host maps to a page ("morvek_appinfo").
void launchWebView(const char* pageKey);
void launchTwitterWithMessage(const char* message);
void launchTwitterWithImage(const char* message, const char* imagePath);
void showReviewPopup();
void reportFlurryWithGameCount(int playCount);
void reportFlurryWithEvent(const char* eventName);
void showWallAd();
void showInterstitialAdWithCount(int playCount);
void showInterstitialAdEveryTime();

}  // extern "C"
