/*
 * Lays out the title screen in init, then turns taps into calls to the host bridge, the sound
 * manager and child layers. Handlers find menus and buttons again by tag, menu first and then the
 * item inside it, so the tags and that nesting must stay in step with initPortraitLayout. Starting
 * a game runs from startTouched through the stage select, which calls back selectStage on this
 * scene, to gameStart, whose loading screen holds the callback that builds the game and replaces
 * the scene. The "new" badge depends on a stored visit time, which setNewBadge reads and
 * morvekMoreAppsTouched writes.
 */
#include "screens/TitleLayer.h"

#include "bridge/HostSettings.h"
#include "bridge/NativeInterface.h"
#include "common/CommonFunction.h"
#include "common/GameViewHelper.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/FileUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "game/GameScene.h"
#include "screens/HelpLayer.h"
#include "screens/MenuItemSpriteFrame.h"
#include "screens/PauseLayer.h"
#include "screens/WallClock.h"
#include "sound/SoundManager.h"
#include "storage/PrivateUserDefault.h"

namespace morvek {

namespace {

constexpr const char* BUTTON_SOUND = "SE_Button.mp3";
constexpr const char* MORE_APPS_IMAGE = "title_btn_moreapps.png";
constexpr const char* SHARE_MESSAGE = "スターの力で敵をなぎ倒しながら進め！！\nゴールできたらすごいぞ！";
constexpr const char* SHARE_TAGS = "\n#ほしのぼうけん #モルヴェク #Morvek";

// Artwork scale on a 2:3 screen and on a squarer (wide) one; buttons shrink on wide screens.
constexpr float SCALE_2_3 = 0.85f;
constexpr float SCALE_WIDE = 0.8f;
constexpr float BUTTON_SCALE_WIDE = 0.9f;
// The scaled front pictures move down by this fraction (45 / 568) of the backdrop's height
// times the part of the scale that is taken away.
constexpr float SHIFT_RATIO = 0.079225354f;
constexpr float LOGO_HEIGHT_RATIO = 0.765f;
constexpr float LOGO_PULSE_X = 0.95f;
constexpr float LOGO_PULSE_Y = 0.9f;
constexpr float LOGO_PULSE_SECONDS = 0.8f;
constexpr float MAIN_MENU_HEIGHT_RATIO = 0.3f;
constexpr float APPS_MENU_HEIGHT_RATIO = 0.17f;
constexpr float MENU_BUTTON_GAP = 20.f;
constexpr float ICON_GAP = 10.f;
constexpr float ICON_LEFT_MARGIN = 10.f;
constexpr float ICON_TOP_MARGIN = 60.f;
constexpr float ICON_TOP_MARGIN_WIDE = 30.f;
constexpr int ICON_COUNT = 3;
constexpr int LEADERBOARD = 1;
constexpr float BADGE_OVERLAP = 0.25f;

void playButtonSound() { SoundManager::getInstance()->playSound(BUTTON_SOUND, false, 1.f, 0.f, 1.f); }

// The same frame serves as normal and selected picture, so the grey tint is what marks a press.
// Returns null when the item cannot be made; menuOf filters that out.
MenuItemSpriteFrame* greyButton(const char* frame, TitleLayer* target, void (TitleLayer::*handler)(engine::Ref*),
                                int tag, float scale) {
    MenuItemSpriteFrame* item = MenuItemSpriteFrame::create(frame, frame, target, handler);
    if (!item) return nullptr;
    item->setSelectedColor(engine::Color3B::GRAY);
    item->setTag(tag);
    item->setScale(scale);
    return item;
}

// Drops null items before the menu is made, so a button that could not be created just shortens
// its row and the later alignment closes the gap.
engine::Menu* menuOf(const std::vector<engine::MenuItem*>& items) {
    std::vector<engine::MenuItem*> present;
    for (engine::MenuItem* item : items)
        if (item) present.push_back(item);
    return engine::Menu::createWithArray(present);
}

}  // namespace

// This sets the one clock behind wallClockNow, so it changes the time for every caller of that
// function and not just for this scene.
void TitleLayer::setClock(Clock clock) { setWallClock(std::move(clock)); }
int64_t TitleLayer::now() { return wallClockNow(); }

// The frames have to be in the cache before init runs, because the layout creates its sprites by
// frame name.
TitleLayer::TitleLayer() { engine::SpriteFrameCache::instance().addSpriteFramesWithFile(SHEET); }

TitleLayer::~TitleLayer() {
    engine::SpriteFrameCache::instance().removeSpriteFramesFromFile(SHEET);
    engine::TextureCache& textures = engine::TextureCache::instance();
    // The texture is dropped under both its resolved path and its bare name, since the cache may
    // know it by either key. The path is skipped when the lookup finds no file.
    const std::string fullPath = engine::FileUtils::instance().fullPathForFilename(SHEET_TEXTURE);
    if (!fullPath.empty()) textures.removeTextureForKey(fullPath);
    textures.removeTextureForKey(SHEET_TEXTURE);
}

TitleLayer* TitleLayer::scene() {
    return engine::makeRef<TitleLayer>([](TitleLayer* t) { return t->init(); });
}

bool TitleLayer::init() {
    if (!Scene::init()) return false;
    // Size, centre and orientation are stored before the layout is built, because
    // initPortraitLayout places everything from them; setNewBadge reads the orientation again
    // later.
    winSize_ = engine::Director::getInstance()->getWinSize();
    center_ = engine::Vec2(winSize_.width * 0.5f, winSize_.height * 0.5f);
    isPortrait_ = GameViewHelper::isOrientationPortrait();
    if (isPortrait_) initPortraitLayout();
    return true;
}

void TitleLayer::initPortraitLayout() {
    const float w = winSize_.width;
    const float h = winSize_.height;
    const bool wide = GameViewHelper::isAspectRatioWidePortrait();
    // The iPhone 4s test comes first, so that device gets 0.85 even if it also counts as wide;
    // other wide screens get 0.8 and the rest 1.
    const float artScale = GameViewHelper::isIphone4s() ? SCALE_2_3 : (wide ? SCALE_WIDE : 1.f);

    float shift = 0.f;
    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("title_back_1.png")) {
        back->setPosition(center_);
        addChild(back, TAG_BACK_1, TAG_BACK_1);
        // For a backdrop 568 high and a scale of 0.8 this is 45 * 0.2 = 9 points. At scale 1, or
        // without the backdrop, it stays 0 and the front pictures keep their normal height.
        shift = back->getBoundingBox().size.height * SHIFT_RATIO * (1.f - artScale);
    }
    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("title_back_2.png")) {
        back->setPosition(center_);
        addChild(back, TAG_BACK_2, TAG_BACK_2);
    }
    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("title_back_3.png")) {
        back->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        back->setPosition(w * 0.5f, h * 0.5f);
        addChild(back, TAG_BACK_3, TAG_BACK_3);
    }
    if (engine::Sprite* front = engine::Sprite::createWithSpriteFrameName("title_back_4.png")) {
        front->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        front->setPosition(w * 0.5f, h * 0.5f - shift);
        front->setScale(artScale);
        // Shares its z-order with title_back_3.png, so which of the two is drawn in front rests on
        // the order in which they are added.
        addChild(front, TAG_BACK_3, TAG_BACK_3);
    }
    if (engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName("title_title.png")) {
        logo->setPosition(w * 0.5f, h * LOGO_HEIGHT_RATIO - shift);
        logo->setScale(artScale);
        addChild(logo, TAG_LOGO, TAG_LOGO);
        // The targets are absolute, so the logo does not drift however often the pulse repeats. At
        // a scale of 0.8 it shrinks to 0.76 by 0.72 and returns to 0.8, 1.6 seconds in all. The
        // logo's scale must be set before this, because the first target is computed from it.
        engine::Sequence* pulse = engine::Sequence::create(
            engine::ScaleTo::create(LOGO_PULSE_SECONDS, logo->getScaleX() * LOGO_PULSE_X, logo->getScaleY() * LOGO_PULSE_Y),
            engine::ScaleTo::create(LOGO_PULSE_SECONDS, artScale));
        if (engine::RepeatForever* forever = pulse ? engine::RepeatForever::create(pulse) : nullptr) logo->runAction(forever);
    }

    // Only the wide test counts here, so the buttons can stay at full size on a screen where the
    // artwork is scaled to 0.85.
    const float buttonScale = wide ? BUTTON_SCALE_WIDE : 1.f;
    if (engine::Menu* menu = menuOf({greyButton("title_btn_start.png", this, &TitleLayer::startTouched, TAG_START, buttonScale),
                                     greyButton("title_btn_worldranking.png", this, &TitleLayer::rankingTouched,
                                                TAG_RANKING, buttonScale)})) {
        menu->alignItemsHorizontallyWithPadding(MENU_BUTTON_GAP);
        menu->setPosition(w * 0.5f, h * MAIN_MENU_HEIGHT_RATIO);
        addChild(menu, TAG_MAIN_MENU, TAG_MAIN_MENU);
    }

    // The recommended-apps picture is a file of its own, not a frame of the title sheet.
    engine::MenuItemSprite* moreApps = nullptr;
    if (engine::Sprite* normal = engine::Sprite::create(MORE_APPS_IMAGE)) {
        // The pressed look needs a second sprite, because the tint belongs to the sprite and would
        // otherwise colour the normal picture too.
        engine::Sprite* selected = engine::Sprite::create(MORE_APPS_IMAGE);
        if (selected) selected->setColor(engine::Color3B::GRAY);
        moreApps = engine::MenuItemSprite::create(normal, selected, nullptr,
                                                  [this](engine::Ref* sender) { moreAppsTouched(sender); });
        if (moreApps) {
            moreApps->setTag(TAG_MORE_APPS);
            moreApps->setScale(buttonScale);
        }
    }
    if (engine::Menu* menu = menuOf({moreApps, greyButton("title_btn_morvek.png", this, &TitleLayer::morvekMoreAppsTouched,
                                                          TAG_MAKER_APPS, buttonScale)})) {
        menu->alignItemsHorizontallyWithPadding(MENU_BUTTON_GAP);
        menu->setPosition(w * 0.5f, h * APPS_MENU_HEIGHT_RATIO);
        addChild(menu, TAG_APPS_MENU, TAG_APPS_MENU);
    }

    MenuItemSpriteFrame* speakerOn = MenuItemSpriteFrame::create("title_icon_speaker_on.png", "", "");
    MenuItemSpriteFrame* speakerOff = MenuItemSpriteFrame::create("title_icon_speaker_off.png", "", "");
    engine::MenuItemToggle* sound = nullptr;
    if (speakerOn || speakerOff) {
        // The order of the states gives the index its meaning: 0 is sound on and 1 is sound off.
        // The initial selection below and soundTouched both rely on it.
        std::vector<engine::MenuItem*> states;
        if (speakerOn) states.push_back(speakerOn);
        if (speakerOff) states.push_back(speakerOff);
        sound = engine::MenuItemToggle::createWithCallback([this](engine::Ref* sender) { soundTouched(sender); }, states);
    }
    if (sound) {
        sound->setTag(TAG_SOUND);
        const SoundManager* manager = SoundManager::getInstance();
        // One switch being off is enough to show the off icon. The icon stands for effects and
        // music together, and the next tap turns both on.
        sound->setSelectedIndex(manager->isMusicOff() || manager->isSoundOff() ? 1u : 0u);
    }
    MenuItemSpriteFrame* help = MenuItemSpriteFrame::create("title_icon_help.png", "title_icon_help.png", this,
                                                            &TitleLayer::helpTouched);
    if (help) help->setTag(TAG_HELP);
    MenuItemSpriteFrame* share = MenuItemSpriteFrame::create("title_icon_twitter.png", "title_icon_twitter.png", this,
                                                             &TitleLayer::twitterTouched);
    if (share) share->setTag(TAG_SHARE);
    if (engine::Menu* icons = menuOf({sound, share, help})) {
        icons->alignItemsHorizontallyWithPadding(ICON_GAP);
        const float shareWidth = share ? share->getBoundingBox().size.width : 0.f;
        const float soundHeight = sound ? sound->getBoundingBox().size.height : 0.f;
        // Takes the share icon's width for all three. With a width of 40 the row is 50 * 3 - 10 =
        // 140 wide, so its centre goes to 70 + 10 = 80 and its left edge lies 10 from the screen's
        // edge.
        const float rowWidth = (shareWidth + ICON_GAP) * ICON_COUNT - ICON_GAP;
        icons->setPosition(rowWidth * 0.5f + ICON_LEFT_MARGIN,
                           h - soundHeight * 0.5f - (wide ? ICON_TOP_MARGIN_WIDE : ICON_TOP_MARGIN));
        addChild(icons, TAG_ICON_MENU, TAG_ICON_MENU);
    }
}

