/*
 * Holds the process's one set of host class names and builds new sets by laying Java system
 * properties over the compiled-in defaults. hostClassesFromProperties only returns a set; it takes
 * effect once handed to setHostClasses, after which hostClasses gives out a reference to the
 * shared copy. The copy is replaced without a lock, so it must be settled before other threads
 * read it.
 */
#include "bridge/jni/JniSettings.h"

#include <algorithm>

#include "bridge/jni/JavaCall.h"

namespace morvek::jni {

namespace {

// Built on first use, so a reader that comes before setHostClasses gets the defaults.
HostClasses& installed() {
    static HostClasses classes = defaultHostClasses();
    return classes;
}

std::string slashed(std::string name) {
    std::replace(name.begin(), name.end(), '.', '/');
    while (!name.empty() && name.back() == '/') name.pop_back();
    // qualified adds its own separator, so "org.example.app." must end up as "org/example/app".
    return name;
}

// System.getProperty(key), or empty text when unset (or when anything goes wrong).
std::string systemProperty(JNIEnv* env, const char* key) {
    StaticCall call(env, "java/lang/System", "getProperty", "(Ljava/lang/String;)Ljava/lang/String;");
    if (!call) return {};
    jstring jkey = call.string(key);
    if (!jkey) return {};
    LocalRef<jstring> value(env, static_cast<jstring>(call.invokeObject(jkey)));
    return value ? toUtf8(env, value.get()) : std::string();
}

void overrideWith(JNIEnv* env, const char* key, std::string& field, bool isPackage) {
    std::string value = systemProperty(env, key);
    // A property set to empty text counts as unset and leaves the default in place.
    if (value.empty()) return;
    field = isPackage ? slashed(std::move(value)) : std::move(value);
}

}  // namespace

std::string HostClasses::qualified(const std::string& simpleName) const {
    return packagePath.empty() ? simpleName : packagePath + "/" + simpleName;
}

HostClasses defaultHostClasses() {
    return {MORVEK_JNI_PACKAGE, MORVEK_JNI_ACTIVITY, MORVEK_JNI_TWITTER_HELPER, MORVEK_JNI_HINT_HELPER};
}

void setHostClasses(const HostClasses& classes) {
    installed() = classes;
}

const HostClasses& hostClasses() {
    return installed();
}

HostClasses hostClassesFromProperties(JNIEnv* env) {
    HostClasses classes = defaultHostClasses();
    overrideWith(env, PROPERTY_PACKAGE, classes.packagePath, true);
    overrideWith(env, PROPERTY_ACTIVITY, classes.activity, false);
    overrideWith(env, PROPERTY_TWITTER_HELPER, classes.twitterRewardHelper, false);
    overrideWith(env, PROPERTY_HINT_HELPER, classes.hintHelper, false);
    return classes;
}

}  // namespace morvek::jni
