// The result screen's behaviour: arrival (badge, particles, review request, music, advertising
// count, share thumbnail), the buttons, the stage-select delegate and the share text.
#include <cstdio>

#include "bridge/HostSettings.h"
#include "bridge/NativeInterface.h"
#include "common/VisibleRect.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/DrawNode.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Transition.h"
#include "engine/ui/Menu.h"
#include "engine/ui/ParticleSystem.h"
#include "game/GameScene.h"
#include "screens/ClearLayer.h"
#include "screens/HelpLayer.h"
#include "screens/MenuItemSpriteFrame.h"
#include "screens/PauseLayer.h"
#include "screens/TitleLayer.h"
#include "sound/SoundManager.h"
#include "storage/PrivateUserDefault.h"

namespace morvek {

namespace {

constexpr const char* BUTTON_SOUND = "SE_Button.mp3";
constexpr const char* PARTICLE_FILE = "ending_particle.plist";
constexpr float PARTICLE_ABOVE_TOP = 150.f;
constexpr const char* REVIEW_KEY = "ClearLayer.review";
// Takes three arguments in this order: level name, whole percentage as long long, and the percent
// sign as a string. Both snprintf calls in shareText must match it.
constexpr const char* SHARE_BODY =
    "【%s】ステージを【%lld%s】進んだ！\nスターの力で敵をなぎ倒しながら進め！\nゴールできたらすごいぞ！";
constexpr const char* SHARE_TAGS = "\n#ほしのぼうけん #モルヴェク #Morvek";
constexpr const char* LEVEL_NAMES[] = {"LEVEL☆", "LEVEL☆☆", "LEVEL☆☆☆"};

// Thumbnail of the share picture: it grows from a dot to THUMB_SCALE of the picture.
constexpr float THUMB_START_SCALE = 0.01f;
constexpr float THUMB_SCALE = 0.15f;
// In the picture's own units. The frame is a child of the image and shrinks with it, so at
// THUMB_SCALE it measures 10 * 0.15 = 1.5 on screen.
constexpr float THUMB_FRAME_RADIUS = 10.f;
constexpr float THUMB_DELAY = 0.1f;
constexpr float THUMB_GROW_SECONDS = 0.5f;
constexpr float SHARE_ICON_SCALE = 0.4f;

void playButtonSound() { SoundManager::getInstance()->playSound(BUTTON_SOUND, false, 1.f, 0.f, 1.f); }

// Fades to a new title scene. If the scene or the transition cannot be created, the result screen
// simply stays.
void replaceWithTitle() {
    TitleLayer* title = TitleLayer::scene();
    if (!title) return;
    if (engine::TransitionFade* fade = engine::TransitionFade::create(ClearLayer::FADE_SECONDS, title)) {
        engine::Director::getInstance()->replaceScene(fade);
    }
}

// Frame segments along the left, bottom, top and right edges of a picture, in its own units.
void addFrame(engine::Node* image, const engine::Color4F& color) {
    const engine::Size s = image->getContentSize();
    const engine::Vec2 edges[4][2] = {{{0.f, 0.f}, {0.f, s.height}},
                                      {{0.f, 0.f}, {s.width, 0.f}},
                                      {{0.f, s.height}, {s.width, s.height}},
                                      {{s.width, 0.f}, {s.width, s.height}}};
    for (const auto& edge : edges) {
        engine::DrawNode* segment = engine::DrawNode::create();
        if (!segment) continue;
        segment->drawSegment(edge[0], edge[1], THUMB_FRAME_RADIUS, color);
        image->addChild(segment);
    }
}

}  // namespace

std::string ClearLayer::levelName(int stage) {
    // Maps the stage to an array index and keeps it inside the three names: stage 0 gives index 0,
    // stage 2 gives 1, stage 7 gives 2.
    const int index = stage < 1 ? 0 : (stage > 3 ? 2 : stage - 1);
    return LEVEL_NAMES[index];
}

std::string ClearLayer::shareText(int stage, int64_t score) {
    const std::string level = levelName(stage);
    // The first pass only measures. The length is in bytes, which matters because the Japanese
    // text and the stars take several bytes each. A negative result means a formatting error and
    // leaves the body empty.
    const int size = std::snprintf(nullptr, 0, SHARE_BODY, level.c_str(), static_cast<long long>(score / 100), "%");
    std::string body(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
    // The size passed includes one byte for the terminator, which lands on the string's own
    // closing null. Without the extra byte the last byte of the text would be cut off.
    std::snprintf(body.data(), body.size() + 1, SHARE_BODY, level.c_str(), static_cast<long long>(score / 100), "%");
    return body + SHARE_TAGS + "\n" + storeLink();
}

// Reports the scene, then compares the run with the two best scores of the stage. Without a badge
// node it stops after the report, with no particles and no review request.
void ClearLayer::onEnter() {
    Node::onEnter();
    onSceneEnter(SCENE_RESULT);
    engine::Node* badge = getChildByTag(TAG_NEW_RECORD);
    if (!badge) return;
    // The run is already stored, so s >= b1 means it equals the best, and b1 > b2 means the
    // best now stands above the previous one.
    const long long s = scorePoint_ / 100;
    const long long b1 = PrivateUserDefault::getNormalStageBestScore(stageNumber_, 1) / 100;
    const long long b2 = PrivateUserDefault::getNormalStageBestScore(stageNumber_, 2) / 100;
    // All three values are whole percentages, so gains below one percent do not count. A run of
    // 4250 over an earlier 4180 compares 42 with 41 and shows the badge; 4290 over 4210 gives 42
    // twice and does not.
    const bool newRecord = s > 0 && b1 > b2 && s >= b1;
    badge->setVisible(newRecord);
    // Wider than the badge rule: a run that ties the best in whole percent still gets the
    // particles and the review request.
    if (newRecord || s >= b1) {
        particleEnding();
        scheduleOnce([this](float dt) { callReviewPopup(dt); }, REVIEW_DELAY, REVIEW_KEY);
    }
}

// The thumbnail is made here, so its growth starts after the transition rather than during it. An
// empty path leaves the share button with its original picture.
void ClearLayer::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    SoundManager::getInstance()->playBackgroundMusic(MUSIC, true);
    showInterstitialAd();
    if (!filePath_.empty()) createShareButton();
}

void ClearLayer::onExit() {
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    Node::onExit();
}

// Also advances the stored play count, so a second call for the same run would count it twice. The
// new value is stored first and then passed to both reports: a stored 4 becomes 5 for each.
void ClearLayer::showInterstitialAd() {
    const int count = PrivateUserDefault::getPlayCount() + 1;
    PrivateUserDefault::setPlayCount(count);
    reportFlurryWithGameCount(count);
    showInterstitialAdWithCount(count);
}

void ClearLayer::particleEnding() {
    engine::ParticleSystem* particles = engine::ParticleSystem::create(PARTICLE_FILE);
    if (!particles) return;
    // The emitter sits 150 above the visible top, so its origin is off screen.
    particles->setPosition(VisibleRect::top() + engine::Vec2(0.f, PARTICLE_ABOVE_TOP));
    addChild(particles, TAG_PARTICLES, TAG_PARTICLES);
}

void ClearLayer::callReviewPopup(float) { showReviewPopup(); }

// Turns the share button into a framed thumbnail of the saved picture. Every lookup that can fail
// comes before the first change, so the button either keeps its old look or gets the whole new
// one.
void ClearLayer::createShareButton() {
    engine::Node* menu = getChildByTag(TAG_BUTTON_MENU);
    auto* button = menu ? dynamic_cast<engine::MenuItemSprite*>(menu->getChildByTag(TAG_SHARE)) : nullptr;
    if (!button) return;
    auto* normal = dynamic_cast<engine::Sprite*>(button->getNormalImage());
    auto* selected = dynamic_cast<engine::Sprite*>(button->getSelectedImage());
    if (!normal || !selected) return;
    engine::Texture2D* picture = engine::TextureCache::instance().addImage(filePath_);
    if (!picture) return;

    normal->setTexture(picture);
    selected->setTexture(picture);
    // Only the normal image grows. The pressed one has its final size at once, so touching the
    // button during the animation shows the full thumbnail.
    normal->setScale(THUMB_START_SCALE);
    selected->setScale(THUMB_SCALE);
    addFrame(normal, engine::Color4F(1.f, 1.f, 1.f, 1.f));
    const engine::Color3B grey = engine::Color3B::GRAY;
    addFrame(selected, engine::Color4F(grey.r / 255.f, grey.g / 255.f, grey.b / 255.f, 1.f));

    engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("ending_btn_twitter.png");
    if (icon) {
        icon->setScale(SHARE_ICON_SCALE);
        // Measured on the selected image because the normal one is still a dot here. A picture of
        // 320 by 320 gives a box of 48 by 48, which puts the icon at (48, 48), the corner of the
        // finished thumbnail.
        const engine::Size box = selected->getBoundingBox().size;
        icon->setPosition(box.width, box.height);
        icon->setVisible(false);
        button->addChild(icon);
    }
    // Waits 0.1 s, grows for 0.5 s with a slight overshoot past the final scale, then reveals the
    // icon. The button holds the icon as a child, which is what the captured pointer relies on.
    engine::Sequence* grow = engine::Sequence::create(
        engine::DelayTime::create(THUMB_DELAY),
        engine::EaseBackOut::create(engine::ScaleTo::create(THUMB_GROW_SECONDS, THUMB_SCALE)),
        engine::CallFunc::create([icon] {
            if (icon) icon->setVisible(true);
        }));
    if (grow) normal->runAction(grow);
}

void ClearLayer::titleTouched(engine::Ref* sender) {
    // Disabling the item keeps a second tap from starting another transition while the fade is
    // running.
    if (auto* item = dynamic_cast<engine::MenuItem*>(sender)) item->setEnabled(false);
    SoundManager::getInstance()->stopBackgroundMusic();
    playButtonSound();
    reportFlurryWithEvent("E_TITLE_BUTTON");
    showInterstitialAdEveryTime();
    replaceWithTitle();
}

// Restarts the same stage directly, without the loading screen that selectStage asks for.
void ClearLayer::retryTouched(engine::Ref*) {
    SoundManager::getInstance()->stopBackgroundMusic();
    playButtonSound();
    reportFlurryWithEvent("E_RETRY_BUTTON");
    gameStart(stageNumber_, false);
}

// Leaves the music playing, since the result screen stays underneath.
void ClearLayer::twitterTouched(engine::Ref*) {
    playButtonSound();
    reportFlurryWithEvent("E_TWITTER");
    const std::string text = shareText(stageNumber_, scorePoint_);
    if (filePath_.empty()) {
        launchTwitterWithMessage(text.c_str());
    } else {
        launchTwitterWithImage(text.c_str(), filePath_.c_str());
    }
}

// The selection layer receives this object as its delegate and answers through selectStage or
// close.
void ClearLayer::stageSelectTouched(engine::Ref*) {
    StageSelectLayer* select = StageSelectLayer::create(this);
    if (!select) return;
    playButtonSound();
    addChild(select, TAG_STAGE_SELECT, TAG_STAGE_SELECT);
}

void ClearLayer::selectStage(StageSelectLayer*, int stage) {
    reportFlurryWithEvent("T_GAME_START");
    gameStart(stage, true);
}

// Closing the stage selection leads to the title rather than back to the result, with the same
// event name and advertising call as the title button.
void ClearLayer::close(StageSelectLayer*) {
    SoundManager::getInstance()->stopBackgroundMusic();
    reportFlurryWithEvent("E_TITLE_BUTTON");
    showInterstitialAdEveryTime();
    replaceWithTitle();
}

void ClearLayer::gameStart(int stage, bool withLoading) {
    // Captures the stage by value because the loading layer may run this after gameStart has
    // returned.
    auto switchToGame = [stage] {
        engine::Scene* game = GameScene::sceneWithGameMode(Normal, stage);
        if (!game) return;
        if (engine::TransitionFade* fade = engine::TransitionFade::create(FADE_SECONDS, game)) {
            engine::Director::getInstance()->replaceScene(fade);
        }
    };
    if (withLoading) {
        // If the loading layer cannot be made, control falls through to the direct switch, so the
        // game still starts.
        if (PauseLayer* loading = PauseLayer::create(switchToGame, true)) {
            onSceneEnter(SCENE_LOADING);
            SoundManager::getInstance()->stopBackgroundMusic();
            PrivateUserDefault::setOpeningFlg(true);
            addChild(loading, TAG_LOADING, TAG_LOADING);
            return;
        }
    }
    switchToGame();
}

}  // namespace morvek
