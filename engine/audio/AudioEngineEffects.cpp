// Sound effects: decoded chunks on mixer channels, addressed by ids.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEngineState.h"
#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

Mix_Chunk* loadChunk(AudioEngine::State& s, const std::string& name, const std::string& path) {
    if (auto it = s.chunks.find(path); it != s.chunks.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        s.reportOnce(name, "effect \"" + path + "\": cannot decode (" + Mix_GetError() + ")");
        return nullptr;
    }
    s.chunks.emplace(path, chunk);
    return chunk;
}

// A channel whose latest start has ended (neither playing nor paused); grows the mixer up to
// MIXER_CHANNELS_MAX. The search starts after the channel taken last: channels are taken in
// turn, so the next one holds the oldest start and has most likely ended, and a crowded mixer
// is not scanned from the start each time. Whether a start finds a channel at all does not
// depend on the order of the search.
int freeChannel(AudioEngine::State& s) {
    const int count = s.mixerChannels;
    for (int i = 0, ch = s.nextChannel; i < count; ++i, ch = ch + 1 == count ? 0 : ch + 1) {
        if (!s.busy(ch)) return ch;
    }
    if (count >= MIXER_CHANNELS_MAX) return -1;
    s.mixerChannels = Mix_AllocateChannels(std::min(MIXER_CHANNELS_MAX, count * 2));
    return s.mixerChannels > count ? count : -1;
}

// Mix_SetPanning takes two gains of 0..255; the centre leaves both sides at full level, and
// moving one way fades the other side out.
void applyPan(AudioEngine::State& s, int channel, float pan) {
    pan = std::clamp(pan, -1.0f, 1.0f);
    const auto side = [](float amount) { return Uint8(std::lround(255.0f * (1.0f - amount))); };
    const Uint8 left = pan > 0 ? side(pan) : 255;
    const Uint8 right = pan < 0 ? side(-pan) : 255;
    const bool centre = left == 255 && right == 255;
    if (centre && !s.panned[channel]) return;
    if (Mix_SetPanning(channel, left, right) != 0) s.panned[channel] = !centre;
}

}  // namespace

bool AudioEngine::preloadEffect(const std::string& file) {
    const bool live = ensureOpen();
    State& s = *state_;
    State::EffectFile* effect = s.effectFile(file);
    if (!effect) return false;
    if (!live) return true;
    if (!effect->chunk) effect->chunk = loadChunk(s, file, effect->path);
    return effect->chunk != nullptr;
}

int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // pitch is ignored: SDL2_mixer (as Debian builds it, MP3 through mpg123) has no pitch or
    // speed control per channel. Resampling every chunk ourselves is not worth it for the few
    // effects that would use it, so a pitched effect plays at its recorded pitch.
    (void)pitch;
    const bool live = ensureOpen();
    State& s = *state_;
    State::EffectFile* effect = s.effectFile(file);
    if (!effect) return 0;
    if (!live) return s.nextId++;  // finished at once: nothing to track

    if (!effect->chunk) effect->chunk = loadChunk(s, file, effect->path);
    Mix_Chunk* chunk = effect->chunk;
    if (!chunk) return 0;
    const int channel = freeChannel(s);
    if (channel < 0) {
        const uint64_t drops = ++s.drops[chunk];
        if ((drops & (drops - 1)) == 0) {
            logMessage(LogLevel::Warn, AUDIO_TAG, "effect \"%s\" dropped: all %d channels busy (%llu time%s)",
                       effect->path.c_str(), s.mixerChannels, static_cast<unsigned long long>(drops),
                       drops == 1 ? "" : "s");
        }
        return 0;
    }
    // Volume and panning go on the channel before it starts, so no sample plays at the
    // previous effect's settings.
    Mix_Volume(channel, s.volumeFor(gain));
    applyPan(s, channel, pan);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logMessage(LogLevel::Warn, AUDIO_TAG, "effect \"%s\": cannot play (%s)", effect->path.c_str(),
                   Mix_GetError());
        return 0;
    }
    const int id = s.nextId++;
    State::Channel& slot = s.channels[channel];
    slot = State::Channel{id, slot.started + 1, gain, chunk};
    s.nextChannel = channel + 1 < s.mixerChannels ? channel + 1 : 0;
    return id;
}

void AudioEngine::stopEffect(int id) {
    State& s = *state_;
    const int channel = s.channelOf(id);
    if (channel < 0) return;
    Mix_HaltChannel(channel);
    s.channels[channel].id = 0;
}

void AudioEngine::pauseEffect(int id) {
    const int channel = state_->channelOf(id);
    if (channel >= 0) Mix_Pause(channel);
}

void AudioEngine::resumeEffect(int id) {
    const int channel = state_->channelOf(id);
    if (channel >= 0) Mix_Resume(channel);
}

bool AudioEngine::isEffectPlaying(int id) const {
    return state_->channelOf(id) >= 0;
}

void AudioEngine::stopAllEffects() {
    State& s = *state_;
    if (s.live()) Mix_HaltChannel(-1);
    for (State::Channel& channel : s.channels) channel.id = 0;
}

void AudioEngine::pauseAllEffects() {
    if (state_->live()) Mix_Pause(-1);
}

void AudioEngine::resumeAllEffects() {
    if (state_->live()) Mix_Resume(-1);
}

void AudioEngine::setEffectsVolume(float volume) {
    State& s = *state_;
    s.effectsVolume = std::clamp(volume, 0.0f, 1.0f);
    if (!s.live()) return;
    for (int ch = 0; ch < s.mixerChannels; ++ch) {
        if (s.channels[ch].id != 0 && s.busy(ch)) Mix_Volume(ch, s.volumeFor(s.channels[ch].gain));
    }
}

float AudioEngine::getEffectsVolume() const {
    return state_->effectsVolume;
}

void AudioEngine::unloadEffect(const std::string& file) {
    State& s = *state_;
    s.reported.erase(file);
    const std::string path = FileUtils::instance().fullPathForFilename(file);
    if (path.empty()) return;
    const auto loaded = s.chunks.find(path);
    if (loaded == s.chunks.end()) return;  // never played live: nothing plays it
    Mix_Chunk* chunk = loaded->second;
    for (int ch = 0; ch < s.mixerChannels; ++ch) {
        State::Channel& channel = s.channels[ch];
        if (channel.chunk != chunk) continue;
        if (s.busy(ch)) Mix_HaltChannel(ch);
        channel.id = 0;
        channel.chunk = nullptr;
    }
    // Other names may resolve to the same file: none may keep the freed chunk.
    for (auto& [name, effect] : s.effectFiles) {
        if (effect.chunk == chunk) effect.chunk = nullptr;
    }
    s.drops.erase(chunk);
    Mix_FreeChunk(chunk);
    s.chunks.erase(loaded);
}

}  // namespace engine
