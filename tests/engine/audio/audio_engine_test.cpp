#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace {

namespace fs = std::filesystem;
using engine::AudioEngine;

constexpr int SAMPLE_RATE = 22050;

// A mono 16-bit PCM sine of the given length, as a complete RIFF/WAVE file.
std::string makeWav(double seconds) {
    const uint32_t samples = uint32_t(seconds * SAMPLE_RATE);
    const uint32_t dataBytes = samples * 2;
    std::string out;
    auto u32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xff));
    };
    auto u16 = [&](uint16_t v) {
        out.push_back(char(v & 0xff));
        out.push_back(char(v >> 8));
    };
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(SAMPLE_RATE);
    u32(SAMPLE_RATE * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    for (uint32_t i = 0; i < samples; ++i) {
        u16(uint16_t(int16_t(8000 * std::sin(2 * M_PI * 440.0 * i / SAMPLE_RATE))));
    }
    return out;
}

bool waitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Sounds in a scratch folder that is the only resource root; the dummy driver stands in for a
// sound card. Warnings from the audio module are collected.
class AudioEngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::string tmpl = (fs::temp_directory_path() / "morvek-audio-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        write("short.wav", makeWav(0.05));
        write("long.wav", makeWav(3.0));
        write("broken.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
        engine::FileUtils::instance().setResourceRoots({dir_.string()});
        engine::FileUtils::instance().setSearchPaths({});
        engine::setLogSink([this](engine::LogLevel level, const std::string& tag, const std::string& line) {
            if (tag == "audio" && level >= engine::LogLevel::Warn) warnings_.push_back(line);
        });
    }
    void TearDown() override {
        audio().shutdown();
        audio().setNullMode(false);
        engine::setLogSink({});
        engine::FileUtils::instance().setResourceRoots({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static AudioEngine& audio() { return AudioEngine::instance(); }
    void write(const std::string& name, const std::string& bytes) const {
        std::ofstream(dir_ / name, std::ios::binary) << bytes;
    }
    size_t warningsNaming(const std::string& name) const {
        size_t n = 0;
        for (const auto& line : warnings_) n += line.find(name) != std::string::npos;
        return n;
    }

    fs::path dir_;
    std::vector<std::string> warnings_;
};

TEST_F(AudioEngineTest, EffectIdsIncreaseAndStopOnlyTheirOwnSound) {
    const int a = audio().playEffect("long.wav");
    ASSERT_TRUE(audio().isDeviceOpen()) << "the dummy driver should always open";
    const int b = audio().playEffect("long.wav", true, 1.5f, -0.5f, 0.5f);
    const int c = audio().playEffect("long.wav", false, 1.0f, 1.0f);
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_GT(c, b);
    for (int id : {a, b, c}) EXPECT_TRUE(audio().isEffectPlaying(id)) << id;

    audio().stopEffect(b);
    EXPECT_FALSE(audio().isEffectPlaying(b));
    EXPECT_TRUE(audio().isEffectPlaying(a));
    EXPECT_TRUE(audio().isEffectPlaying(c));
    audio().stopEffect(b);      // twice: ignored
    audio().stopEffect(12345);  // never handed out: ignored

    audio().pauseAllEffects();
    EXPECT_TRUE(audio().isEffectPlaying(a)) << "paused effects still hold their id";
    audio().resumeAllEffects();
    audio().stopAllEffects();
    EXPECT_FALSE(audio().isEffectPlaying(a));
    EXPECT_FALSE(audio().isEffectPlaying(c));
    EXPECT_TRUE(warnings_.empty());
}

// A finished effect's channel is reused; its old id must neither look alive nor stop the
// newcomer on the same channel.
TEST_F(AudioEngineTest, FinishedEffectFreesItsIdWithoutTouchingTheChannelsNextSound) {
    const int shortId = audio().playEffect("short.wav");
    ASSERT_GT(shortId, 0);
    ASSERT_TRUE(waitUntil([&] { return !audio().isEffectPlaying(shortId); }, std::chrono::seconds(3)))
        << "a 50 ms effect never finished";
    const int longId = audio().playEffect("long.wav");
    ASSERT_GT(longId, shortId);
    audio().stopEffect(shortId);
    EXPECT_TRUE(audio().isEffectPlaying(longId));
}

TEST_F(AudioEngineTest, BadFilesGiveZeroAndOneLineEach) {
    struct Case {
        const char* name;
    };
    const Case cases[] = {{"missing.wav"}, {"broken.wav"}};
    for (const Case& c : cases) {
        EXPECT_EQ(audio().playEffect(c.name), 0) << c.name;
        EXPECT_EQ(audio().playEffect(c.name), 0) << c.name;
        EXPECT_FALSE(audio().preloadEffect(c.name)) << c.name;
        EXPECT_EQ(warningsNaming(c.name), 1u) << c.name;
        audio().playBackgroundMusic(c.name);  // nothing, and no crash
        EXPECT_FALSE(audio().isBackgroundMusicPlaying()) << c.name;
    }
    // A good file still plays afterwards.
    EXPECT_GT(audio().playEffect("short.wav"), 0);
}

TEST_F(AudioEngineTest, MusicChannelStates) {
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    ASSERT_TRUE(audio().preloadBackgroundMusic("long.wav"));
    audio().playBackgroundMusic("long.wav", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().resumeBackgroundMusic();
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().setBackgroundMusicVolume(2.0f);
    EXPECT_FLOAT_EQ(audio().getBackgroundMusicVolume(), 1.0f);
    audio().stopBackgroundMusic(true);
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());

    // Played once, a short track ends by itself.
    audio().playBackgroundMusic("short.wav", false);
    EXPECT_TRUE(waitUntil([] { return !audio().isBackgroundMusicPlaying(); }, std::chrono::seconds(3)));
    EXPECT_TRUE(warnings_.empty());
}

TEST_F(AudioEngineTest, EveryChannelBusyDropsTheEffect) {
    std::vector<int> ids;
    for (int i = 0; i < 64; ++i) ids.push_back(audio().playEffect("long.wav", true));
    for (int id : ids) ASSERT_GT(id, 0);
    EXPECT_EQ(audio().playEffect("long.wav", true), 0);
    EXPECT_EQ(warnings_.size(), 1u);
    // A burst of drops is logged at the 2nd, 4th and 8th, not at every one.
    for (int i = 2; i <= 9; ++i) EXPECT_EQ(audio().playEffect("long.wav", true), 0);
    ASSERT_EQ(warnings_.size(), 4u);
    EXPECT_NE(warnings_.back().find("(8 times)"), std::string::npos) << warnings_.back();
    // Freed channels are found wherever they lie, before or after the channel taken last, and
    // a channel just taken is not given out again.
    for (int freed : {10, 3, 63}) {
        audio().stopEffect(ids[freed]);
        const int id = audio().playEffect("long.wav", true);
        EXPECT_GT(id, ids.back()) << "a stopped effect frees its channel: " << freed;
        ids.push_back(id);
        EXPECT_EQ(audio().playEffect("long.wav", true), 0) << "only one channel was free: " << freed;
    }
    for (int i = 64; i < int(ids.size()); ++i) EXPECT_TRUE(audio().isEffectPlaying(ids[i])) << i;
}

// Unloading one file halts its own instances only and frees its data; it plays again later.
TEST_F(AudioEngineTest, UnloadStopsOnlyThatFilesEffects) {
    write("other.wav", makeWav(3.0));
    const int a = audio().playEffect("long.wav", true);
    const int b = audio().playEffect("other.wav", true);
    const int c = audio().playEffect("long.wav");
    ASSERT_GT(a, 0);
    ASSERT_GT(b, 0);
    ASSERT_GT(c, 0);
    audio().unloadEffect("missing.wav");  // never loaded: nothing happens
    audio().unloadEffect("other.wav");
    EXPECT_TRUE(audio().isEffectPlaying(a));
    EXPECT_FALSE(audio().isEffectPlaying(b));
    EXPECT_TRUE(audio().isEffectPlaying(c));
    const int again = audio().playEffect("other.wav");
    EXPECT_GT(again, c);
    EXPECT_TRUE(audio().isEffectPlaying(again));
    audio().unloadEffect("long.wav");
    EXPECT_FALSE(audio().isEffectPlaying(a));
    EXPECT_FALSE(audio().isEffectPlaying(c));
    EXPECT_TRUE(audio().isEffectPlaying(again));
}

// A start reuses what an earlier start of the same name found, until FileUtils may resolve the
// name differently: then the name is looked up again and a file that went away plays nothing.
TEST_F(AudioEngineTest, ResolvedNamesFollowChangesInTheSearch) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const fs::path emptyRoot = dir_ / "empty";
    fs::create_directories(emptyRoot);
    const Case cases[] = {
        {"new roots", [&] { engine::FileUtils::instance().setResourceRoots({emptyRoot.string()}); }},
        {"new search paths: a broken file now comes first",
         [&] {
             fs::create_directories(dir_ / "sub");
             write("sub/short.wav", "RIFF\x10\0\0\0WAVEjunkjunkjunk");
             engine::FileUtils::instance().setSearchPaths({"sub"});
         }},
        {"file removed, then a purge",
         [&] {
             fs::remove(dir_ / "short.wav");
             engine::FileUtils::instance().purgeCachedEntries();
         }},
    };
    for (const Case& c : cases) {
        write("short.wav", makeWav(0.05));
        engine::FileUtils::instance().setResourceRoots({dir_.string()});
        engine::FileUtils::instance().setSearchPaths({});
        ASSERT_GT(audio().playEffect("short.wav"), 0) << c.what;
        c.change();
        EXPECT_EQ(audio().playEffect("short.wav"), 0) << c.what;
        fs::remove(dir_ / "sub" / "short.wav");
    }
}

// An absolute path and an asset name of the same file share one decoded chunk; unloading it by
// one name must leave no start through the other holding the freed chunk.
TEST_F(AudioEngineTest, UnloadReachesEveryNameOfTheFile) {
    const std::string absolute = (dir_ / "long.wav").string();
    ASSERT_GT(audio().playEffect(absolute, true), 0);
    ASSERT_GT(audio().playEffect("long.wav", true), 0);
    audio().unloadEffect("long.wav");
    const int again = audio().playEffect(absolute, true);
    EXPECT_GT(again, 0);
    EXPECT_TRUE(audio().isEffectPlaying(again));
    audio().unloadEffect(absolute);
    EXPECT_FALSE(audio().isEffectPlaying(again));
    EXPECT_GT(audio().playEffect("long.wav"), 0);
}

TEST_F(AudioEngineTest, Mp3DecodesWhenLameIsAvailable) {
    if (std::system("command -v lame >/dev/null 2>&1") != 0) GTEST_SKIP() << "lame is not installed";
    const std::string cmd =
        "lame --quiet -b 64 '" + (dir_ / "long.wav").string() + "' '" + (dir_ / "long.mp3").string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    const int id = audio().playEffect("long.mp3");
    EXPECT_GT(id, 0);
    EXPECT_TRUE(audio().isEffectPlaying(id));
    audio().playBackgroundMusic("long.mp3", true);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    EXPECT_TRUE(warnings_.empty()) << warnings_.front();
}

// Null mode keeps the game's logic unchanged: ids are handed out for existing files, music
// state is remembered, and no device is opened.
TEST_F(AudioEngineTest, NullModeKeepsIdsAndStateWithoutADevice) {
    audio().setNullMode(true);
    const int a = audio().playEffect("long.wav");
    const int b = audio().playEffect("broken.wav");  // not decoded in null mode
    EXPECT_FALSE(audio().isDeviceOpen());
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_FALSE(audio().isEffectPlaying(a));
    EXPECT_EQ(audio().playEffect("missing.wav"), 0);
    EXPECT_EQ(warningsNaming("missing.wav"), 1u);
    audio().stopEffect(a);

    audio().playBackgroundMusic("long.wav");
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    audio().pauseBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
    audio().stopBackgroundMusic();
    audio().resumeBackgroundMusic();
    EXPECT_FALSE(audio().isBackgroundMusicPlaying());
}

}  // namespace

namespace {

// With no usable driver the engine goes silent after one line and behaves as in null mode.
TEST_F(AudioEngineTest, NoDeviceGoesSilentAfterOneLine) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    const int a = audio().playEffect("long.wav");
    const int b = audio().playEffect("short.wav");
    audio().playBackgroundMusic("long.wav");
    EXPECT_FALSE(audio().isDeviceOpen());
    EXPECT_GT(a, 0);
    EXPECT_GT(b, a);
    EXPECT_TRUE(audio().isBackgroundMusicPlaying());
    ASSERT_EQ(warnings_.size(), 1u);
    EXPECT_NE(warnings_[0].find("sound is off"), std::string::npos) << warnings_[0];
}

}  // namespace
