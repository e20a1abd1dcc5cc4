// Native methods of the Java test driver (morvek.bridgetest.GameLoop), built only into the test
// library: they stand in for the game — a director with a view, a scene and a 1/60 s main loop
// on the Java thread that calls them — and call the game's host functions with what Java
// hands them. Texts arrive as UTF-8 byte arrays so that Java can send any bytes at all.
#include <jni.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bridge/NativeInterface.h"
#include "bridge/jni/JavaCall.h"
#include "bridge/jni/JniSettings.h"
#include "engine/core/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Scheduler.h"
#include "engine/scene/View.h"

namespace {

using morvek::jni::LocalRef;

constexpr float FRAME_DT = 1.f / 60.f;
constexpr float DESIGN_WIDTH = 320.f;
constexpr float DESIGN_HEIGHT = 480.f;
const char* const WATCHED_EVENTS[] = {"XXXXX", "ShareDeHint"};

struct EventRecord {
    int count = 0;
    bool allOnGameThread = true;
};

std::thread::id gameThread;
std::map<std::string, EventRecord> events;

std::mutex logMutex;
std::vector<std::string> logLines;  // "tag|line"

std::string bytes(JNIEnv* env, jbyteArray array) {
    if (!array) return {};
    const jsize n = env->GetArrayLength(array);
    std::string text(std::size_t(n), '\0');
    env->GetByteArrayRegion(array, 0, n, reinterpret_cast<jbyte*>(text.data()));
    return text;
}

std::string utf(JNIEnv* env, jstring s) {
    return morvek::jni::toUtf8(env, s);
}

struct Args {
    std::vector<double> numbers;
    std::vector<std::string> texts;
    int i(std::size_t k) const { return k < numbers.size() ? int(numbers[k]) : 0; }
    long long l(std::size_t k) const { return k < numbers.size() ? (long long)numbers[k] : 0; }
    float f(std::size_t k) const { return k < numbers.size() ? float(numbers[k]) : 0.f; }
    const char* t(std::size_t k) const { return k < texts.size() ? texts[k].c_str() : nullptr; }
};

// Every host function by its game-side name.
const std::map<std::string, std::function<void(const Args&)>>& hostFunctions() {
    static const std::map<std::string, std::function<void(const Args&)>> table = {
        {"setWindowSize", [](const Args& a) { setWindowSize(a.f(0), a.f(1)); }},
        {"onSceneEnter", [](const Args& a) { onSceneEnter(a.i(0)); }},
        {"rankingShowLeaderBoard", [](const Args& a) { rankingShowLeaderBoard(a.i(0)); }},
        {"rankingReportScore", [](const Args& a) { rankingReportScore(a.l(0), a.i(1)); }},
        {"launchWebView", [](const Args& a) { launchWebView(a.t(0)); }},
        {"launchTwitterWithMessage", [](const Args& a) { launchTwitterWithMessage(a.t(0)); }},
        {"launchTwitterWithImage", [](const Args& a) { launchTwitterWithImage(a.t(0), a.t(1)); }},
        {"showReviewPopup", [](const Args&) { showReviewPopup(); }},
        {"reportFlurryWithGameCount", [](const Args& a) { reportFlurryWithGameCount(a.i(0)); }},
        {"reportFlurryWithEvent", [](const Args& a) { reportFlurryWithEvent(a.t(0)); }},
        {"showWallAd", [](const Args&) { showWallAd(); }},
        {"showInterstitialAdWithCount", [](const Args& a) { showInterstitialAdWithCount(a.i(0)); }},
        {"showInterstitialAdEveryTime", [](const Args&) { showInterstitialAdEveryTime(); }},
    };
    return table;
}

Args readArgs(JNIEnv* env, jdoubleArray numbers, jobjectArray texts) {
    Args args;
    if (numbers) {
        args.numbers.resize(std::size_t(env->GetArrayLength(numbers)));
        env->GetDoubleArrayRegion(numbers, 0, jsize(args.numbers.size()), args.numbers.data());
    }
    if (texts) {
        const jsize n = env->GetArrayLength(texts);
        for (jsize k = 0; k < n; ++k) {
            LocalRef<jbyteArray> text(env, static_cast<jbyteArray>(env->GetObjectArrayElement(texts, k)));
            args.texts.push_back(bytes(env, text.get()));
        }
    }
    return args;
}

}  // namespace

