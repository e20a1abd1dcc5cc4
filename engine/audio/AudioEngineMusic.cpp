// The music channel: one track at a time, streamed by the mixer.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioEngine.h"
#include "engine/audio/AudioEngineState.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Keyed by resolved path, so two names that reach one file share one Mix_Music. A failed decode is
// not stored: the next call tries the file again, though its name is reported only once.
Mix_Music* loadTrack(AudioEngine::State& s, const std::string& name, const std::string& path) {
    if (auto it = s.tracks.find(path); it != s.tracks.end()) return it->second;
    Mix_Music* track = Mix_LoadMUS(path.c_str());
    if (!track) {
        s.reportOnce(name, "music \"" + path + "\": cannot decode (" + Mix_GetError() + ")");
        return nullptr;
    }
    s.tracks.emplace(path, track);
    return track;
}

}  // namespace

bool AudioEngine::preloadBackgroundMusic(const std::string& file) {
    const bool live = ensureOpen();
    State& s = *state_;
    const std::string path = s.resolve(file, "music");
    if (path.empty()) return false;
    // Without a device nothing is decoded, and success means only that the file exists.
    return !live || loadTrack(s, file, path) != nullptr;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    const bool live = ensureOpen();
    State& s = *state_;
    const std::string path = s.resolve(file, "music");
    if (path.empty()) return;
    if (live) {
        Mix_Music* track = loadTrack(s, file, path);
        // Leaving before the halt lets the previous track play on, with its state untouched, when
        // the new one cannot be decoded.
        if (!track) return;
        Mix_HaltMusic();
        if (Mix_PlayMusic(track, loop ? -1 : 0) != 0) {
            s.reportOnce(file, "music \"" + path + "\": cannot play (" + Mix_GetError() + ")");
            // The old track is already halted here, so the state must stop naming it as current.
            s.musicPath.clear();
            s.musicStarted = false;
            return;
        }
    }
    // Recorded without a device too, so pausing, resuming and isBackgroundMusicPlaying() still
    // answer consistently.
    s.musicPath = path;
    s.musicStarted = true;
    s.musicPaused = false;
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    State& s = *state_;
    if (s.live()) Mix_HaltMusic();
    if (releaseData && !s.musicPath.empty()) {
        // Needs musicPath, so it comes before the clear below. Erasing the entry keeps loadTrack()
        // from handing out the freed pointer.
        if (auto it = s.tracks.find(s.musicPath); it != s.tracks.end()) {
            Mix_FreeMusic(it->second);
            s.tracks.erase(it);
        }
    }
    s.musicPath.clear();
    s.musicStarted = false;
    s.musicPaused = false;
}

void AudioEngine::pauseBackgroundMusic() {
    State& s = *state_;
    if (!s.musicStarted) return;
    if (s.live()) Mix_PauseMusic();
    s.musicPaused = true;
}

void AudioEngine::resumeBackgroundMusic() {
    State& s = *state_;
    if (!s.musicStarted) return;
    if (s.live()) Mix_ResumeMusic();
    s.musicPaused = false;
}

bool AudioEngine::isBackgroundMusicPlaying() const {
    const State& s = *state_;
    // With no device nothing ends a track, so even an unlooped one counts as playing until it is
    // stopped or paused.
    if (!s.musicStarted || s.musicPaused) return false;
    // A track played once ends by itself; only the mixer knows when.
    return !s.live() || Mix_PlayingMusic() != 0;
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    State& s = *state_;
    s.musicVolume = std::clamp(volume, 0.0f, 1.0f);
    // Rounded to the mixer's integer scale of 0 to 128: 0.7 gives 89.6, hence 90.
    if (s.live()) Mix_VolumeMusic(int(std::lround(s.musicVolume * MIX_MAX_VOLUME)));
}

float AudioEngine::getBackgroundMusicVolume() const {
    return state_->musicVolume;
}

}  // namespace engine
