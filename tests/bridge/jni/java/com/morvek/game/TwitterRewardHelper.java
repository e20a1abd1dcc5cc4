package com.morvek.game;

/** Test host helper: the native side implements its completion callback. */
public final class TwitterRewardHelper {
    private TwitterRewardHelper() {}

    public static native void tweetCompleted(boolean done);
}
