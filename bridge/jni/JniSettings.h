// Which Java classes the bridge talks to: the host activity (whose static methods serve the
// game and which declares windowSizeX and windowSizeY), the reward helper declaring
// tweetCompleted and the hint helper declaring hintNormCompleted.
//
// The defaults are compiled in (CMake cache variables MORVEK_JNI_PACKAGE, MORVEK_JNI_ACTIVITY,
// MORVEK_JNI_TWITTER_HELPER, MORVEK_JNI_HINT_HELPER); the exported native symbols
// (Java_<package>_<Class>_<method>) are named after them. A host with other names sets the Java
// system properties below before System.loadLibrary; JNI_OnLoad reads them and registers the
// native methods on the classes they name.
//
// Life cycle: set while the library loads (or by a test before the first call), then read
// only, from any thread.
#pragma once

#include <jni.h>

#include <string>

namespace morvek::jni {

// System properties read at load time; a package may be written "org.example.app" or
// "org/example/app".
inline constexpr const char* PROPERTY_PACKAGE = "morvek.jni.package";
inline constexpr const char* PROPERTY_ACTIVITY = "morvek.jni.activity";
inline constexpr const char* PROPERTY_TWITTER_HELPER = "morvek.jni.twitterRewardHelper";
inline constexpr const char* PROPERTY_HINT_HELPER = "morvek.jni.hintHelper";

struct HostClasses {
    std::string packagePath;  // slashes: "com/morvek/game"
    std::string activity;     // simple names: "MorvekActivity"
    std::string twitterRewardHelper;
    std::string hintHelper;

    // "com/morvek/game/MorvekActivity": the form FindClass takes.
    std::string qualified(const std::string& simpleName) const;
    std::string activityClass() const { return qualified(activity); }
    std::string twitterRewardHelperClass() const { return qualified(twitterRewardHelper); }
    std::string hintHelperClass() const { return qualified(hintHelper); }
};

// The compiled-in names.
HostClasses defaultHostClasses();

void setHostClasses(const HostClasses& classes);
const HostClasses& hostClasses();

// The compiled-in names overridden by whichever of the system properties are set.
HostClasses hostClassesFromProperties(JNIEnv* env);

}  // namespace morvek::jni
