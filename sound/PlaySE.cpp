#include "sound/PlaySE.h"

#include "sound/SoundManager.h"

namespace morvek {

PlaySE* PlaySE::create(const std::string& file, bool loop) { return create(file, loop, 1.f, 0.f, 1.f); }

PlaySE* PlaySE::create(const std::string& file, bool loop, float gain, float pan, float pitch) {
    return engine::makeRef<PlaySE>([&](PlaySE* a) { return a->init(file, loop, gain, pan, pitch); });
}

bool PlaySE::init(const std::string& file, bool loop, float gain, float pan, float pitch) {
    file_ = file;
    loop_ = loop;
    gain_ = gain;
    pan_ = pan;
    pitch_ = pitch;
    return true;
}

PlaySE* PlaySE::clone() const { return create(file_, loop_, gain_, pan_, pitch_); }

PlaySE* PlaySE::reverse() const { return clone(); }

void PlaySE::update(float) { SoundManager::getInstance()->playSound(file_, loop_, pitch_, pan_, gain_); }

void PlaySE::step(float) {
    // A plain instant action acts in its first step; this one acts only through update() from a
    // composite.
    done_ = true;
}

}  // namespace morvek
