/*
 * Checks the sound manager's switches for effects and music: what they block, what they stop and
 * how they carry over to a later start. Tests that need only ids and flags run in null mode, while
 * those that need an effect to last for a while use a device and are skipped if none opens. A
 * restart is imitated by resetting the manager, which takes its switches from the key-value store
 * again while the audio engine keeps its music and effects.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "SoundFixture.h"

namespace {

using sound_test::SoundTest;

class SoundManagerNullTest : public SoundTest {
protected:
    SoundManagerNullTest() : SoundTest(true) {}
};

// Effects that must really play (and loop, or pause) need a device: SDL's dummy driver.
class SoundManagerDeviceTest : public SoundTest {
protected:
    SoundManagerDeviceTest() : SoundTest(false) {}
    void SetUp() override {
        SoundTest::SetUp();
        // The id alone would not prove a device, because null mode hands out ids above 0 as well.
        // The skip ends SetUp here and the test body does not run.
        if (audio().playEffect(wav("short.wav")) == 0 || !audio().isDeviceOpen()) {
            GTEST_SKIP() << "no audio device could be opened, not even SDL's dummy driver";
        }
        // Ends the probe effect so that it cannot mix with those a test starts.
        audio().stopAllEffects();
        // SDL_mixer marks a paused channel with SDL_GetTicks(), so a pause in the first
        // millisecond after the device opened would read as "not paused".
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    // Waits up to `seconds` for the effect to end.
    static bool endsWithin(int id, double seconds) {
        // Polls every 10 ms on a clock that cannot jump. A paused effect still counts as playing,
        // so false means running or paused when the time is up.
        const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < until) {
            if (!audio().isEffectPlaying(id)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
};

TEST_F(SoundManagerNullTest, FirstStartPlaysMusicAndEffects) {
    EXPECT_FALSE(sound().isSoundOff());
    EXPECT_FALSE(sound().isMusicOff());
    EXPECT_GT(sound().playSound(wav("short.wav"), false, 1.f, 0.f, 1.f), 0);
    sound().playBackgroundMusic(wav("music.wav"));
    EXPECT_TRUE(sound().isBackgroundMusicPlaying());
}

TEST_F(SoundManagerNullTest, SwitchesAreStoredInvertedUnderTheirOwnKeys) {
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    sound().setSoundEnable(false);
    sound().setBackgroundMusicEnable(false);
    // The stored value means "off", so disabling writes true. The fallback passed here is the
    // opposite of the expected value, so a key that was never written fails the check.
    EXPECT_TRUE(store.getBoolForKey("sound_state", false));
    EXPECT_TRUE(store.getBoolForKey("music_state", false));
    morvek::SoundManager::resetInstance();
    EXPECT_TRUE(sound().isSoundOff());
    EXPECT_TRUE(sound().isMusicOff());
    sound().setSoundEnable(true);
    EXPECT_FALSE(store.getBoolForKey("sound_state", true));
}

TEST_F(SoundManagerNullTest, EffectsOffPlayNothingAndStopNothing) {
    const int first = sound().playSound(wav("short.wav"), false, 1.f, 0.f, 1.f);
    ASSERT_GT(first, 0);
    sound().setSoundEnable(false);
    EXPECT_EQ(sound().playSound(wav("short.wav"), false, 1.f, 0.f, 1.f), 0);
    sound().stopSound(wav("short.wav"));
    // The id from before the switch is still remembered, so neither switching off nor the blocked
    // play has overwritten it.
    EXPECT_EQ(sound().effectIdFor(wav("short.wav")), first) << "stopSound must do nothing while effects are off";
    sound().setSoundEnable(true);
    // Ids grow by one per play: nothing was played while the effects were off.
    EXPECT_EQ(sound().playSound(wav("short.wav"), false, 1.f, 0.f, 1.f), first + 1);
}

// The manager keeps one id per name, and a second play replaces the first. The older loop can then
// no longer be stopped by name and plays on until the engine shuts down.
TEST_F(SoundManagerDeviceTest, StoppingALoopByNameStopsOnlyTheLatest) {
    const int first = sound().playSound(wav("loop.wav"), true, 1.f, 0.f, 1.f);
    const int second = sound().playSound(wav("loop.wav"), true, 1.f, 0.f, 1.f);
    ASSERT_GT(first, 0);
    ASSERT_GT(second, first);
    sound().stopSound(wav("loop.wav"));
    EXPECT_FALSE(audio().isEffectPlaying(second));
    EXPECT_TRUE(audio().isEffectPlaying(first)) << "the first id was forgotten when the second began";
    sound().stopSound(wav("loop.wav"));
    EXPECT_TRUE(audio().isEffectPlaying(first));
    EXPECT_EQ(sound().effectIdFor(wav("loop.wav")), 0);
}

TEST_F(SoundManagerDeviceTest, DisablingEffectsStopsThem) {
    // A loop does not end by itself, so the change to "not playing" can only come from the switch.
    const int id = sound().playSound(wav("loop.wav"), true, 1.f, 0.f, 1.f);
    ASSERT_TRUE(audio().isEffectPlaying(id));
    sound().setSoundEnable(false);
    EXPECT_FALSE(audio().isEffectPlaying(id));
}

TEST_F(SoundManagerNullTest, MusicOffBlocksPlayAndResumeButNotPauseOrStop) {
    restartWithSwitches(false, true);
    sound().playBackgroundMusic(wav("music.wav"));
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());

    // Music started behind the manager's back still obeys pause and stop.
    audio().playBackgroundMusic(wav("music.wav"), true);
    ASSERT_TRUE(sound().isBackgroundMusicPlaying());
    sound().pauseBackgroundMusic();
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());
    sound().resumeBackgroundMusic();
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());
    sound().stopBackgroundMusic();
    // The return value tells whether music plays after the call, not whether the switch changed.
    EXPECT_FALSE(sound().setBackgroundMusicEnable(true)) << "stopped while off: nothing to resume";
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());
}

TEST_F(SoundManagerNullTest, MusicSwitchedBackOnResumes) {
    EXPECT_FALSE(sound().setBackgroundMusicEnable(true)) << "nothing loaded: nothing plays";
    sound().playBackgroundMusic(wav("music.wav"));
    ASSERT_TRUE(sound().isBackgroundMusicPlaying());
    // Switching off pauses the music rather than unloading it, which is why switching on brings it
    // back without another play call.
    EXPECT_FALSE(sound().setBackgroundMusicEnable(false));
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());
    EXPECT_TRUE(sound().setBackgroundMusicEnable(true));
    EXPECT_TRUE(sound().isBackgroundMusicPlaying());
}

TEST_F(SoundManagerDeviceTest, ResumeAllWithEffectsOffResumesOnlyTheMusic) {
    sound().playBackgroundMusic(wav("music.wav"));
    // Pausing has to happen within these 200 ms; on a slow machine the effect may already be over,
    // and the test is then skipped.
    const int effect = sound().playSound(wav("loop.wav"), false, 1.f, 0.f, 1.f);  // 200 ms, once
    sound().pauseAll();
    EXPECT_FALSE(sound().isBackgroundMusicPlaying());
    if (!audio().isEffectPlaying(effect)) GTEST_SKIP() << "the effect ended before it could be paused";

    // The switch is changed through the store and a new manager, because setSoundEnable(false)
    // would stop the paused effect and leave nothing to observe.
    restartWithSwitches(true, false);
    sound().resumeAll();
    EXPECT_TRUE(sound().isBackgroundMusicPlaying());
    // Half a second is longer than the whole 200 ms effect, so still playing after it means still
    // paused.
    EXPECT_FALSE(endsWithin(effect, 0.5)) << "a paused effect would have ended had it been resumed";

    restartWithSwitches(false, false);
    sound().resumeAll();
    // The 3 s are only an upper bound; the wait returns soon after the resumed effect ends.
    EXPECT_TRUE(endsWithin(effect, 3.0));
}

}  // namespace
