package org.example.host;

import morvek.bridgetest.Recorder;

/** Test host activity: records every call it gets. */
public final class GameActivity {
    private GameActivity() {}

    public static native float windowSizeX();
    public static native float windowSizeY();

    public static void setWindowSize(float width, float height) { Recorder.record("GameActivity", "setWindowSize", width, height); }
    public static void onSceneEnter(int sceneCode) { Recorder.record("GameActivity", "onSceneEnter", sceneCode); }
    public static void rankingShowLeaderBoard(int board) { Recorder.record("GameActivity", "rankingShowLeaderBoard", board); }
    public static void rankingReportScore(long score, int board) { Recorder.record("GameActivity", "rankingReportScore", score, board); }
    public static void launchWebView(String pageKey) { Recorder.record("GameActivity", "launchWebView", pageKey); }
    public static void launchTwitterWithMessage(String message) { Recorder.record("GameActivity", "launchTwitterWithMessage", message); }
    public static void launchTwitterWithImage(String message, String imagePath) {
        Recorder.record("GameActivity", "launchTwitterWithImage", message, imagePath);
    }
    public static void showReviewPopup() { Recorder.record("GameActivity", "showReviewPopup"); }
    public static void reportFlurryWithGameCount(int playCount) { Recorder.record("GameActivity", "reportFlurryWithGameCount", playCount); }
    public static void reportFlurryWithEvent(String eventName) { Recorder.record("GameActivity", "reportFlurryWithEvent", eventName); }
    public static void showWallAd() { Recorder.record("GameActivity", "showWallAd"); }
    public static void showOptionalAd(int playCount) { Recorder.record("GameActivity", "showOptionalAd", playCount); }
    public static void showOptionalAdRank() { Recorder.record("GameActivity", "showOptionalAdRank"); }
}
