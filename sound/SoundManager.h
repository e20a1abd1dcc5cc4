// The one object through which the game plays music and sound effects.
//
// It sits on the engine's audio service and adds two persistent switches (music off, sound
// off) and a table holding the id of the latest instance of each effect by file name, so that
// a looping effect can be stopped by its name. The switches are stored in the key-value store
// under "music_state" and "sound_state", true meaning off, without the game's key prefix.
//
// Life cycle: made by the first getInstance() (switches read from the store, empty table) and
// kept until the process ends. Main thread only.
#pragma once

#include <string>
#include <unordered_map>

namespace morvek {

class SoundManager {
public:
    static constexpr const char* SOUND_STATE_KEY = "sound_state";
    static constexpr const char* MUSIC_STATE_KEY = "music_state";

    static SoundManager* getInstance();
    // Drops the manager so the next getInstance() reads the switches afresh (tests, or after the
    // store was opened elsewhere). The audio itself is not touched.
    static void resetInstance();

    // ---- effects ---------------------------------------------------------------------------
    // Plays an effect and remembers its id under the file name (forgetting any earlier id of
    // that name). Returns the id, or 0 without playing when sound is off.
    int playSound(const std::string& file, bool loop, float pitch, float pan, float gain);
    // Stops the remembered instance of that name and forgets it. Nothing when sound is off.
    void stopSound(const std::string& file);
    // The table is left as it is by these three.
    void pauseAllSound();
    void resumeAllSound();  // nothing when sound is off
    void stopAllSound();

    // ---- music -----------------------------------------------------------------------------
    // Starts the music, replacing the current one. Nothing when music is off.
    void playBackgroundMusic(const std::string& file, bool loop);
    void playBackgroundMusic(const std::string& file) { playBackgroundMusic(file, true); }
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();  // nothing when music is off
    // Stops the music and keeps its loaded data.
    void stopBackgroundMusic();
    bool isBackgroundMusicPlaying() const;

    // ---- both ------------------------------------------------------------------------------
    void pauseAll();   // music, then effects
    void resumeAll();  // effects, then music, each under its own switch

    // ---- switches --------------------------------------------------------------------------
    // Sound off = !enable, saved at once; disabling also stops every effect.
    void setSoundEnable(bool enable);
    // Music off = !enable, saved at once. Enabling resumes the music and returns whether it is
    // playing; disabling pauses it when it plays and returns false.
    bool setBackgroundMusicEnable(bool enable);
    bool isSoundOff() const { return soundOff_; }
    bool isMusicOff() const { return musicOff_; }
    // Write a switch to its key (without flushing the store).
    void saveSoundState();
    void saveBackgroundMusicState();

    // The id remembered for a file name, or 0.
    int effectIdFor(const std::string& file) const;

private:
    SoundManager();

    bool musicOff_ = false;
    bool soundOff_ = false;
    std::unordered_map<std::string, int> effects_;
};

}  // namespace morvek