void TitleLayer::onEnter() {
    Scene::onEnter();
    onSceneEnter(SCENE_TITLE);
    // Needs no check of the sound switch, because the manager ignores the call while music is off.
    SoundManager::getInstance()->playBackgroundMusic(MUSIC, true);
}

void TitleLayer::onEnterTransitionDidFinish() {
    Scene::onEnterTransitionDidFinish();
    setNewBadge();
}

void TitleLayer::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    Scene::onExit();
}

void TitleLayer::setNewBadge() {
    const int64_t release = static_cast<int64_t>(CommonFunction::getEntryReleaseDate());
    const int64_t visited = PrivateUserDefault::getLastViewDateMoreApps();
    // The badge stays away only if the visit is no older than the release and less than 864000
    // seconds (ten days) ago. With a release at 1000000 and a visit at 1500000 it returns at
    // 2364000, even without a newer release; a visit at 900000 predates the release and never
    // hides it.
    if (visited >= release && now() - visited < NEW_BADGE_QUIET_SECONDS) return;

    engine::Node* menu = getChildByTag(isPortrait_ ? TAG_APPS_MENU : TAG_MAIN_MENU);
    engine::Node* button = menu ? menu->getChildByTag(TAG_MAKER_APPS) : nullptr;
    if (!button) return;
    if (getChildByTag(TAG_NEW_BADGE)) return;  // already shown
    engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName("title_new.png");
    if (!badge) return;
    const engine::Rect box = button->getBoundingBox();
    // The button's box is in the menu's coordinates but the badge is a child of the scene, so the
    // menu's position is added. A badge 40 wide is placed 10 points left of the button's right
    // edge, level with its top.
    badge->setPosition(menu->getPosition() +
                       engine::Vec2(box.getMaxX() - badge->getContentSize().width * BADGE_OVERLAP, box.getMaxY()));
    addChild(badge, TAG_NEW_BADGE, TAG_NEW_BADGE);
}

