/*
 * Opens and closes the SDL2_mixer device and keeps the bookkeeping that playback relies on.
 * ensureOpen() takes a Closed engine to Device, Silent or Null; shutdown() frees the sounds and
 * returns it to Closed, so the next ensureOpen() chooses again. Each mixer channel has a record of
 * its latest start, while the audio thread reports endings only through an atomic counter and
 * never touches the records.
 */
#include "engine/audio/AudioEngine.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioEngineState.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

std::atomic<uint32_t> g_channelFinishedCount[MIXER_CHANNELS_MAX];

namespace {

// Runs on the audio thread (or inside Mix_HaltChannel): touches nothing but the counter.
void SDLCALL onChannelFinished(int channel) {
    if (channel >= 0 && channel < MIXER_CHANNELS_MAX) {
        g_channelFinishedCount[channel].fetch_add(1, std::memory_order_release);
    }
}

}  // namespace

AudioEngine& AudioEngine::instance() {
    static AudioEngine engine;
    return engine;
}

AudioEngine::AudioEngine() : state_(std::make_unique<State>()) {}

// The singleton outlives main(). If SDL_Quit() already closed the device behind the mixer's back,
// touching mixer objects is unsafe, so they are left to the process exit.
AudioEngine::~AudioEngine() {
    if (state_->mode == AudioMode::Device && SDL_WasInit(SDL_INIT_AUDIO) == 0) return;
    shutdown();
}

bool AudioEngine::ensureOpen() const {
    State& s = *state_;
    // Silent and Null are settled outcomes too: a failed open is neither retried nor logged again
    // until shutdown() puts the mode back to Closed.
    if (s.mode != AudioMode::Closed) return s.live();
    if (s.nullRequested) {
        s.mode = AudioMode::Null;
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logMessage(LogLevel::Error, AUDIO_TAG, "no audio subsystem (%s); sound is off", SDL_GetError());
        s.mode = AudioMode::Silent;
        return false;
    }
    // Decoder libraries are optional: a missing one shows up as a load error naming the file.
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG);
    if (Mix_OpenAudio(AUDIO_FREQUENCY, MIX_DEFAULT_FORMAT, AUDIO_CHANNELS_OUT, AUDIO_CHUNK_SAMPLES) != 0) {
        const char* driver = SDL_GetCurrentAudioDriver();
        logMessage(LogLevel::Error, AUDIO_TAG, "cannot open an audio device (driver %s: %s); sound is off",
                   driver ? driver : "none", Mix_GetError());
        // Undoes Mix_Init and SDL_InitSubSystem in reverse order; Mix_CloseAudio is not due, since
        // the open itself failed.
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        s.mode = AudioMode::Silent;
        return false;
    }
    // Finish counters and channel records restart together, before the callback is registered, so
    // endings from an earlier opening are not counted against new starts.
    for (auto& count : g_channelFinishedCount) count.store(0, std::memory_order_relaxed);
    s.resetChannels();
    s.mixerChannels = Mix_AllocateChannels(MIXER_CHANNELS_INITIAL);
    Mix_ChannelFinished(onChannelFinished);
    Mix_VolumeMusic(int(std::lround(s.musicVolume * MIX_MAX_VOLUME)));
    s.mode = AudioMode::Device;
    logMessage(LogLevel::Debug, AUDIO_TAG, "device open (driver %s)", SDL_GetCurrentAudioDriver());
    return true;
}

void AudioEngine::shutdown() {
    State& s = *state_;
    // Must come before the mode changes, because releaseAll() halts playback only in Device mode.
    s.releaseAll();
    if (s.mode == AudioMode::Device) {
        Mix_ChannelFinished(nullptr);
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    s.mode = AudioMode::Closed;
    s.mixerChannels = 0;
    s.reported.clear();
    // Keyed by chunk pointers that releaseAll() has just freed; a later chunk could get the same
    // address and inherit the old count.
    s.drops.clear();
}

void AudioEngine::setNullMode(bool enabled) {
    if (state_->nullRequested == enabled) return;
    shutdown();
    state_->nullRequested = enabled;
}

bool AudioEngine::isNullMode() const {
    return state_->nullRequested;
}

bool AudioEngine::isDeviceOpen() const {
    return state_->mode == AudioMode::Device;
}

// ---- State helpers -----------------------------------------------------------------------

void AudioEngine::State::resetChannels() {
    for (Channel& channel : channels) channel = Channel{};
    nextChannel = 0;
}

int AudioEngine::State::channelOf(int id) const {
    // Id 0 marks a record with no effect, so looking it up would match an empty slot.
    if (id <= 0) return -1;
    for (int ch = 0; ch < mixerChannels; ++ch) {
        // A record keeps its id after the sound ends by itself, so a match counts only while the
        // channel is busy.
        if (channels[ch].id == id) return busy(ch) ? ch : -1;
    }
    return -1;
}

AudioEngine::State::EffectFile* AudioEngine::State::effectFile(const std::string& name) {
    const uint64_t generation = FileUtils::instance().getResolutionGeneration();
    // A new generation may resolve names to other paths. Only the name cache is dropped; decoded
    // chunks are kept by path and can be found again.
    if (generation != effectFilesGeneration) {
        effectFiles.clear();
        effectFilesGeneration = generation;
    }
    if (auto it = effectFiles.find(name); it != effectFiles.end()) return &it->second;
    std::string path = resolve(name, "effect");
    // Misses are not cached, so the name is looked up again on the next call.
    if (path.empty()) return nullptr;
    return &effectFiles.emplace(name, EffectFile{std::move(path), nullptr}).first->second;
}

int AudioEngine::State::volumeFor(float gain) const {
    // Gain 0.5 at effects volume 0.5 gives 0.25 × 128 = 32; the product is clamped, so a gain
    // above 1 cannot exceed full volume.
    return int(std::lround(std::clamp(gain * effectsVolume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void AudioEngine::State::reportOnce(const std::string& name, const std::string& line) {
    if (reported.insert(name).second) logMessage(LogLevel::Warn, AUDIO_TAG, "%s", line.c_str());
}

std::string AudioEngine::State::resolve(const std::string& name, const char* what) {
    std::string path = FileUtils::instance().fullPathForFilename(name);
    if (path.empty()) reportOnce(name, std::string(what) + " \"" + name + "\": no such file");
    return path;
}

void AudioEngine::State::releaseAll() {
    if (mode == AudioMode::Device) {
        Mix_HaltChannel(-1);
        Mix_HaltMusic();
    }
    // The start counts stay, as the finish counters they pair with are not reset here either.
    for (Channel& channel : channels) {
        channel.id = 0;
        channel.chunk = nullptr;
    }
    // These entries point at the chunks freed next, so they go first.
    effectFiles.clear();
    // Mix_FreeChunk/Mix_FreeMusic halt whatever still plays them; after Mix_CloseAudio they
    // must not be called, which is why this runs before the device closes.
    for (auto& [path, chunk] : chunks) Mix_FreeChunk(chunk);
    chunks.clear();
    for (auto& [path, track] : tracks) Mix_FreeMusic(track);
    tracks.clear();
    musicPath.clear();
    musicStarted = false;
    musicPaused = false;
}

}  // namespace engine
