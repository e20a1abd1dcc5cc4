// The native methods the host's classes declare: windowSizeX and windowSizeY on the activity,
// tweetCompleted on the reward helper, hintNormCompleted on the hint helper.
//
// They are exported under the names the VM looks for with the compiled-in classes
// (Java_<package>_<Class>_<method>) and also registered with RegisterNatives on the classes
// named at load time, so a host in another package is served as well. Either way they land on
// the functions below. Java declares them static or not as it likes: the second JNI argument
// (class or instance) is not used.
//
// Threads: the host may call them on any thread. windowSizeX/Y only read the window size, fixed
// after start-up; the two completion callbacks touch nothing of the game on the calling thread
// and hand their effects to the game thread's queue.
#pragma once

#include <jni.h>

namespace morvek::jni {

// Custom events (no data) sent to the game, and the tweet event's delay in seconds, counted by
// the game thread's scheduler.
inline constexpr const char* TWEET_COMPLETED_EVENT = "XXXXX";
inline constexpr const char* HINT_COMPLETED_EVENT = "ShareDeHint";
inline constexpr float TWEET_COMPLETED_DELAY = 0.1f;

// The window size in design points (0 before start-up has set the design resolution).
float windowSizeX();
float windowSizeY();
// `done` false: a log line and nothing else. True: on the game thread, if a scene is running,
// a once-timer of TWEET_COMPLETED_DELAY that then dispatches TWEET_COMPLETED_EVENT.
void tweetCompleted(bool done);
// `done` true: HINT_COMPLETED_EVENT dispatched on the game thread at the next frame.
void hintNormCompleted(bool done);

// Binds the native methods on the classes of hostClasses(), one method at a time so a class
// that declares only some of them still gets those; a class or method that is missing is
// logged and skipped. Returns how many were bound.
int registerHostNatives(JNIEnv* env);

}  // namespace morvek::jni