// The tags bring their own leading line break, so one is added only before the link.
std::string TitleLayer::shareText() { return std::string(SHARE_MESSAGE) + SHARE_TAGS + "\n" + storeLink(); }

void TitleLayer::startTouched(engine::Ref*) {
    playButtonSound();
    if (StageSelectLayer* select = StageSelectLayer::create(this)) addChild(select, TAG_STAGE_SELECT, TAG_STAGE_SELECT);
}

void TitleLayer::rankingTouched(engine::Ref*) {
    playButtonSound();
    rankingShowLeaderBoard(LEADERBOARD);
    reportFlurryWithEvent("T_WORLD_RANKING");
    showInterstitialAdEveryTime();
}

void TitleLayer::moreAppsTouched(engine::Ref*) {
    playButtonSound();
    showWallAd();
    reportFlurryWithEvent("T_RECOMMEND_BUTTON");
}

void TitleLayer::morvekMoreAppsTouched(engine::Ref*) {
    playButtonSound();
    launchWebView(WEB_KEY_APP_INFO);
    // The stored time starts the quiet period for later calls of setNewBadge. That method only
    // adds a badge, so the one on screen has to be removed separately.
    PrivateUserDefault::setLastViewDateMoreApps(static_cast<int>(now()));
    removeChildByTag(TAG_NEW_BADGE, true);
    reportFlurryWithEvent("T_MORVEK_APPS");
}

