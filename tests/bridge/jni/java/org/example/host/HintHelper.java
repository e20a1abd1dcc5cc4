package org.example.host;

/** Test host helper: the native side implements its completion callback. */
public final class HintHelper {
    private HintHelper() {}

    public static native void hintNormCompleted(boolean done);
}
