// The bridge's facility for calling Java: it keeps the VM the library was loaded by, gives each
// native thread its JNIEnv (attaching threads the VM does not know and detaching them when they
// end), looks classes and static methods up, turns UTF-8 texts into Java strings and makes sure
// no Java exception stays pending and no local reference outlives the call that made it.
//
// Everything here is quiet on failure: a missing class or method, a failed allocation or an
// exception thrown by the Java side is cleared, logged once under the tag "JavaCall", and the
// call becomes a no-op. Nothing throws.
#pragma once

#include <jni.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace morvek::jni {

inline constexpr jint JNI_VERSION = JNI_VERSION_1_6;

// Set by JNI_OnLoad; null before that (and after JNI_OnUnload), when every call is a no-op.
void setJavaVM(JavaVM* vm);
JavaVM* javaVM();

// The calling thread's environment: the VM's own threads have one already; any other thread is
// attached on its first call and detached automatically when it ends. Null without a VM or when
// the VM refuses to attach.
JNIEnv* currentEnv();

// Clears a pending exception and logs it with `context` (its toString()); false when none was
// pending.
bool clearPendingException(JNIEnv* env, const std::string& context);

// A local class reference, or null (logged) when no such class is reachable. Classes the VM's own
// lookup cannot see from a thread attached in native code (it only consults the system class
// loader there) are loaded through the class loader remembered below.
jclass findClass(JNIEnv* env, const char* className);
// Remembers the class loader of `anyHostClass` (called while the library loads, from the host's
// own class) for findClass; forget drops it.
void rememberClassLoader(JNIEnv* env, jclass anyHostClass);
void forgetClassLoader(JNIEnv* env);

// A Java string holding exactly the characters of `utf8` (built from UTF-16; ill-formed bytes
// become U+FFFD). Local reference; null when the VM is out of memory (logged).
jstring newString(JNIEnv* env, std::string_view utf8);
// The text of a Java string as UTF-8; empty for null.
std::string toUtf8(JNIEnv* env, jstring text);

// Owns one local reference and deletes it when it goes out of scope.
template <class T>
class LocalRef {
public:
    LocalRef() = default;
    LocalRef(JNIEnv* env, T ref) : env_(env), ref_(ref) {}
    LocalRef(LocalRef&& other) noexcept : env_(other.env_), ref_(std::exchange(other.ref_, nullptr)) {}
    LocalRef& operator=(LocalRef&& other) noexcept {
        if (this != &other) {
            reset();
            env_ = other.env_;
            ref_ = std::exchange(other.ref_, nullptr);
        }
        return *this;
    }
    LocalRef(const LocalRef&) = delete;
    LocalRef& operator=(const LocalRef&) = delete;
    ~LocalRef() { reset(); }

    T get() const { return ref_; }
    explicit operator bool() const { return ref_ != nullptr; }
    void reset() {
        if (ref_) env_->DeleteLocalRef(ref_);
        ref_ = nullptr;
    }

private:
    JNIEnv* env_ = nullptr;
    T ref_ = nullptr;
};

// One call of a static Java method. The constructor looks the class and the method up; when
// either is missing the call is false and invoking it does nothing. Strings made with string()
// and the class reference are released when the call goes out of scope, so calls repeated on a
// thread that never returns to Java (the game loop) leave no local references behind.
//
//     StaticCall call(className, "launchWebView", "(Ljava/lang/String;)V");
//     if (jstring key = call.string(pageKey)) call.invokeVoid(key);
//
// Arguments travel as JNI expects them through the variable argument list: jint, jlong, jdouble
// (a float parameter is passed as a double), jboolean and references.
class StaticCall {
public:
    // On the calling thread's environment (see currentEnv).
    StaticCall(std::string className, const char* method, const char* signature);
    StaticCall(JNIEnv* env, std::string className, const char* method, const char* signature);
    ~StaticCall();
    StaticCall(const StaticCall&) = delete;
    StaticCall& operator=(const StaticCall&) = delete;

    explicit operator bool() const { return method_ != nullptr; }
    JNIEnv* env() const { return env_; }

    // A Java string owned by this call; null when it could not be made (the call should stop).
    jstring string(std::string_view utf8);

    template <class... Args>
    void invokeVoid(Args... args) {
        if (!method_) return;
        env_->CallStaticVoidMethod(class_, method_, args...);
        clearPendingException(env_, where());
    }

    // The result is a local reference the caller owns (wrap it in a LocalRef).
    template <class... Args>
    jobject invokeObject(Args... args) {
        if (!method_) return nullptr;
        jobject result = env_->CallStaticObjectMethod(class_, method_, args...);
        if (clearPendingException(env_, where())) return nullptr;
        return result;
    }

private:
    void lookUp(const char* method, const char* signature);
    std::string where() const;

    JNIEnv* env_ = nullptr;
    std::string className_;
    const char* methodName_ = "";
    jclass class_ = nullptr;
    jmethodID method_ = nullptr;
    std::vector<jstring> strings_;
};

}  // namespace morvek::jni
