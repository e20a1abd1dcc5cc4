// Internal to the audio module: the mixer objects behind AudioEngine. Not for other modules.
#pragma once

#include <SDL_mixer.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "engine/audio/AudioEngine.h"

namespace engine {

constexpr const char* AUDIO_TAG = "audio";
constexpr int AUDIO_FREQUENCY = 44100;
constexpr int AUDIO_CHANNELS_OUT = 2;
constexpr int AUDIO_CHUNK_SAMPLES = 1024;
constexpr int MIXER_CHANNELS_INITIAL = 16;
// Upper bound on simultaneous effects; also the size of the finished-counter table.
constexpr int MIXER_CHANNELS_MAX = 64;

enum class AudioMode { Closed, Device, Silent, Null };

// Channel bookkeeping without locks: the mixer's finished callback (audio thread, or inside
// Mix_HaltChannel on ours) only increments finishedCount[channel]. The main thread counts the
// playbacks it starts on each channel; a playback that was the n-th on its channel has ended
// once finishedCount reaches n. A channel plays one chunk at a time and every start ends in
// exactly one callback, so the counts never disagree, whatever the timing.
extern std::atomic<uint32_t> g_channelFinishedCount[MIXER_CHANNELS_MAX];

struct AudioEngine::State {
    AudioMode mode = AudioMode::Closed;
    bool nullRequested = false;
    int mixerChannels = 0;

    struct Playing {
        int channel = -1;       // -1 in silent/null mode
        uint32_t sequence = 0;  // n-th playback on that channel
        float gain = 1.0f;
        const Mix_Chunk* chunk = nullptr;  // what it plays; compared by unloadEffect()
    };
    std::map<int, Playing> effects;  // live ids only; finished ones are reaped lazily
    // effects.size() at which the next start sweeps finished entries: the live ones left by the
    // last sweep plus as many as there are channels. A run that keeps every channel busy would
    // otherwise sweep a table of live entries at every start.
    std::size_t reapAt = MIXER_CHANNELS_MAX;
    uint32_t startedCount[MIXER_CHANNELS_MAX] = {};
    // Channels given an off-centre panning since their last reset to the centre. Only we pan
    // channels, so one never flagged is centred already and a centred start needs no call.
    bool panned[MIXER_CHANNELS_MAX] = {};
    int nextId = 1;
    float effectsVolume = 1.0f;
    std::unordered_map<std::string, Mix_Chunk*> chunks;  // keyed by resolved path

    std::unordered_map<std::string, Mix_Music*> tracks;  // keyed by resolved path
    std::string musicPath;                               // the current track, empty when none
    bool musicStarted = false;                           // silent/null mode stand-in for Mix_PlayingMusic()
    bool musicPaused = false;
    float musicVolume = 1.0f;

    // Names already reported as missing or undecodable, so a sound played every frame logs once.
    std::unordered_set<std::string> reported;
    // Starts dropped for want of a free channel, by chunk (one a resolved path; the entry goes
    // when the chunk is freed). A drop is logged at the 1st, 2nd, 4th, 8th... of its file, with
    // the count: a burst of starts (a crowded scene, or a run far faster than real time that
    // never lets the channels drain) does not write a line each.
    std::unordered_map<const Mix_Chunk*, uint64_t> drops;

    bool live() const { return mode == AudioMode::Device; }
    bool ended(const Playing& p) const {
        return p.channel < 0 ||
               g_channelFinishedCount[p.channel].load(std::memory_order_acquire) >= p.sequence;
    }
    void reapFinished();
    int volumeFor(float gain) const;
    // Resolved path of an existing file, or empty after one warning about `name`.
    // what: "effect" or "music", for the log line.
    std::string resolve(const std::string& name, const char* what);
    void reportOnce(const std::string& name, const std::string& line);
    void releaseAll();
};

}  // namespace engine
