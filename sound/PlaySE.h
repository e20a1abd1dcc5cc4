// An instant action that plays a sound effect through the SoundManager (and so obeys its
// sound switch), for timing effects inside sequences with movement and delays.
//
// It plays only when a composite (sequence, spawn, repeat) drives its progress update; its own
// per-frame step does nothing and it always reports itself done, so run directly on a node it
// plays nothing.
#pragma once

#include <string>

#include "engine/action/ActionInstant.h"
#include "engine/core/Ref.h"

namespace morvek {

class PlaySE : public engine::ActionInstant {
public:
    // Gain 1, pan 0, pitch 1.
    static PlaySE* create(const std::string& file, bool loop);
    static PlaySE* create(const std::string& file, bool loop, float gain, float pan, float pitch);

    virtual const std::string& getSound() const { return file_; }
    virtual float getGain() const { return gain_; }
    virtual float getPan() const { return pan_; }
    virtual float getPitch() const { return pitch_; }
    bool isLoop() const { return loop_; }

    PlaySE* clone() const override;
    PlaySE* reverse() const override;  // a plain copy
    void update(float t) override;     // plays, whatever t
    void step(float dt) override;      // nothing
    bool isDone() const override { return true; }

protected:
    PlaySE() = default;
    bool init(const std::string& file, bool loop, float gain, float pan, float pitch);
    template <class T, class I>
    friend T* engine::makeRef(I&&);

    std::string file_;
    bool loop_ = false;
    float gain_ = 1.f;
    float pan_ = 0.f;
    float pitch_ = 1.f;
};

}  // namespace morvek
