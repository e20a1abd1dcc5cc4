package morvek.bridgetest;

import java.nio.charset.StandardCharsets;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.function.Consumer;
import java.util.function.Supplier;

/**
 * Drives the native bridge inside a real VM. Modes:
 *   default  the compiled-in host classes (com.morvek.game), with the test library;
 *   other    host classes named by system properties (org.example.host), with the test library,
 *            loaded through a class loader of their own (see morvek.launcher.Launcher);
 *   shipped  the shipped library alone: it loads with every symbol resolved and binds the
 *            natives of the compiled-in classes, and carries no test entry points.
 * Exits with 1 when a check fails. Run it with -Xcheck:jni: the VM's warnings (a pending
 * exception not checked, local references piling up) fail the test through ctest.
 */
public final class BridgeTest {
    // Japanese, the star sign, a kanji outside the basic plane and an emoji.
    static final String SHARE_TEXT = "ステージ1を 98% クリア★ 𠮷野家で🎮 #Quillbright";
    static final String IMAGE_PATH = "/data/data/com.morvek.game/files/tweet_img.png";
    static final int FRAME_WIDTH = 640;
    static final int FRAME_HEIGHT = 1136;
    static final float WINDOW_WIDTH = 320f;   // design points: fixed width 320
    static final float WINDOW_HEIGHT = 568f;  // 1136 * 320 / 640
    static final double FRAME = 1.0 / 60.0;
    static final double TWEET_DELAY = 0.1;

    private static int failures = 0;

    private BridgeTest() {}

    static void check(boolean ok, String what) {
        if (!ok) {
            failures++;
            System.out.println("FAIL: " + what);
        }
    }

    static void checkEquals(Object expected, Object actual, String what) {
        check(expected == null ? actual == null : expected.equals(actual),
              what + ": expected <" + expected + "> but was <" + actual + ">");
    }

    static byte[] utf8(String s) { return s.getBytes(StandardCharsets.UTF_8); }

    static byte[] raw(int... values) {
        byte[] b = new byte[values.length];
        for (int i = 0; i < values.length; i++) b[i] = (byte) values[i];
        return b;
    }

    static void callHost(String function, double[] numbers, byte[]... texts) {
        check(GameLoop.callHost(function, numbers, texts), "unknown host function " + function);
    }

    static List<String> logLines() { return Arrays.asList(GameLoop.takeLogLines()); }

    static void checkLogged(String line, String what) {
        List<String> lines = logLines();
        check(lines.contains("NativeInterface|" + line), what + ": no log line \"" + line + "\" in " + lines);
    }

    static void runThread(Runnable body) throws InterruptedException {
        Thread t = new Thread(body, "host-callback");
        t.start();
        t.join();
    }

    // ---- calls from the game to the host ------------------------------------------------------

    static final class HostCase {
        final String function;
        final double[] numbers;
        final byte[][] texts;
        final String method;
        final Object[] expected;

        HostCase(String function, double[] numbers, byte[][] texts, String method, Object... expected) {
            this.function = function;
            this.numbers = numbers;
            this.texts = texts;
            this.method = method;
            this.expected = expected;
        }
    }

    static double[] n(double... v) { return v; }
    static byte[][] t(byte[]... v) { return v; }

    static final HostCase[] HOST_CASES = {
        new HostCase("setWindowSize", n(320.5, 568.25), t(), "setWindowSize", 320.5f, 568.25f),
        new HostCase("onSceneEnter", n(4), t(), "onSceneEnter", 4),
        new HostCase("rankingShowLeaderBoard", n(1), t(), "rankingShowLeaderBoard", 1),
        // Beyond 32 bits, so a score cut to an int would show.
        new HostCase("rankingReportScore", n(9876543210123.0, 3), t(), "rankingReportScore", 9876543210123L, 3),
        new HostCase("rankingReportScore", n(98, 2), t(), "rankingReportScore", 98L, 2),
        new HostCase("launchWebView", n(), t(utf8("morvek_appinfo")), "launchWebView", "morvek_appinfo"),
        new HostCase("launchTwitterWithMessage", n(), t(utf8(SHARE_TEXT)), "launchTwitterWithMessage", SHARE_TEXT),
        new HostCase("launchTwitterWithImage", n(), t(utf8(SHARE_TEXT), utf8(IMAGE_PATH)), "launchTwitterWithImage",
                     SHARE_TEXT, IMAGE_PATH),
        new HostCase("launchTwitterWithMessage", n(), t(utf8("")), "launchTwitterWithMessage", ""),
        new HostCase("showReviewPopup", n(), t(), "showReviewPopup"),
        new HostCase("reportFlurryWithGameCount", n(12), t(), "reportFlurryWithGameCount", 12),
        new HostCase("reportFlurryWithEvent", n(), t(utf8("T_GAME_START")), "reportFlurryWithEvent", "T_GAME_START"),
        new HostCase("showWallAd", n(), t(), "showWallAd"),
        new HostCase("showInterstitialAdWithCount", n(7), t(), "showOptionalAd", 7),
        new HostCase("showInterstitialAdEveryTime", n(), t(), "showOptionalAdRank"),
    };

