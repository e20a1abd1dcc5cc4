// Shared set-up of the sound tests: a fresh key-value store file, tiny WAV files written into a
// scratch folder, and the engine audio in the requested mode.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/audio/AudioEngine.h"
#include "engine/storage/KeyValueStore.h"
#include "sound/SoundManager.h"

namespace sound_test {

namespace fs = std::filesystem;

// A mono 16-bit PCM WAV of `millis` of silence at 22050 Hz.
inline void writeWav(const fs::path& path, int millis) {
    const uint32_t rate = 22050;
    const uint32_t samples = rate * uint32_t(millis) / 1000;
    const uint32_t dataBytes = samples * 2;
    std::ofstream out(path, std::ios::binary);
    auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    out.write("RIFF", 4);
    u32(36 + dataBytes);
    out.write("WAVEfmt ", 8);
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    out.write("data", 4);
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) u16(0);
}

class SoundTest : public ::testing::Test {
protected:
    // nullMode: no device at all; otherwise SDL's driver (dummy under ctest).
    explicit SoundTest(bool nullMode) : nullMode_(nullMode) {}

    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "morvek-sound-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(engine::KeyValueStore::instance().openAt((dir_ / "save.sqlite").string()));
        writeWav(dir_ / "short.wav", 50);
        writeWav(dir_ / "loop.wav", 200);
        writeWav(dir_ / "music.wav", 500);
        // Never a real sound card: SDL's dummy driver consumes audio at real-time pace silently.
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        audio().setNullMode(nullMode_);
        morvek::SoundManager::resetInstance();
    }
    void TearDown() override {
        audio().shutdown();
        morvek::SoundManager::resetInstance();
        engine::KeyValueStore::instance().close();
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }
    static morvek::SoundManager& sound() { return *morvek::SoundManager::getInstance(); }
    std::string wav(const char* name) const { return (dir_ / name).string(); }
    // The switches as a later start of the program finds them.
    static void restartWithSwitches(bool soundOff, bool musicOff) {
        engine::KeyValueStore::instance().setBoolForKey(morvek::SoundManager::SOUND_STATE_KEY, soundOff);
        engine::KeyValueStore::instance().setBoolForKey(morvek::SoundManager::MUSIC_STATE_KEY, musicOff);
        morvek::SoundManager::resetInstance();
    }

    fs::path dir_;
    bool nullMode_;
};

}  // namespace sound_test
