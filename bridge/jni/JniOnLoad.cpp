// The library's life with the VM. Loading it from Java is what makes the Java host the game's
// host: JNI_OnLoad keeps the VM, reads the host's class names, binds the native methods and
// installs the JNI host services before any game code runs. A program that never loads it
// (the desktop build) keeps the desktop host.
#include <jni.h>

#include "bridge/HostServices.h"
#include "bridge/jni/HostCallbacks.h"
#include "bridge/jni/JavaCall.h"
#include "bridge/jni/JniHost.h"
#include "bridge/jni/JniSettings.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

using namespace morvek::jni;

extern "C" {

JNIEXPORT jint JNICALL JNI_OnLoad(JavaVM* vm, void*) {
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION) != JNI_OK) return JNI_ERR;
    setJavaVM(vm);
    setHostClasses(hostClassesFromProperties(env));
    const HostClasses& classes = hostClasses();
    // Threads attached later from native code only see the system class loader; the activity's
    // loader is the one that knows the host's classes.
    if (LocalRef<jclass> activity(env, findClass(env, classes.activityClass().c_str())); activity) {
        rememberClassLoader(env, activity.get());
    }
    // The host's callbacks reach the director from threads of their own; making it here, before
    // any of them can run, keeps its lazy creation off those threads.
    engine::Director::getInstance();
    const int bound = registerHostNatives(env);
    morvek::setHostServices(&jniHost());
    engine::logMessage(engine::LogLevel::Debug, "NativeInterface", "Java host %s, %d native methods bound",
                       classes.activityClass().c_str(), bound);
    return JNI_VERSION;
}

JNIEXPORT void JNICALL JNI_OnUnload(JavaVM* vm, void*) {
    if (&morvek::hostServices() == &jniHost()) morvek::setHostServices(nullptr);
    JNIEnv* env = nullptr;
    if (vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION) == JNI_OK) forgetClassLoader(env);
    setJavaVM(nullptr);
}

}  // extern "C"
