// Music and sound effects on SDL2_mixer.
//
// One music channel and any number of overlapping effects. Files are named as assets and
// resolved through FileUtils. Call from the main thread only.
//
// Life cycle: the device is opened lazily by the first call that needs it and closed by
// shutdown(); a later call opens it again. The engine runs in one of three modes:
//   - device: SDL's audio subsystem and the mixer are open (SDL_AUDIODRIVER=dummy counts: it
//     consumes audio at roughly real-time pace with no sound card);
//   - silent: no device could be opened. One error line says so, then every call is a quiet
//     no-op that still hands out effect ids and remembers the music state, so the game's logic
//     runs the same with or without sound;
//   - null: requested with setNullMode(true) (tests, tools); like silent, but the device is
//     never touched at all.
// In silent and null mode nothing is decoded: an effect id is handed out whenever the file
// exists and is at once finished (isEffectPlaying() is false); music counts as playing from
// playBackgroundMusic() until stopBackgroundMusic().
//
// A missing or undecodable file never stops the game: play returns 0 (effects) or does
// nothing (music), and one warning names the file, once per file until shutdown() or unload.
#pragma once

#include <memory>
#include <string>

namespace engine {

class AudioEngine {
public:
    static AudioEngine& instance();

    // Closes the device, halts everything and frees all loaded sounds. Ids are not reused.
    // Call it before SDL_Quit().
    void shutdown();

    // Null mode: never open a device. Switching mode shuts the engine down first.
    void setNullMode(bool enabled);
    bool isNullMode() const;
    // True once a real (or dummy-driver) device is open.
    bool isDeviceOpen() const;

    // ---- music: one track at a time -------------------------------------------------------
    // Decodes and keeps a track so that playing it later does not stall. False when the file
    // is missing or cannot be decoded.
    bool preloadBackgroundMusic(const std::string& file);
    // Starts the track from the beginning, replacing whatever music was playing (the same track
    // too). loop: repeat forever, else play once.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    // releaseData: also free the decoded track (it will be loaded again when next played).
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Started, not yet finished, and not paused.
    bool isBackgroundMusicPlaying() const;
    // 0..1, clamped. Kept across tracks and across shutdown().
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    // ---- effects: overlapping, addressed by id ----------------------------------------------
    bool preloadEffect(const std::string& file);
    // Returns an id > 0, increasing with each call, or 0 when the file is missing, cannot be
    // decoded or every mixer channel is busy. loop: repeat until stopped. pitch is accepted and
    // ignored: SDL2_mixer has no pitch control. pan: -1 (left) .. 0 (centre) .. 1 (right).
    // gain: 0..1, multiplied by the effects volume.
    int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                   float gain = 1.0f);
    // Unknown or finished ids are ignored.
    void stopEffect(int id);
    void pauseEffect(int id);
    void resumeEffect(int id);
    // Playing or paused, not yet finished or stopped.
    bool isEffectPlaying(int id) const;
    void stopAllEffects();
    void pauseAllEffects();
    void resumeAllEffects();
    // 0..1, clamped; applies at once to effects already playing.
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;
    // Stops the effect's playing instances and frees its decoded data.
    void unloadEffect(const std::string& file);

    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    struct State;  // mixer objects and bookkeeping; see AudioEngineState.h

private:
    AudioEngine();
    ~AudioEngine();
    // Opens the device on first need; false when running silent or null.
    bool ensureOpen() const;

    std::unique_ptr<State> state_;
};

}  // namespace engine