void TitleLayer::soundTouched(engine::Ref*) {
    engine::Node* menu = getChildByTag(TAG_ICON_MENU);
    auto* toggle = menu ? dynamic_cast<engine::MenuItemToggle*>(menu->getChildByTag(TAG_SOUND)) : nullptr;
    if (!toggle) return;
    SoundManager* sound = SoundManager::getInstance();
    // The toggle has already moved to its new state when this runs, so index 0 means sound has
    // just been switched on.
    if (toggle->getSelectedIndex() == 0) {
        sound->setSoundEnable(true);
        // Music must be enabled before it is played, because playBackgroundMusic returns at once
        // while the switch is off. Enabling alone only resumes a paused track, and the other
        // branch stops the track, so it has to be started afresh.
        sound->setBackgroundMusicEnable(true);
        sound->playBackgroundMusic(MUSIC, true);
        reportFlurryWithEvent("T_SOUND_ON");
    } else {
        sound->setSoundEnable(false);
        sound->setBackgroundMusicEnable(false);
        // Disabling the music only pauses it; this call ends the track.
        sound->stopBackgroundMusic();
        reportFlurryWithEvent("T_SOUND_OFF");
    }
}

void TitleLayer::twitterTouched(engine::Ref*) {
    playButtonSound();
    reportFlurryWithEvent("T_TWITTER");
    // The text is a temporary that lives until the end of this statement, so the pointer must not
    // be used after the call.
    launchTwitterWithMessage(shareText().c_str());
}

