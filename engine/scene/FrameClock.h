// Where frame times come from: real time (the window) or a fixed step (headless, tests).
// Game logic never reads the wall clock; it only sees the dt a clock hands to the director.
#pragma once

#include <chrono>

namespace engine {

class FrameClock {
public:
    enum class Mode { RealTime, Fixed };
    static constexpr float FIXED_STEP = 1.f / 60.f;

    explicit FrameClock(Mode mode = Mode::Fixed, float fixedStep = FIXED_STEP);
    Mode getMode() const { return mode_; }
    // Seconds since the previous call (Fixed: always the fixed step). The first call gives the step.
    float tick();
    // Real time only: sleeps until the next frame is due for the given interval.
    void waitForNextFrame(float interval);

private:
    Mode mode_;
    float step_;
    bool started_ = false;
    std::chrono::steady_clock::time_point last_;
    std::chrono::steady_clock::time_point nextDue_;
};

}  // namespace engine
