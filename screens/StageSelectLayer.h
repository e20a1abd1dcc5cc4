// The stage-select panel: a column of the three stage buttons, each showing the stage's best
// score as a whole percentage, and a back button. It decides nothing: the choice (or the wish
// to close) goes to its delegate, the screen that opened it.
//
// Life cycle: built by create(delegate) and added by the opener (the title with z/tag 25, the
// result screen with z/tag 17). A stage button leaves it in place (the opener lays its loading
// screen over it); the back button tells the delegate and removes the panel at once.
#pragma once

#include <cstdint>
#include <string>

#include "engine/core/Ref.h"
#include "screens/ModalLayer.h"

namespace morvek {

class StageSelectLayer;

// Implemented by the screens that open the stage select. Both operations do nothing by default.
class StageSelectLayerDelegate {
public:
    virtual ~StageSelectLayerDelegate() = default;
    virtual void selectStage(StageSelectLayer* layer, int stage) {}
    virtual void close(StageSelectLayer* layer) {}
};

class StageSelectLayer : public ModalLayer {
public:
    static constexpr int STAGE_COUNT = 3;
    static constexpr float BUTTON_GAP = 10.f;
    static constexpr const char* BEST_FONT = "fonts/main_font_select.fnt";

    // The delegate is not retained; it must outlive the panel (it is the panel's parent screen).
    static StageSelectLayer* create(StageSelectLayerDelegate* delegate);
    virtual bool initWithDelegate(StageSelectLayerDelegate* delegate);

    void onEnter() override;
    void onExit() override;
    // Reports the stage-select scene code to the host.
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

    virtual StageSelectLayerDelegate* getDelegate() const { return delegate_; }

    // A best score (hundredths of a percent) as the button shows it: whole percent and "%".
    static std::string bestText(int64_t best);

    // Button handlers (public so tests can press them as the menu would).
    void stageTouched(engine::Ref* sender);
    void backTouched(engine::Ref* sender);

protected:
    StageSelectLayer() = default;
    template <class T, class I>
    friend T* engine::makeRef(I&&);

    StageSelectLayerDelegate* delegate_ = nullptr;  // not owned
};

}  // namespace morvek
