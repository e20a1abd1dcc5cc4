/*
 * Carries a native call into Java and cleans up after it. setJavaVM has to come first, because
 * currentEnv obtains a thread's environment from the stored VM and yields null without one. A
 * StaticCall takes that environment, finds its class through findClass and then its method, makes
 * its strings with newString, and after the invocation hands a thrown exception to
 * clearPendingException. The VM pointer and the class loader are shared between threads, the first
 * as an atomic and the second under a mutex, whereas environments and local references belong to
 * the thread that obtained them.
 */
#include "bridge/jni/JavaCall.h"

#include <algorithm>
#include <atomic>
#include <mutex>

#include "bridge/jni/Utf16.h"
#include "engine/core/Log.h"

namespace morvek::jni {

namespace {

constexpr const char* LOG_TAG = "JavaCall";
constexpr const char* ATTACHED_THREAD_NAME = "morvek-native";

std::atomic<JavaVM*> theVM{nullptr};

// Detaches the thread at its end, but only when this facility attached it: a thread the VM
// started (or that someone else attached) stays as it was.
struct ThreadAttachment {
    JavaVM* vm = nullptr;
    ~ThreadAttachment() {
        // The comparison fails once setJavaVM has cleared or replaced the VM, so a thread ending
        // after that makes no call through the old pointer.
        if (vm && vm == theVM.load()) vm->DetachCurrentThread();
    }
};
thread_local ThreadAttachment attachment;

// The host's class loader and ClassLoader.loadClass, both global for the life of the VM.
std::mutex loaderMutex;
jobject classLoader = nullptr;
jmethodID loadClassMethod = nullptr;

// Android's jni.h declares the first parameter as JNIEnv**, the desktop JDK's as void**, hence the
// two forms.
jint attach(JavaVM* vm, JNIEnv** env, JavaVMAttachArgs* args) {
#if defined(__ANDROID__)
    return vm->AttachCurrentThread(env, args);
#else
    return vm->AttachCurrentThread(reinterpret_cast<void**>(env), args);
#endif
}

// Throwable.toString(), read with the exception already cleared.
std::string describe(JNIEnv* env, jthrowable error) {
    LocalRef<jclass> type(env, env->GetObjectClass(error));
    jmethodID toString = env->GetMethodID(type.get(), "toString", "()Ljava/lang/String;");
    // A failed lookup or a throwing toString() raises a new exception. It is cleared on the spot
    // and replaced by a fixed text, so that logging one error cannot leave another pending.
    if (!toString) {
        env->ExceptionClear();
        return "(exception)";
    }
    LocalRef<jstring> text(env, static_cast<jstring>(env->CallObjectMethod(error, toString)));
    if (env->ExceptionCheck()) {
        env->ExceptionClear();
        return "(exception)";
    }
    return toUtf8(env, text.get());
}

void logThrowable(JNIEnv* env, jthrowable error, const std::string& context) {
    const std::string text = describe(env, error);
    engine::logMessage(engine::LogLevel::Error, LOG_TAG, "%s: %s", context.c_str(), text.c_str());
}

// FindClass takes names with slashes, ClassLoader.loadClass takes them with dots: "a/b/C" becomes
// "a.b.C".
std::string dotted(std::string name) {
    std::replace(name.begin(), name.end(), '/', '.');
    return name;
}

// Returns a local reference the caller owns, or null. After null an exception may still be
// pending, which findClass clears.
jclass loadThroughHostLoader(JNIEnv* env, const char* className) {
    // A local reference of our own, so the lock is not held while Java runs (loading a class
    // may run its initialiser, which may call back into native code).
    LocalRef<jobject> loader;
    jmethodID loadClass = nullptr;
    {
        std::lock_guard<std::mutex> lock(loaderMutex);
        if (!classLoader) return nullptr;
        // The local reference also keeps the loader alive if forgetClassLoader deletes the global
        // one while loadClass is running.
        loader = LocalRef<jobject>(env, env->NewLocalRef(classLoader));
        loadClass = loadClassMethod;
    }
    if (!loader) return nullptr;
    LocalRef<jstring> name(env, env->NewStringUTF(dotted(className).c_str()));
    if (!name) return nullptr;  // the caller clears the pending OutOfMemoryError
    auto found = static_cast<jclass>(env->CallObjectMethod(loader.get(), loadClass, name.get()));
    if (env->ExceptionCheck()) return nullptr;  // ClassNotFoundException: the caller clears it
    return found;
}

}  // namespace

void setJavaVM(JavaVM* vm) {
    theVM.store(vm);
}

JavaVM* javaVM() {
    return theVM.load();
}

JNIEnv* currentEnv() {
    JavaVM* vm = theVM.load();
    if (!vm) return nullptr;
    JNIEnv* env = nullptr;
    const jint state = vm->GetEnv(reinterpret_cast<void**>(&env), JNI_VERSION);
    if (state == JNI_OK) return env;
    // Only a detached thread can be helped by attaching; another status, such as an unsupported
    // version, ends here.
    if (state != JNI_EDETACHED) {
        engine::logMessage(engine::LogLevel::Error, LOG_TAG, "GetEnv failed (%d)", int(state));
        return nullptr;
    }
    JavaVMAttachArgs args{JNI_VERSION, const_cast<char*>(ATTACHED_THREAD_NAME), nullptr};
    if (attach(vm, &env, &args) != JNI_OK) {
        engine::logMessage(engine::LogLevel::Error, LOG_TAG, "could not attach the thread to the Java VM");
        return nullptr;
    }
    // Reached only when this call did the attaching. A thread that GetEnv already knew returned
    // earlier, so its attachment stays empty and its end detaches nothing.
    attachment.vm = vm;
    return env;
}

bool clearPendingException(JNIEnv* env, const std::string& context) {
    if (!env->ExceptionCheck()) return false;
    LocalRef<jthrowable> error(env, env->ExceptionOccurred());
    // The exception is saved first and cleared before logging, because describe calls Java
    // methods, which JNI forbids while an exception is pending.
    env->ExceptionClear();
    logThrowable(env, error.get(), context);
    return true;
}

jclass findClass(JNIEnv* env, const char* className) {
    jclass found = env->FindClass(className);
    if (found) return found;
    // Not visible to this thread's lookup: try the host's loader before reporting the first error.
    LocalRef<jthrowable> first(env, env->ExceptionOccurred());
    env->ExceptionClear();
    found = loadThroughHostLoader(env, className);
    if (found) return found;
    env->ExceptionClear();  // the loader's own ClassNotFoundException says the same
    if (first) logThrowable(env, first.get(), std::string("class ") + className);
    return nullptr;
}

void rememberClassLoader(JNIEnv* env, jclass anyHostClass) {
    // A jclass is itself a Java object, so its class is java.lang.Class, where getClassLoader is
    // declared.
    LocalRef<jclass> classClass(env, env->GetObjectClass(anyHostClass));
    jmethodID getLoader = env->GetMethodID(classClass.get(), "getClassLoader", "()Ljava/lang/ClassLoader;");
    if (clearPendingException(env, "Class.getClassLoader")) return;
    LocalRef<jobject> loader(env, env->CallObjectMethod(anyHostClass, getLoader));
    if (clearPendingException(env, "Class.getClassLoader") || !loader) return;
    LocalRef<jclass> loaderClass(env, env->GetObjectClass(loader.get()));
    jmethodID loadClass =
        env->GetMethodID(loaderClass.get(), "loadClass", "(Ljava/lang/String;)Ljava/lang/Class;");
    if (clearPendingException(env, "ClassLoader.loadClass")) return;
    // The global reference is made before the old one is dropped, so a failure up to this point
    // leaves the previously remembered loader in place. It also keeps the loader's class from
    // being unloaded, on which the stored method ID depends.
    jobject global = env->NewGlobalRef(loader.get());
    if (!global) return;
    std::lock_guard<std::mutex> lock(loaderMutex);
    if (classLoader) env->DeleteGlobalRef(classLoader);
    classLoader = global;
    loadClassMethod = loadClass;
}

void forgetClassLoader(JNIEnv* env) {
    std::lock_guard<std::mutex> lock(loaderMutex);
    if (classLoader) env->DeleteGlobalRef(classLoader);
    classLoader = nullptr;
    loadClassMethod = nullptr;
}

jstring newString(JNIEnv* env, std::string_view utf8) {
    const std::u16string units = utf8ToUtf16(utf8);
    static_assert(sizeof(jchar) == sizeof(char16_t));
    // NewString takes UTF-16 with a length. NewStringUTF would expect modified UTF-8, which
    // encodes U+0000 and characters beyond U+FFFF differently: U+1F600 is four bytes in UTF-8 and
    // becomes the two units D83D DE00 here.
    jstring text = env->NewString(reinterpret_cast<const jchar*>(units.data()), jsize(units.size()));
    if (clearPendingException(env, "NewString")) return nullptr;
    return text;
}

std::string toUtf8(JNIEnv* env, jstring text) {
    if (!text) return {};
    // The length counts UTF-16 units, not characters, which is the size GetStringRegion needs for
    // its buffer.
    const jsize length = env->GetStringLength(text);
    std::u16string units(std::size_t(length), u'\0');
    env->GetStringRegion(text, 0, length, reinterpret_cast<jchar*>(units.data()));
    if (clearPendingException(env, "GetStringRegion")) return {};
    return utf16ToUtf8(units);
}

StaticCall::StaticCall(std::string className, const char* method, const char* signature)
    : StaticCall(currentEnv(), std::move(className), method, signature) {}

StaticCall::StaticCall(JNIEnv* env, std::string className, const char* method, const char* signature)
    : env_(env), className_(std::move(className)), methodName_(method) {
    if (env_) lookUp(method, signature);
}

// Leaves method_ null if either lookup fails, and the other members test that one field. A missing
// class has already been logged by findClass.
void StaticCall::lookUp(const char* method, const char* signature) {
    class_ = findClass(env_, className_.c_str());
    if (!class_) return;
    method_ = env_->GetStaticMethodID(class_, method, signature);
    if (!method_) clearPendingException(env_, where() + signature);
}

// Local references are valid only on their own thread, so the object must be created, used and
// destroyed on the same one.
StaticCall::~StaticCall() {
    if (!env_) return;
    for (jstring s : strings_) env_->DeleteLocalRef(s);
    if (class_) env_->DeleteLocalRef(class_);
}

// Also returns null when the method was not found, so no string is built for a call that cannot
// happen.
jstring StaticCall::string(std::string_view utf8) {
    if (!method_) return nullptr;
    jstring text = newString(env_, utf8);
    if (text) strings_.push_back(text);
    return text;
}

std::string StaticCall::where() const {
    return className_ + "." + methodName_;
}

}  // namespace morvek::jni
