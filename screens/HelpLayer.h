// The help panel: one help picture over a full-screen backdrop button. A tap on the backdrop
// fades the panel out and removes it, then reports the scene code of the screen it returns to.
//
// The pages form a row one visible width apart that can slide sideways; the game ships one page,
// so the paging operations have nothing to move to. Life cycle: set-up reports the help scene
// code; closing fades (the page's 0.2 s fade ends first and removes the panel, stopping the
// others); the page list releases its pages when the panel is destroyed.
#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "screens/ModalLayer.h"

namespace engine {
class Sprite;
}

namespace morvek {

// Scene codes reported to the host (onSceneEnter).
using GameSceneCode = int;
constexpr GameSceneCode SCENE_GAME = 0;
constexpr GameSceneCode SCENE_TITLE = 1;
constexpr GameSceneCode SCENE_RESULT = 2;
constexpr GameSceneCode SCENE_HELP = 3;
constexpr GameSceneCode SCENE_LOADING = 4;
constexpr GameSceneCode SCENE_STAGE_SELECT = 5;

class HelpLayer : public ModalLayer {
public:
    static constexpr int TAG_BACKDROP_MENU = 1;
    static constexpr int TAG_PAGE = 2;
    static constexpr float BACKDROP_FADE = 0.3f;
    static constexpr float PAGE_FADE = 0.2f;
    static constexpr float SLIDE_TIME = 0.5f;

    // Returns to the title (scene code 1).
    static HelpLayer* create();
    static HelpLayer* createWithDefinedBackScene(GameSceneCode code);
    bool init() override;

    void closeHelp(engine::Ref* sender);
    void removeHelp();
    void moveHelpTo(int page);
    void moveLeft(engine::Ref* sender);
    void moveRight(engine::Ref* sender);
    void moveByNavigation(engine::Ref* sender);

    int getCurrentPage() const { return currentPage_; }
    int getPageCount() const { return pageCount_; }
    GameSceneCode getBackSceneCode() const { return backSceneCode_; }

protected:
    HelpLayer() = default;
    ~HelpLayer() override;
    template <class T, class I>
    friend T* engine::makeRef(I&&);

    int currentPage_ = 0;
    int pageCount_ = 1;
    float slideTime_ = SLIDE_TIME;
    GameSceneCode backSceneCode_ = SCENE_TITLE;
    std::vector<engine::Sprite*> pages_;  // each retained
};

}  // namespace morvek
