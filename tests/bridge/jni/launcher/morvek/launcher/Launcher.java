package morvek.launcher;

import java.io.File;
import java.lang.reflect.Method;
import java.net.URL;
import java.net.URLClassLoader;

/**
 * Runs the bridge test with the host's classes in a class loader of their own, as an Android
 * application's classes are: a thread attached from native code cannot find them through the
 * system class loader, so the bridge has to go through the host's loader.
 * Arguments: the classes folder, then the test's own arguments.
 */
public final class Launcher {
    private Launcher() {}

    public static void main(String[] args) throws Exception {
        URL classes = new File(args[0]).toURI().toURL();
        try (URLClassLoader loader = new URLClassLoader(new URL[] {classes}, Launcher.class.getClassLoader())) {
            Class<?> test = Class.forName("morvek.bridgetest.BridgeTest", true, loader);
            Method main = test.getMethod("main", String[].class);
            String[] rest = new String[args.length - 1];
            System.arraycopy(args, 1, rest, 0, rest.length);
            main.invoke(null, (Object) rest);
        }
    }
}
