package com.morvek.game;

import morvek.bridgetest.Recorder;

/** Test host activity: records every call it gets. */
public final class MorvekActivity {
    private MorvekActivity() {}

    public static native float windowSizeX();
    public static native float windowSizeY();

    public static void setWindowSize(float width, float height) { Recorder.record("MorvekActivity", "setWindowSize", width, height); }
    public static void onSceneEnter(int sceneCode) { Recorder.record("MorvekActivity", "onSceneEnter", sceneCode); }
    public static void rankingShowLeaderBoard(int board) { Recorder.record("MorvekActivity", "rankingShowLeaderBoard", board); }
    public static void rankingReportScore(long score, int board) { Recorder.record("MorvekActivity", "rankingReportScore", score, board); }
    public static void launchWebView(String pageKey) { Recorder.record("MorvekActivity", "launchWebView", pageKey); }
    public static void launchTwitterWithMessage(String message) { Recorder.record("MorvekActivity", "launchTwitterWithMessage", message); }
    public static void launchTwitterWithImage(String message, String imagePath) {
        Recorder.record("MorvekActivity", "launchTwitterWithImage", message, imagePath);
    }
    public static void showReviewPopup() { Recorder.record("MorvekActivity", "showReviewPopup"); }
    public static void reportFlurryWithGameCount(int playCount) { Recorder.record("MorvekActivity", "reportFlurryWithGameCount", playCount); }
    public static void reportFlurryWithEvent(String eventName) { Recorder.record("MorvekActivity", "reportFlurryWithEvent", eventName); }
    public static void showWallAd() { Recorder.record("MorvekActivity", "showWallAd"); }
    public static void showOptionalAd(int playCount) { Recorder.record("MorvekActivity", "showOptionalAd", playCount); }
    public static void showOptionalAdRank() { Recorder.record("MorvekActivity", "showOptionalAdRank"); }
}