    static void everyFunctionReachesItsMethod(String activity) {
        Recorder.take();
        for (HostCase c : HOST_CASES) {
            callHost(c.function, c.numbers, c.texts);
            List<Recorder.Call> calls = Recorder.take();
            if (calls.size() != 1) {
                check(false, c.function + ": expected one host call, got " + calls);
                continue;
            }
            Recorder.Call call = calls.get(0);
            checkEquals(activity + "." + c.method, call.host + "." + call.method, c.function + " method");
            checkEquals(Arrays.asList(c.expected), call.args, c.function + " arguments");
            checkEquals(Thread.currentThread().getName(), call.thread, c.function + " thread");
        }
    }

    // Ill-formed UTF-8: each maximal bad subpart turns into one U+FFFD, the rest stays.
    static void invalidUtf8BecomesReplacementCharacters() {
        Object[][] cases = {
            {raw('a', 0xFF, 'b'), "a\uFFFDb"},
            {raw(0x80, 'x'), "\uFFFDx"},                          // stray continuation byte
            {raw(0xE3, 0x81), "\uFFFD"},                          // truncated at the end
            {raw(0xE3, 0x81, 'A'), "\uFFFDA"},                    // truncated before ASCII
            {raw(0xC0, 0xAF), "\uFFFD\uFFFD"},                    // overlong '/'
            {raw(0xED, 0xA0, 0x80), "\uFFFD\uFFFD\uFFFD"},        // encoded surrogate
            {raw(0xF4, 0x90, 0x80, 0x80), "\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
            {raw(0xF0, 0xA0, 0xAE, 0xB7), "\uD842\uDFB7"},        // U+20BB7, well formed
        };
        for (Object[] c : cases) {
            callHost("reportFlurryWithEvent", n(), t((byte[]) c[0]));
            List<Recorder.Call> calls = Recorder.take();
            String got = calls.size() == 1 ? (String) calls.get(0).args.get(0) : null;
            checkEquals(c[1], got, "UTF-8 " + Arrays.toString((byte[]) c[0]));
        }
    }

    // 10,010 calls from the game loop inside one native call, then 2,000 from a thread the VM
    // has never seen, which must be detached again when it ends.
    static void repeatedCallsLeaveNothingBehind(String activity) {
        Recorder.take();
        final int frames = 770;  // 13 calls a frame
        GameLoop.callEverythingFromLoop(frames, t(utf8(SHARE_TEXT), utf8(IMAGE_PATH)));
        List<Recorder.Call> calls = Recorder.take();
        checkEquals(frames * 13, calls.size(), "calls from the game loop");
        checkEquals(SHARE_TEXT, calls.get(calls.size() - 4).args.get(0), "text of a late call (reportFlurryWithEvent)");

        GameLoop.callFromNativeThread(5, 2000);
        calls = Recorder.take();
        checkEquals(2000, calls.size(), "calls from a native thread");
        check(calls.stream().allMatch(c -> c.method.equals("onSceneEnter") && c.thread.equals("morvek-native")),
              "native-thread calls arrive on an attached thread named morvek-native");
        boolean stillAttached = Thread.getAllStackTraces().keySet().stream()
                                    .anyMatch(th -> th.getName().equals("morvek-native"));
        check(!stillAttached, "the native thread is detached when it ends");
    }

    // Hosts without the methods, a class that does not exist, methods that throw: every call
    // returns, nothing is recorded, and the bridge still works afterwards.
    static void missingHostMethodsAreNoOps(String packagePath, String activity) {
        Recorder.take();
        logLines();
        String[][] hosts = {{"morvek/bridgetest", "EmptyHost"}, {"morvek/bridgetest", "NoSuchHost"},
                            {"morvek/bridgetest", "ThrowingHost"}};
        for (String[] host : hosts) {
            GameLoop.useHostClasses(host[0], host[1]);
            for (HostCase c : HOST_CASES) callHost(c.function, c.numbers, c.texts);
            GameLoop.callEverythingFromLoop(3, t(utf8(SHARE_TEXT), utf8(IMAGE_PATH)));
            checkEquals(List.of(), Recorder.take(), host[1] + " gets no calls");
            long errors = logLines().stream().filter(l -> l.startsWith("JavaCall|")).count();
            check(errors >= HOST_CASES.length, host[1] + ": the facility logs each failed call, got " + errors);
        }
        GameLoop.useHostClasses(packagePath, activity);
        callHost("onSceneEnter", n(1));
        checkEquals(1, Recorder.take().size(), "calls reach the real host again");
    }

    // ---- calls from the host to the game ------------------------------------------------------

    static void windowSize(Supplier<Float> x, Supplier<Float> y) {
        logLines();
        checkEquals(WINDOW_WIDTH, x.get(), "windowSizeX");
        checkEquals(WINDOW_HEIGHT, y.get(), "windowSizeY");
        List<String> lines = logLines();
        for (String line : new String[] {"windowSizeX", "windowSizeX 320.000000", "windowSizeY", "windowSizeY 568.000000"}) {
            check(lines.contains("NativeInterface|" + line), "log line " + line + " in " + lines);
        }
    }

    static void tweetCompleted(Consumer<Boolean> tweet) throws InterruptedException {
        final String event = "XXXXX";
        logLines();
        runThread(() -> tweet.accept(false));
        checkLogged("ツイートのノルマをこなしていない", "tweetCompleted(false)");
        GameLoop.step(30);
        checkEquals(0, GameLoop.eventCount(event), "tweetCompleted(false) dispatches nothing");

        runThread(() -> tweet.accept(true));
        checkLogged("ツイート完了", "tweetCompleted(true)");
        // The game thread takes the work over on the next frame and counts 0.1 s of frames from
        // there: the event comes on the sixth or seventh frame of 1/60 s.
        int frames = 0;
        while (GameLoop.eventCount(event) == 0 && frames < 60) {
            GameLoop.step(1);
            frames++;
        }
        checkEquals(1, GameLoop.eventCount(event), "tweetCompleted(true) dispatches once");
        double delay = frames * FRAME;
        check(delay > TWEET_DELAY - 1e-6 && delay < TWEET_DELAY + FRAME + 1e-6,
              "XXXXX comes 0.1 s after the callback, came after " + frames + " frames");
        check(GameLoop.eventsOnGameThread(event), "XXXXX is dispatched on the game thread");
        GameLoop.step(60);
        checkEquals(1, GameLoop.eventCount(event), "XXXXX only once");

        // Two completions close together: two timers, two events.
        runThread(() -> tweet.accept(true));
        GameLoop.step(2);
        runThread(() -> tweet.accept(true));
        GameLoop.step(30);
        checkEquals(3, GameLoop.eventCount(event), "every completion dispatches its own XXXXX");
    }

    static void hintNormCompleted(Consumer<Boolean> hint) throws InterruptedException {
        final String event = "ShareDeHint";
        logLines();
        runThread(() -> hint.accept(false));
        checkLogged("ヒントを得るためのノルマをこなしていない", "hintNormCompleted(false)");
        GameLoop.step(10);
        checkEquals(0, GameLoop.eventCount(event), "hintNormCompleted(false) dispatches nothing");

        runThread(() -> hint.accept(true));
        checkLogged("ヒントを得るためのノルマ達成", "hintNormCompleted(true)");
        checkEquals(0, GameLoop.eventCount(event), "nothing happens on the host's thread");
        GameLoop.step(1);
        checkEquals(1, GameLoop.eventCount(event), "ShareDeHint at the next frame");
        check(GameLoop.eventsOnGameThread(event), "ShareDeHint is dispatched on the game thread");
        GameLoop.step(30);
        checkEquals(1, GameLoop.eventCount(event), "ShareDeHint only once");
    }

    // ---- modes --------------------------------------------------------------------------------

    static void defaultHost() throws InterruptedException {
        System.loadLibrary("morvek_jni_test");
        GameLoop.setUp(FRAME_WIDTH, FRAME_HEIGHT);
        everyFunctionReachesItsMethod("MorvekActivity");
        invalidUtf8BecomesReplacementCharacters();
        repeatedCallsLeaveNothingBehind("MorvekActivity");
        missingHostMethodsAreNoOps("com/morvek/game", "MorvekActivity");
        windowSize(com.morvek.game.MorvekActivity::windowSizeX, com.morvek.game.MorvekActivity::windowSizeY);
        tweetCompleted(com.morvek.game.TwitterRewardHelper::tweetCompleted);
        hintNormCompleted(com.morvek.game.HintHelper::hintNormCompleted);
        tweetWithoutRunningScene();
    }

    static void tweetWithoutRunningScene() throws InterruptedException {
        int before = GameLoop.eventCount("XXXXX");
        GameLoop.endScene();
        runThread(() -> com.morvek.game.TwitterRewardHelper.tweetCompleted(true));
        GameLoop.step(30);
        checkEquals(before, GameLoop.eventCount("XXXXX"), "no XXXXX without a running scene");
    }

    // Started with -Dmorvek.jni.package=org.example.host -Dmorvek.jni.activity=GameActivity
    // -Dmorvek.jni.twitterRewardHelper=TweetHelper: the natives are registered on those classes,
    // while the compiled-in classes still find theirs under the exported names. Started through
    // the launcher, so all of these classes live in a class loader of their own.
    static void otherHost() throws InterruptedException {
        System.loadLibrary("morvek_jni_test");
        GameLoop.setUp(FRAME_WIDTH, FRAME_HEIGHT);
        everyFunctionReachesItsMethod("GameActivity");
        check(BridgeTest.class.getClassLoader() != ClassLoader.getSystemClassLoader(),
              "started through the launcher, in a class loader of its own");
        GameLoop.callFromNativeThread(5, 3);
        List<Recorder.Call> calls = Recorder.take();
        checkEquals(3, calls.size(), "calls from a native thread reach the host's classes");
        windowSize(org.example.host.GameActivity::windowSizeX, org.example.host.GameActivity::windowSizeY);
        windowSize(com.morvek.game.MorvekActivity::windowSizeX, com.morvek.game.MorvekActivity::windowSizeY);
        tweetCompleted(org.example.host.TweetHelper::tweetCompleted);
        hintNormCompleted(org.example.host.HintHelper::hintNormCompleted);
    }

    static void shippedLibrary() {
        System.loadLibrary("morvek_jni");
        checkEquals(0f, com.morvek.game.MorvekActivity.windowSizeX(), "windowSizeX before start-up");
        checkEquals(0f, com.morvek.game.MorvekActivity.windowSizeY(), "windowSizeY before start-up");
        com.morvek.game.TwitterRewardHelper.tweetCompleted(false);
        com.morvek.game.HintHelper.hintNormCompleted(false);
        boolean testEntryPoints;
        try {
            GameLoop.elapsed();
            testEntryPoints = true;
        } catch (UnsatisfiedLinkError expected) {
            testEntryPoints = false;
        }
        check(!testEntryPoints, "the shipped library carries no test entry points");
    }

    public static void main(String[] args) throws Exception {
        String mode = args.length > 0 ? args[0] : "default";
        switch (mode) {
            case "default": defaultHost(); break;
            case "other": otherHost(); break;
            case "shipped": shippedLibrary(); break;
            default: throw new IllegalArgumentException("mode: default, other or shipped");
        }
        if (failures > 0) {
            System.out.println(failures + " check(s) failed");
            System.exit(1);
        }
        System.out.println("bridge test (" + mode + "): all checks passed");
    }
}
