package morvek.bridgetest;

/** A host whose methods fail with an exception. */
public final class ThrowingHost {
    private ThrowingHost() {}

    public static void onSceneEnter(int sceneCode) { throw new IllegalStateException("no scene " + sceneCode); }
    public static void launchWebView(String key) { throw new IllegalArgumentException(key); }
}