void TitleLayer::helpTouched(engine::Ref*) {
    playButtonSound();
    reportFlurryWithEvent("T_HELP");
    if (HelpLayer* help = HelpLayer::create()) addChild(help, TAG_HELP_LAYER, TAG_HELP_LAYER);
}

void TitleLayer::selectStage(StageSelectLayer*, int stage) {
    reportFlurryWithEvent("T_GAME_START");
    gameStart(stage);
}

// Closing a child panel does not run this scene's onEnter again, so the title's scene code is
// reported here. The panel removes itself after this returns.
void TitleLayer::close(StageSelectLayer*) { onSceneEnter(SCENE_TITLE); }

void TitleLayer::gameStart(int stage) {
    // The stage is captured by value because the callback runs after gameStart has returned. The
    // game scene is built only then, and if that fails the current scene stays.
    PauseLayer* loading = PauseLayer::create(
        [stage] {
            engine::Scene* game = GameScene::sceneWithGameMode(Normal, stage);
            if (!game) return;
            if (engine::TransitionFade* fade = engine::TransitionFade::create(FADE_SECONDS, game)) {
                engine::Director::getInstance()->replaceScene(fade);
            }
        },
        true);
    // Checked before anything else changes, so without a loading screen the title keeps its music
    // and its reported scene.
    if (!loading) return;
    onSceneEnter(SCENE_LOADING);
    SoundManager::getInstance()->stopBackgroundMusic();
    PrivateUserDefault::setOpeningFlg(true);
    addChild(loading, TAG_LOADING, TAG_LOADING);
}

}  // namespace morvek
