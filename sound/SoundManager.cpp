/*
 * Puts the player's two switches, effects and music, in front of the audio engine. The switches
 * are read from the key-value store when the single instance is first made and written back on
 * each change. Calls that start or resume playback check their switch first, while pausing and the
 * stop-all calls always go through. Effects are remembered by file name so that they can be
 * stopped by name.
 */
#include "sound/SoundManager.h"

#include <memory>

#include "engine/audio/AudioEngine.h"
#include "engine/storage/KeyValueStore.h"

namespace morvek {

namespace {

std::unique_ptr<SoundManager>& slot() {
    static std::unique_ptr<SoundManager> manager;
    return manager;
}

engine::AudioEngine& audio() { return engine::AudioEngine::instance(); }

}  // namespace

SoundManager* SoundManager::getInstance() {
    std::unique_ptr<SoundManager>& manager = slot();
    if (!manager) manager.reset(new SoundManager());
    return manager.get();
}

// Pointers obtained earlier from getInstance dangle after this; the next getInstance call builds a
// new manager from the stored switches.
void SoundManager::resetInstance() { slot().reset(); }

SoundManager::SoundManager() {
    engine::KeyValueStore& store = engine::KeyValueStore::instance();
    // The store holds "off" flags, so a missing key reads as false and leaves effects and music
    // on.
    soundOff_ = store.getBoolForKey(SOUND_STATE_KEY, false);
    musicOff_ = store.getBoolForKey(MUSIC_STATE_KEY, false);
}

// ---- effects ------------------------------------------------------------------------------

int SoundManager::playSound(const std::string& file, bool loop, float pitch, float pan, float gain) {
    // Zero stands for "nothing played", as it does in effectIdFor for an unknown name.
    if (soundOff_) return 0;
    const int id = audio().playEffect(file, loop, pitch, pan, gain);
    // One entry per name: the latest play replaces any earlier id, which is then forgotten
    // (a looping instance started before can no longer be stopped by name).
    effects_.insert_or_assign(file, id);
    return id;
}

void SoundManager::stopSound(const std::string& file) {
    if (soundOff_) return;
    for (auto it = effects_.find(file); it != effects_.end(); it = effects_.find(file)) {
        // The id is copied first because erasing the entry invalidates the iterator.
        const int id = it->second;
        effects_.erase(file);
        audio().stopEffect(id);
    }
}

void SoundManager::pauseAllSound() { audio().pauseAllEffects(); }

void SoundManager::resumeAllSound() {
    if (soundOff_) return;
    audio().resumeAllEffects();
}

void SoundManager::stopAllSound() { audio().stopAllEffects(); }

int SoundManager::effectIdFor(const std::string& file) const {
    const auto it = effects_.find(file);
    return it == effects_.end() ? 0 : it->second;
}

// ---- music --------------------------------------------------------------------------------

void SoundManager::playBackgroundMusic(const std::string& file, bool loop) {
    if (musicOff_) return;
    audio().playBackgroundMusic(file, loop);
}

void SoundManager::pauseBackgroundMusic() { audio().pauseBackgroundMusic(); }

void SoundManager::resumeBackgroundMusic() {
    if (musicOff_) return;
    audio().resumeBackgroundMusic();
}

void SoundManager::stopBackgroundMusic() { audio().stopBackgroundMusic(false); }

bool SoundManager::isBackgroundMusicPlaying() const { return audio().isBackgroundMusicPlaying(); }

void SoundManager::pauseAll() {
    pauseBackgroundMusic();
    pauseAllSound();
}

void SoundManager::resumeAll() {
    // Each half checks its own switch, so whatever the player has turned off stays silent.
    resumeAllSound();
    resumeBackgroundMusic();
}

// ---- switches -----------------------------------------------------------------------------

void SoundManager::setSoundEnable(bool enable) {
    soundOff_ = !enable;
    saveSoundState();
    if (!enable) stopAllSound();
}

bool SoundManager::setBackgroundMusicEnable(bool enable) {
    musicOff_ = !enable;
    saveBackgroundMusicState();
    if (enable) {
        // This resumes a paused track but starts none, so the result tells the caller whether
        // music is really playing.
        resumeBackgroundMusic();
        return isBackgroundMusicPlaying();
    }
    // Paused rather than stopped, so that enabling music again can pick the track up where it was.
    if (isBackgroundMusicPlaying()) pauseBackgroundMusic();
    return false;
}

void SoundManager::saveSoundState() { engine::KeyValueStore::instance().setBoolForKey(SOUND_STATE_KEY, soundOff_); }

void SoundManager::saveBackgroundMusicState() {
    engine::KeyValueStore::instance().setBoolForKey(MUSIC_STATE_KEY, musicOff_);
}

}  // namespace morvek
