package org.example.host;

/** Test host helper: the native side implements its completion callback. */
public final class TweetHelper {
    private TweetHelper() {}

    public static native void tweetCompleted(boolean done);
}
