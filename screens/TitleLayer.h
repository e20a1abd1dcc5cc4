// The title screen, a scene of its own: the layered title picture with the pulsing logo, the
// start, ranking, recommended-apps and maker's-apps buttons, the sound switch, share and help.
//
// Life cycle: TitleLayer::scene() builds it (always shown through a fade). Construction loads
// the title sheet into the sprite-frame cache; destruction unloads the sheet's frames and drops
// its texture. onEnter reports the title scene code and starts the title music; when the
// transition in has finished the "new" badge is placed; onExit removes its event listeners.
// Start opens the stage select (z/tag 25); a chosen stage opens the loading screen (z/tag 26)
// whose start button switches to the game scene.
#pragma once

#include <cstdint>
#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/scene/Scene.h"
#include "screens/StageSelectLayer.h"

namespace morvek {

class TitleLayer : public engine::Scene, public StageSelectLayerDelegate {
public:
    // Tags (equal to the z-orders) of the children and of the buttons inside the menus.
    static constexpr int TAG_BACK_1 = 1;
    static constexpr int TAG_BACK_2 = 2;
    static constexpr int TAG_BACK_3 = 3;
    static constexpr int TAG_LOGO = 6;
    static constexpr int TAG_MAIN_MENU = 7;
    static constexpr int TAG_APPS_MENU = 8;
    static constexpr int TAG_ICON_MENU = 10;
    static constexpr int TAG_START = 13;
    static constexpr int TAG_RANKING = 14;
    static constexpr int TAG_MORE_APPS = 16;
    static constexpr int TAG_MAKER_APPS = 17;
    static constexpr int TAG_SOUND = 18;
    static constexpr int TAG_SHARE = 19;
    static constexpr int TAG_HELP = 20;
    static constexpr int TAG_NEW_BADGE = 21;
    static constexpr int TAG_HELP_LAYER = 24;
    static constexpr int TAG_STAGE_SELECT = 25;
    static constexpr int TAG_LOADING = 26;

    static constexpr const char* SHEET = "title_gameimage.plist";
    static constexpr const char* SHEET_TEXTURE = "title_gameimage.png";
    static constexpr const char* MUSIC = "BGM_Title.mp3";
    // The badge stays away this long (seconds) after a visit to the maker's apps.
    static constexpr int64_t NEW_BADGE_QUIET_SECONDS = 864000;
    static constexpr float FADE_SECONDS = 0.8f;

    // Seconds since the epoch; only the "new" badge and the visit time read it.
    using Clock = std::function<int64_t()>;
    // Replaces the wall clock (tests); an empty clock restores time(nullptr).
    static void setClock(Clock clock);
    static int64_t now();

    // A new title scene, or null if it cannot be set up.
    static TitleLayer* scene();
    bool init() override;

    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExit() override;

    // Starts the stage through the loading screen.
    void gameStart(int stage);

    void startTouched(engine::Ref* sender);
    void rankingTouched(engine::Ref* sender);
    void moreAppsTouched(engine::Ref* sender);
    void morvekMoreAppsTouched(engine::Ref* sender);
    void soundTouched(engine::Ref* sender);
    void twitterTouched(engine::Ref* sender);
    void helpTouched(engine::Ref* sender);

    void selectStage(StageSelectLayer* layer, int stage) override;
    void close(StageSelectLayer* layer) override;

    // Shows the "new" badge over the maker's-apps button unless it was visited lately.
    void setNewBadge();

    // The text the share button posts.
    static std::string shareText();

    bool isPortrait() const { return isPortrait_; }

protected:
    TitleLayer();
    ~TitleLayer() override;
    template <class T, class I>
    friend T* engine::makeRef(I&&);

    void initPortraitLayout();

    bool isPortrait_ = true;
    engine::Size winSize_;
    engine::Vec2 center_;
};

}  // namespace morvek
