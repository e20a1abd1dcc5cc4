package morvek.bridgetest;

import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;

/** Every call the native side makes into a test host, in order, with the calling thread. */
public final class Recorder {
    public static final class Call {
        public final String host;
        public final String method;
        public final List<Object> args;
        public final String thread;

        Call(String host, String method, Object[] args, String thread) {
            this.host = host;
            this.method = method;
            this.args = Arrays.asList(args);
            this.thread = thread;
        }

        @Override
        public String toString() {
            return host + "." + method + args + " on " + thread;
        }
    }

    private static final List<Call> calls = new ArrayList<>();

    private Recorder() {}

    public static synchronized void record(String host, String method, Object... args) {
        calls.add(new Call(host, method, args, Thread.currentThread().getName()));
    }

    /** The calls so far, emptying the record. */
    public static synchronized List<Call> take() {
        List<Call> taken = new ArrayList<>(calls);
        calls.clear();
        return taken;
    }
}
