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

// A channel that neither plays nor is paused; grows the mixer up to MIXER_CHANNELS_MAX.
int freeChannel(AudioEngine::State& s) {
    for (int ch = 0; ch < s.mixerChannels; ++ch) {
        if (Mix_Playing(ch) == 0) return ch;
    }
    if (s.mixerChannels >= MIXER_CHANNELS_MAX) return -1;
    const int first = s.mixerChannels;
    s.mixerChannels = Mix_AllocateChannels(std::min(MIXER_CHANNELS_MAX, s.mixerChannels * 2));
    return s.mixerChannels > first ? first : -1;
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
    const std::string path = s.resolve(file, "effect");
    if (path.empty()) return false;
    return !live || loadChunk(s, file, path) != nullptr;
}

int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // pitch is ignored: SDL2_mixer (as Debian builds it, MP3 through mpg123) has no pitch or
    // speed control per channel. Resampling every chunk ourselves is not worth it for the few
    // effects that would use it, so a pitched effect plays at its recorded pitch.
    (void)pitch;
    const bool live = ensureOpen();
    State& s = *state_;
    const std::string path = s.resolve(file, "effect");
    if (path.empty()) return 0;
    if (!live) return s.nextId++;  // finished at once: nothing to track

    Mix_Chunk* chunk = loadChunk(s, file, path);
    if (!chunk) return 0;
    // Finished entries only take room (every query checks ended() itself), so they are swept
    // once as many as there are channels have gathered since the last sweep, not at every start.
    if (s.effects.size() >= s.reapAt) s.reapFinished();
    const int channel = freeChannel(s);
    if (channel < 0) {
        const uint64_t drops = ++s.drops[chunk];
        if ((drops & (drops - 1)) == 0) {
            logMessage(LogLevel::Warn, AUDIO_TAG, "effect \"%s\" dropped: all %d channels busy (%llu time%s)",
                       path.c_str(), s.mixerChannels, static_cast<unsigned long long>(drops), drops == 1 ? "" : "s");
        }
        return 0;
    }
    // Volume and panning go on the channel before it starts, so no sample plays at the
    // previous effect's settings.
    Mix_Volume(channel, s.volumeFor(gain));
    applyPan(s, channel, pan);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logMessage(LogLevel::Warn, AUDIO_TAG, "effect \"%s\": cannot play (%s)", path.c_str(),
                   Mix_GetError());
        return 0;
    }
    const int id = s.nextId++;
    s.effects[id] = State::Playing{channel, ++s.startedCount[channel], gain, chunk};
    return id;
}

void AudioEngine::stopEffect(int id) {
    State& s = *state_;
    auto it = s.effects.find(id);
    if (it == s.effects.end()) return;
    if (!s.ended(it->second)) Mix_HaltChannel(it->second.channel);
    s.effects.erase(it);
}

void AudioEngine::pauseEffect(int id) {
    State& s = *state_;
    auto it = s.effects.find(id);
    if (it != s.effects.end() && !s.ended(it->second)) Mix_Pause(it->second.channel);
}

void AudioEngine::resumeEffect(int id) {
    State& s = *state_;
    auto it = s.effects.find(id);
    if (it != s.effects.end() && !s.ended(it->second)) Mix_Resume(it->second.channel);
}

bool AudioEngine::isEffectPlaying(int id) const {
    const State& s = *state_;
    auto it = s.effects.find(id);
    return it != s.effects.end() && !s.ended(it->second);
}

void AudioEngine::stopAllEffects() {
    State& s = *state_;
    if (s.live()) Mix_HaltChannel(-1);
    s.effects.clear();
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
    s.reapFinished();
    for (const auto& [id, playing] : s.effects) Mix_Volume(playing.channel, s.volumeFor(playing.gain));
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
    for (auto it = s.effects.begin(); it != s.effects.end();) {
        if (it->second.chunk != chunk) {
            ++it;
            continue;
        }
        if (!s.ended(it->second)) Mix_HaltChannel(it->second.channel);
        it = s.effects.erase(it);
    }
    s.drops.erase(chunk);
    Mix_FreeChunk(chunk);
    s.chunks.erase(loaded);
}

}  // namespace engine
