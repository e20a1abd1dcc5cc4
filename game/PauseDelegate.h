// What the pause screen reports to the scene under it. Every operation does nothing by default.
#pragma once

namespace morvek {

class PauseDelegate {
public:
    virtual ~PauseDelegate() = default;
    virtual void restartTouched() {}
    virtual void titleTouched() {}
    virtual void moreAppsTouched() {}
    virtual void playTouched() {}
};

}  // namespace morvek
