package morvek.bridgetest;

/** The test library's stand-in for the game; see BridgeTestNatives.cpp. */
final class GameLoop {
    private GameLoop() {}

    static native void setUp(int frameWidth, int frameHeight);
    static native void step(int frames);
    static native void endScene();
    static native double elapsed();
    static native int eventCount(String name);
    static native boolean eventsOnGameThread(String name);
    static native String[] takeLogLines();
    static native boolean callHost(String function, double[] numbers, byte[][] texts);
    static native void callEverythingFromLoop(int frames, byte[][] texts);
    static native void callFromNativeThread(int sceneCode, int times);
    static native void useHostClasses(String packagePath, String activity);
}
