#include "engine/scene/FrameClock.h"

#include <algorithm>
#include <thread>

namespace engine {

namespace {
// A real-time frame longer than this (a debugger stop, a dragged window) counts as this long, so
// the world never jumps by seconds at once.
constexpr float MAX_REAL_STEP = 0.25f;
}  // namespace

FrameClock::FrameClock(Mode mode, float fixedStep)
    : mode_(mode), step_(fixedStep > 0.f ? fixedStep : FIXED_STEP) {}

float FrameClock::tick() {
    if (mode_ == Mode::Fixed) return step_;
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
        started_ = true;
        last_ = now;
        nextDue_ = now;
        return step_;
    }
    const float dt = std::chrono::duration<float>(now - last_).count();
    last_ = now;
    return std::clamp(dt, 0.f, MAX_REAL_STEP);
}

void FrameClock::waitForNextFrame(float interval) {
    if (mode_ == Mode::Fixed || interval <= 0.f) return;
    const auto now = std::chrono::steady_clock::now();
    const auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::chrono::duration<float>(interval));
    if (!started_) {
        started_ = true;
        last_ = now;
        nextDue_ = now;
    }
    nextDue_ += period;
    // Running late by more than a frame: start the pacing afresh instead of racing to catch up.
    if (nextDue_ + period < now) nextDue_ = now;
    std::this_thread::sleep_until(nextDue_);
}

}  // namespace engine
