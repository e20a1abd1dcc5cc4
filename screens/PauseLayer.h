// One modal layer with two roles.
//
// Pause role (loading false): dims the game and offers continue, back to the title and the
// maker's apps; each choice goes to the PauseDelegate (the game scene), and continue and title
// close the layer. Loading role (loading true): dims the screen, fills a gauge along a random
// 4.0–5.0 s timeline, then enables the start button, which runs the opener's completion (it
// builds the game scene and switches to it; the layer stays until its scene is replaced).
// The gauge is a timed show: nothing is measured.
//
// Life cycle: construction loads the loading sheet into the sprite-frame cache; destruction
// unloads that sheet's frames and releases the completion. Openers: the game scene (z/tag 303),
// the title (z/tag 26), the result screen (z/tag 18).
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Ref.h"
#include "screens/ModalLayer.h"

namespace engine {
class Menu;
}

namespace morvek {

class PauseDelegate;

class PauseLayer : public ModalLayer {
public:
    // Tags (equal to the z-orders) of the children and buttons.
    static constexpr int TAG_OVERLAY = 1;
    static constexpr int TAG_CONTINUE = 3;
    static constexpr int TAG_TITLE = 4;
    static constexpr int TAG_MAKER_APPS = 5;
    static constexpr int TAG_PAUSE_MENU = 6;
    static constexpr int TAG_APPS_MENU = 7;
    static constexpr int TAG_START_MENU = 8;
    static constexpr int TAG_START = 9;
    static constexpr int TAG_GAUGE = 10;
    static constexpr int TAG_LOADING_TEXT = 11;
    static constexpr int TAG_DRIVER = 12;

    static constexpr uint8_t PAUSE_DIM_ALPHA = 128;
    static constexpr uint8_t LOADING_DIM_ALPHA = 208;
    static constexpr const char* SHEET = "loading/main_gameimage_loading.plist";

    // Pause role (the game scene, always with loading false). The delegate is not retained.
    static PauseLayer* create(PauseDelegate* delegate, bool loading);
    // Loading role (the title and the result screen, always with loading true): no delegate;
    // the start button runs the completion.
    static PauseLayer* create(std::function<void()> completion, bool loading);
    virtual bool initWithDelegate(PauseDelegate* delegate, bool loading);

    virtual float getPercentage() const { return percentage_; }
    virtual void setPercentage(float p) { percentage_ = p; }
    virtual float getLoadTime() const { return loadTime_; }
    virtual void setLoadTime(float t) { loadTime_ = t; }
    virtual int getLoadStartTime() const { return loadStartTime_; }
    virtual void setLoadStartTime(int t) { loadStartTime_ = t; }

    // The pause menu (tag 6), or null.
    engine::Menu* getMenu() const;
    PauseDelegate* getDelegate() const { return delegate_; }
    bool hasCompletion() const { return static_cast<bool>(completion_); }

    void restartTouched(engine::Ref* sender);
    void titleTouched(engine::Ref* sender);
    void moreAppsTouched(engine::Ref* sender);
    void playTouched(engine::Ref* sender);

    // The gauge timeline: the driver node's y carries the gauge value.
    void startMeterAnim();
    void meterUpdate(float dt);
    void prepareDone();

protected:
    PauseLayer();
    ~PauseLayer() override;
    template <class T, class I>
    friend T* engine::makeRef(I&&);

    void buildPauseRole();
    void buildLoadingRole();

    float percentage_ = 0.f;
    float loadTime_ = 0.f;
    int loadStartTime_ = 0;
    PauseDelegate* delegate_ = nullptr;  // not owned
    std::function<void()> completion_;
};

}  // namespace morvek
