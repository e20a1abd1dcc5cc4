/*
 * Receives calls from the host's Java classes and answers them with window sizes from the Director
 * or with custom events sent to the game. The exported symbols at the end and the methods bound by
 * registerHostNatives lead to the same four functions, so both routes behave alike. The size
 * getters answer on the calling thread, while the completion functions only log there and queue
 * the rest through the Scheduler. registerHostNatives reads the class names from hostClasses when
 * it runs, so they have to be set before.
 */
#include "bridge/jni/HostCallbacks.h"

#include <atomic>
#include <string>

#include "bridge/jni/JavaCall.h"
#include "bridge/jni/JniSettings.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"

namespace morvek::jni {

namespace {

constexpr const char* LOG_TAG = "NativeInterface";

// The scheduler target of the tweet timers; each timer has a key of its own so that two
// completions in a row dispatch twice.
char tweetTimerTarget;
std::atomic<unsigned> tweetTimerCount{0};

// Passes the line as an argument to "%s", so a percent sign in it is not taken for a format.
void logDebug(const char* line) {
    engine::logMessage(engine::LogLevel::Debug, LOG_TAG, "%s", line);
}

jfloat JNICALL nativeWindowSizeX(JNIEnv*, jobject) {
    return windowSizeX();
}
jfloat JNICALL nativeWindowSizeY(JNIEnv*, jobject) {
    return windowSizeY();
}
void JNICALL nativeTweetCompleted(JNIEnv*, jobject, jboolean done) {
    tweetCompleted(done == JNI_TRUE);
}
void JNICALL nativeHintNormCompleted(JNIEnv*, jobject, jboolean done) {
    hintNormCompleted(done == JNI_TRUE);
}

// Binds the methods in separate RegisterNatives calls, because one call for the whole table would
// fail as a unit. If a class declares only the second of two methods, the first attempt fails, the
// second succeeds and the result is 1.
int registerOn(JNIEnv* env, const std::string& className, const JNINativeMethod* methods, int count) {
    LocalRef<jclass> type(env, findClass(env, className.c_str()));
    if (!type) return 0;
    int bound = 0;
    for (int i = 0; i < count; ++i) {
        if (env->RegisterNatives(type.get(), &methods[i], 1) == JNI_OK) {
            ++bound;
        } else {
            // A failed registration leaves a Java exception pending, which has to be cleared
            // before the next RegisterNatives call.
            clearPendingException(env, "RegisterNatives " + className + "." + methods[i].name);
        }
    }
    return bound;
}

}  // namespace

float windowSizeX() {
    logDebug("windowSizeX");
    const float width = engine::Director::getInstance()->getWinSize().width;
    engine::logMessage(engine::LogLevel::Debug, LOG_TAG, "windowSizeX %f", width);
    return width;
}

float windowSizeY() {
    logDebug("windowSizeY");
    const float height = engine::Director::getInstance()->getWinSize().height;
    engine::logMessage(engine::LogLevel::Debug, LOG_TAG, "windowSizeY %f", height);
    return height;
}

void tweetCompleted(bool done) {
    if (!done) {
        logDebug("ツイートのノルマをこなしていない");
        return;
    }
    logDebug("ツイート完了");
    engine::Director::getInstance()->getScheduler()->runOnMainThread([] {
        engine::Director* director = engine::Director::getInstance();
        // Tested when the queued task runs, not when Java reports the tweet. Without a scene at
        // that moment the completion is dropped, not kept for a later scene.
        if (!director->getRunningScene()) return;
        // The counter goes up before it is read, so the first key is "tweetCompleted.1" and the
        // next "tweetCompleted.2". A shared key could make the second timer collide with one still
        // waiting.
        const std::string key = "tweetCompleted." + std::to_string(++tweetTimerCount);
        director->getScheduler()->schedule(
            [](float) {
                engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(
                    TWEET_COMPLETED_EVENT);
            },
            &tweetTimerTarget, TWEET_COMPLETED_DELAY, 0, 0.f, false, key);
    });
}

void hintNormCompleted(bool done) {
    if (!done) {
        logDebug("ヒントを得るためのノルマをこなしていない");
        return;
    }
    logDebug("ヒントを得るためのノルマ達成");
    // Unlike the tweet path, this one neither checks for a running scene nor starts a timer: the
    // event goes out as soon as the queued task runs.
    engine::Director::getInstance()->getScheduler()->runOnMainThread([] {
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(HINT_COMPLETED_EVENT);
    });
}

int registerHostNatives(JNIEnv* env) {
    const HostClasses& classes = hostClasses();
    static const JNINativeMethod activityMethods[] = {
        {const_cast<char*>("windowSizeX"), const_cast<char*>("()F"),
         reinterpret_cast<void*>(&nativeWindowSizeX)},
        {const_cast<char*>("windowSizeY"), const_cast<char*>("()F"),
         reinterpret_cast<void*>(&nativeWindowSizeY)},
    };
    static const JNINativeMethod tweetMethods[] = {
        {const_cast<char*>("tweetCompleted"), const_cast<char*>("(Z)V"),
         reinterpret_cast<void*>(&nativeTweetCompleted)},
    };
    static const JNINativeMethod hintMethods[] = {
        {const_cast<char*>("hintNormCompleted"), const_cast<char*>("(Z)V"),
         reinterpret_cast<void*>(&nativeHintNormCompleted)},
    };
    // The sum is 4 when everything binds (2 + 1 + 1). A class that cannot be found adds 0 and does
    // not stop the others.
    return registerOn(env, classes.activityClass(), activityMethods, 2) +
           registerOn(env, classes.twitterRewardHelperClass(), tweetMethods, 1) +
           registerOn(env, classes.hintHelperClass(), hintMethods, 1);
}

}  // namespace morvek::jni

// ---- the exported names for the compiled-in classes ----------------------------------------
// MORVEK_JNI_*_SYMBOL are the mangled "Java_<package>_<Class>" prefixes worked out by CMake.
#define MORVEK_JNI_PASTE(prefix, method) prefix##_##method
// The extra macro level lets the prefix expand before ## joins it. Pasting directly would produce
// the literal name MORVEK_JNI_ACTIVITY_SYMBOL_windowSizeX, which the VM would not look for.
#define MORVEK_JNI_NAME(prefix, method) MORVEK_JNI_PASTE(prefix, method)

extern "C" {

JNIEXPORT jfloat JNICALL MORVEK_JNI_NAME(MORVEK_JNI_ACTIVITY_SYMBOL, windowSizeX)(JNIEnv*, jobject) {
    return morvek::jni::windowSizeX();
}

JNIEXPORT jfloat JNICALL MORVEK_JNI_NAME(MORVEK_JNI_ACTIVITY_SYMBOL, windowSizeY)(JNIEnv*, jobject) {
    return morvek::jni::windowSizeY();
}

JNIEXPORT void JNICALL MORVEK_JNI_NAME(MORVEK_JNI_TWITTER_HELPER_SYMBOL, tweetCompleted)(JNIEnv*, jobject,
                                                                                         jboolean done) {
    morvek::jni::tweetCompleted(done == JNI_TRUE);
}

JNIEXPORT void JNICALL MORVEK_JNI_NAME(MORVEK_JNI_HINT_HELPER_SYMBOL, hintNormCompleted)(JNIEnv*, jobject,
                                                                                         jboolean done) {
    morvek::jni::hintNormCompleted(done == JNI_TRUE);
}

}  // extern "C"
