// The host services of the Java host application: every operation calls the static method of
// the same name on the host activity class (HostClasses::activityClass) through StaticCall.
// A method the activity lacks, or declares with another signature, makes the operation a
// no-op (logged by the facility).
//
// JNI_OnLoad installs the one instance (jniHost()) with setHostServices; JNI_OnUnload removes
// it. Calls come from the game thread; a thread the VM does not know is attached on its first
// call.
#pragma once

#include "bridge/HostServices.h"

namespace morvek::jni {

// The host methods' JNI type signatures.
inline constexpr const char* SIG_FLOAT_FLOAT = "(FF)V";
inline constexpr const char* SIG_INT = "(I)V";
inline constexpr const char* SIG_LONG_INT = "(JI)V";
inline constexpr const char* SIG_STRING = "(Ljava/lang/String;)V";
inline constexpr const char* SIG_STRING_STRING = "(Ljava/lang/String;Ljava/lang/String;)V";
inline constexpr const char* SIG_NONE = "()V";

class JniHost : public HostServices {
public:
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
};

JniHost& jniHost();

}  // namespace morvek::jni
