package morvek.bridgetest;

/** A host that offers none of the methods the game calls: some are missing, the rest have the
 *  wrong signature or are not static. */
public final class EmptyHost {
    private EmptyHost() {}

    public static void onSceneEnter(long sceneCode) { Recorder.record("EmptyHost", "onSceneEnter", sceneCode); }
    public static int showWallAd() { Recorder.record("EmptyHost", "showWallAd"); return 0; }
    public static void setWindowSize(double width, double height) { Recorder.record("EmptyHost", "setWindowSize"); }
    public static void launchWebView(CharSequence key) { Recorder.record("EmptyHost", "launchWebView"); }
    public void showReviewPopup() { Recorder.record("EmptyHost", "showReviewPopup"); }
}
