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
// Upper bound on simultaneous effects; also the size of the finished-counter table.
constexpr int MIXER_CHANNELS_MAX = 64;
// Channels opened with the device. All of them: growing the mixer later reallocates every
// channel under the audio lock, a cost that would fall on whichever frame first finds them
// all busy (a burst of effects). The search still grows the mixer should the device give fewer.
constexpr int MIXER_CHANNELS_INITIAL = MIXER_CHANNELS_MAX;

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

    // What each mixer channel was last asked to play. A channel plays one chunk at a time, so
    // only its latest start can still be live: that start is live while the channel's finished
    // count is below `started`. Ids live here and nowhere else, so nothing needs reaping, and a
    // start finds a free channel from these counts without asking the mixer.
    struct Channel {
        int id = 0;            // id of the latest start; 0 when none, or once it was stopped
        uint32_t started = 0;  // starts on this channel since the device opened
        float gain = 1.0f;
        const Mix_Chunk* chunk = nullptr;  // what the latest start plays; compared by unloadEffect()
    };
    Channel channels[MIXER_CHANNELS_MAX];
    int nextChannel = 0;  // where the search for a free channel starts; < mixerChannels or 0
    // Channels given an off-centre panning since their last reset to the centre. Only we pan
    // channels, so one never flagged is centred already and a centred start needs no call.
    bool panned[MIXER_CHANNELS_MAX] = {};
    int nextId = 1;
    float effectsVolume = 1.0f;
    std::unordered_map<std::string, Mix_Chunk*> chunks;  // keyed by resolved path

    // Effect files by asset name: the resolved path and, once decoded, its chunk, so a start
    // costs one lookup instead of a path search and a string copy. Valid while FileUtils'
    // resolution generation equals effectFilesGeneration (a change empties the table); a chunk
    // pointer is cleared when unloadEffect() frees that chunk; releaseAll() empties the table.
    // Missing files are not kept (they are searched again, and reported once, as before). As
    // with FileUtils' own cache of found names, a file deleted later still counts as there
    // until purgeCachedEntries(); its decoded chunk plays on.
    struct EffectFile {
        std::string path;
        Mix_Chunk* chunk = nullptr;
    };
    std::unordered_map<std::string, EffectFile> effectFiles;
    uint64_t effectFilesGeneration = 0;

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
    // The channel's latest start is still playing (or paused).
    bool busy(int channel) const {
        return g_channelFinishedCount[channel].load(std::memory_order_acquire) < channels[channel].started;
    }
    // The channel playing the effect with this id, or -1 when the id is unknown, finished or stopped.
    int channelOf(int id) const;
    // The effect file of an asset name, resolved on first use; null after one warning when the
    // file does not exist.
    EffectFile* effectFile(const std::string& name);
    // Forgets every channel's latest start (the device just opened or closed).
    void resetChannels();
    int volumeFor(float gain) const;
    // Resolved path of an existing file, or empty after one warning about `name`.
    // what: "effect" or "music", for the log line.
    std::string resolve(const std::string& name, const char* what);
    void reportOnce(const std::string& name, const std::string& line);
    void releaseAll();
};

}  // namespace engine
