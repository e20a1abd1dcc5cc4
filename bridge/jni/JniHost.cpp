/*
 * Implements the host services by calling static Java methods on the activity class. Each
 * operation builds a short-lived StaticCall, directly or through the three helpers, so class and
 * method are looked up anew on each call and the references are released at its end. The method
 * name and signature have to match the Java declaration; otherwise the lookup fails and the
 * operation does nothing beyond a log line.
 */
#include "bridge/jni/JniHost.h"

#include "bridge/jni/JavaCall.h"
#include "bridge/jni/JniSettings.h"

namespace morvek::jni {

namespace {

void callNoArgs(const char* method) {
    StaticCall call(hostClasses().activityClass(), method, SIG_NONE);
    call.invokeVoid();
}

void callInt(const char* method, int value) {
    StaticCall call(hostClasses().activityClass(), method, SIG_INT);
    call.invokeVoid(jint(value));
}

void callString(const char* method, const std::string& text) {
    StaticCall call(hostClasses().activityClass(), method, SIG_STRING);
    // An empty text still gives a valid Java string and is sent. Only a null reference, from a
    // failed lookup or allocation, stops the call.
    if (jstring jtext = call.string(text)) call.invokeVoid(jtext);
}

}  // namespace

void JniHost::setWindowSize(float width, float height) {
    StaticCall call(hostClasses().activityClass(), "setWindowSize", SIG_FLOAT_FLOAT);
    // Float parameters travel promoted to double through the variable argument list.
    call.invokeVoid(jdouble(width), jdouble(height));
}

void JniHost::onSceneEnter(int sceneCode) {
    callInt("onSceneEnter", sceneCode);
}

void JniHost::rankingShowLeaderBoard(int board) {
    callInt("rankingShowLeaderBoard", board);
}

void JniHost::rankingReportScore(long long score, int board) {
    StaticCall call(hostClasses().activityClass(), "rankingReportScore", SIG_LONG_INT);
    // The variable argument list does no conversion to the Java parameter types, so the casts fix
    // the widths: 64 bits for the score, 32 for the board.
    call.invokeVoid(jlong(score), jint(board));
}

void JniHost::launchWebView(const std::string& pageKey) {
    callString("launchWebView", pageKey);
}

void JniHost::launchTwitterWithMessage(const std::string& message) {
    callString("launchTwitterWithMessage", message);
}

void JniHost::launchTwitterWithImage(const std::string& message, const std::string& imagePath) {
    StaticCall call(hostClasses().activityClass(), "launchTwitterWithImage", SIG_STRING_STRING);
    jstring jmessage = call.string(message);
    // The path is converted only if the message was, so a null path covers failure of either
    // string and Java never receives half the pair.
    jstring jpath = jmessage ? call.string(imagePath) : nullptr;
    if (jpath) call.invokeVoid(jmessage, jpath);
}

void JniHost::showReviewPopup() {
    callNoArgs("showReviewPopup");
}

void JniHost::reportFlurryWithGameCount(int playCount) {
    callInt("reportFlurryWithGameCount", playCount);
}

void JniHost::reportFlurryWithEvent(const std::string& eventName) {
    callString("reportFlurryWithEvent", eventName);
}

void JniHost::showWallAd() {
    callNoArgs("showWallAd");
}

void JniHost::showOptionalAd(int playCount) {
    callInt("showOptionalAd", playCount);
}

void JniHost::showOptionalAdRank() {
    callNoArgs("showOptionalAdRank");
}

// The object is built on the first call and lives until the program ends, which suits
// setHostServices, since that does not take ownership.
JniHost& jniHost() {
    static JniHost host;
    return host;
}

}  // namespace morvek::jni