extern "C" {

// A fresh director: a frame of the given pixels, the game's fixed-width design resolution, a
// running scene and listeners that note every dispatch of the host events. The calling thread
// is the game thread from now on.
JNIEXPORT void JNICALL Java_morvek_bridgetest_GameLoop_setUp(JNIEnv*, jclass, jint frameWidth,
                                                             jint frameHeight) {
    engine::Director::resetInstance();
    engine::setLogLevel(engine::LogLevel::Debug);
    engine::setLogSink([](engine::LogLevel, const std::string& tag, const std::string& line) {
        std::lock_guard<std::mutex> lock(logMutex);
        logLines.push_back(tag + "|" + line);
    });
    gameThread = std::this_thread::get_id();
    events.clear();
    engine::Director* director = engine::Director::getInstance();
    auto* view = new engine::View("bridge test", engine::Size(float(frameWidth), float(frameHeight)));
    view->setDesignResolutionSize(DESIGN_WIDTH, DESIGN_HEIGHT, engine::ResolutionPolicy::FixedWidth);
    director->setView(view);
    director->runWithScene(engine::Scene::create());
    for (const char* name : WATCHED_EVENTS) {
        director->getEventDispatcher()->addCustomEventListener(name, [name](engine::EventCustom*) {
            EventRecord& record = events[name];
            ++record.count;
            record.allOnGameThread = record.allOnGameThread && std::this_thread::get_id() == gameThread;
        });
    }
}

// Ends the running scene (at the end of the next frame, which this runs).
JNIEXPORT void JNICALL Java_morvek_bridgetest_GameLoop_endScene(JNIEnv*, jclass) {
    engine::Director::getInstance()->end();
    engine::Director::getInstance()->mainLoop(FRAME_DT, false);
}

JNIEXPORT void JNICALL Java_morvek_bridgetest_GameLoop_step(JNIEnv*, jclass, jint frames) {
    for (jint k = 0; k < frames; ++k) engine::Director::getInstance()->mainLoop(FRAME_DT, false);
}

JNIEXPORT jdouble JNICALL Java_morvek_bridgetest_GameLoop_elapsed(JNIEnv*, jclass) {
    return engine::Director::getInstance()->getElapsedTime();
}

JNIEXPORT jint JNICALL Java_morvek_bridgetest_GameLoop_eventCount(JNIEnv* env, jclass, jstring name) {
    return events[utf(env, name)].count;
}

JNIEXPORT jboolean JNICALL Java_morvek_bridgetest_GameLoop_eventsOnGameThread(JNIEnv* env, jclass,
                                                                              jstring name) {
    return events[utf(env, name)].allOnGameThread ? JNI_TRUE : JNI_FALSE;
}

// The log lines since the last call, as "tag|line".
JNIEXPORT jobjectArray JNICALL Java_morvek_bridgetest_GameLoop_takeLogLines(JNIEnv* env, jclass) {
    std::vector<std::string> lines;
    {
        std::lock_guard<std::mutex> lock(logMutex);
        lines.swap(logLines);
    }
    LocalRef<jclass> stringClass(env, env->FindClass("java/lang/String"));
    jobjectArray array = env->NewObjectArray(jsize(lines.size()), stringClass.get(), nullptr);
    if (!array) return nullptr;
    for (std::size_t k = 0; k < lines.size(); ++k) {
        LocalRef<jstring> text(env, morvek::jni::newString(env, lines[k]));
        env->SetObjectArrayElement(array, jsize(k), text.get());
    }
    return array;
}

// One host function by its game-side name; false for an unknown name.
JNIEXPORT jboolean JNICALL Java_morvek_bridgetest_GameLoop_callHost(JNIEnv* env, jclass, jstring function,
                                                                    jdoubleArray numbers,
                                                                    jobjectArray texts) {
    const auto& table = hostFunctions();
    const auto it = table.find(utf(env, function));
    if (it == table.end()) return JNI_FALSE;
    it->second(readArgs(env, numbers, texts));
    return JNI_TRUE;
}

// Every host function `perFrame` times from a per-frame update, for `frames` frames, all inside
// this one native call: local references leaked by a call would pile up here.
JNIEXPORT void JNICALL Java_morvek_bridgetest_GameLoop_callEverythingFromLoop(JNIEnv* env, jclass,
                                                                              jint frames,
                                                                              jobjectArray texts) {
    const Args args = readArgs(env, nullptr, texts);
    static char updateTarget;
    engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
    scheduler->scheduleUpdate(
        [&args](float) {
            setWindowSize(320.f, 568.f);
            onSceneEnter(0);
            rankingShowLeaderBoard(1);
            rankingReportScore(98, 3);
            launchWebView(args.t(0));
            launchTwitterWithMessage(args.t(0));
            launchTwitterWithImage(args.t(0), args.t(1));
            showReviewPopup();
            reportFlurryWithGameCount(5);
            reportFlurryWithEvent(args.t(0));
            showWallAd();
            showInterstitialAdWithCount(5);
            showInterstitialAdEveryTime();
        },
        &updateTarget, 0, false);
    for (jint k = 0; k < frames; ++k) engine::Director::getInstance()->mainLoop(FRAME_DT, false);
    scheduler->unscheduleUpdate(&updateTarget);
}

// onSceneEnter from a thread the VM has never seen; returns when that thread has ended.
JNIEXPORT void JNICALL Java_morvek_bridgetest_GameLoop_callFromNativeThread(JNIEnv*, jclass, jint sceneCode,
                                                                            jint times) {
    std::thread([sceneCode, times] {
        for (jint k = 0; k < times; ++k) onSceneEnter(sceneCode);
    }).join();
}

// Points the bridge at other host classes (package with slashes).
JNIEXPORT void JNICALL Java_morvek_bridgetest_GameLoop_useHostClasses(JNIEnv* env, jclass,
                                                                      jstring packagePath, jstring activity) {
    morvek::jni::HostClasses classes = morvek::jni::hostClasses();
    classes.packagePath = utf(env, packagePath);
    classes.activity = utf(env, activity);
    morvek::jni::setHostClasses(classes);
}

}  // extern "C"
