// The result screen's layout: background, button row, detail panel with the score and best
// blocks, logo, the stage-select button, and the share picture.
#include "screens/ClearLayer.h"

#include <algorithm>
#include <cstdio>

#include "common/GameViewHelper.h"
#include "engine/core/FileUtils.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Sprite.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Label.h"
#include "engine/ui/Menu.h"
#include "screens/MenuItemSpriteFrame.h"
#include "storage/PrivateUserDefault.h"

namespace morvek {

namespace {

// Process-wide setting. Each layer copies it into targetPlatform_ in initWithResult, so a later
// change leaves a screen that already exists as it was laid out.
int targetPlatform = ClearLayer::PLATFORM_LINUX;

// Heights in this group count upwards from the bottom of the screen, except DETAIL_TOP_MARGIN,
// which is measured down from the top edge. The wide-portrait row height takes precedence over the
// Android one.
constexpr float ROW_GAP = 20.f;
constexpr float ROW_Y = 270.f;
constexpr float ROW_Y_ANDROID = 243.f;
constexpr float ROW_Y_WIDE = 135.f;
constexpr float BUTTON_SCALE_WIDE = 0.9f;
constexpr float DETAIL_TOP_MARGIN = 160.f;
constexpr float DETAIL_ABOVE_BUTTONS = 10.f;
constexpr float LOGO_GAP = 5.f;
constexpr float SELECT_GAP = 10.f;
constexpr float SELECT_SQUEEZED_OFFSET = 5.f;
constexpr float SELECT_MAX_OFFSET = 10.f;

// The value and its title share one font size in each block; only the percent sign is smaller,
// which is why makeBlock has to lift it.
constexpr float SCORE_TITLE_SIZE = 35.f, SCORE_SIZE = 35.f, SCORE_PT_SIZE = 28.f;
constexpr float BEST_TITLE_SIZE = 22.f, BEST_SIZE = 22.f, BEST_PT_SIZE = 18.f;
constexpr float LABEL_GAP = 10.f;
// Lifts the smaller "%" so its baseline meets the number's.
constexpr float PERCENT_LIFT = 0.18f;
constexpr float SCORE_LEFT = 10.f;
constexpr float BEST_RIGHT = 5.f;
constexpr float BADGE_SCALE = 0.5f;
// TrueType glyphs are white; the detail panel is light, so the text is drawn dark on it.
constexpr engine::Color3B LABEL_COLOR(70, 40, 100);
constexpr float BADGE_GAP = 5.f;

// Share picture: the run's screenshot cut to a square (taller after a clear), the hero tilted
// over it after a failed run. The hero's x is a quarter of the width corrected for screens
// other than 320 / 568.
constexpr float CLEAR_EXTRA_HEIGHT = 50.f;
constexpr const char* HERO_FRAME = "main_player_jump_1.png";
constexpr float HERO_X_RATIO = 0.25f;
constexpr float HERO_Y_RATIO = 0.15f;
// Width divided by height of the 320 by 568 screen: 320 / 568 = 0.56338.
constexpr float REFERENCE_ASPECT = 0.5633803f;
constexpr float HERO_ROTATION = -30.f;

// Makes one button of the bottom row, using the same frame for both states and grey to mark the
// pressed one. The anchor at the middle of the bottom edge makes the row's y the lower edge of the
// buttons, so initPortraitLayout can take rowY plus the button height as the top of the row.
// Returns null when the item cannot be made.
MenuItemSpriteFrame* rowButton(const char* frame, ClearLayer* target, void (ClearLayer::*handler)(engine::Ref*),
                               float scale) {
    MenuItemSpriteFrame* item = MenuItemSpriteFrame::create(frame, frame, target, handler);
    if (!item) return nullptr;
    item->setSelectedColor(engine::Color3B::GRAY);
    item->setAnchorPoint(engine::Vec2(0.5f, 0.f));
    item->setScale(scale);
    return item;
}

// The anchor in the lower left corner lets makeBlock place labels by adding up widths from x = 0,
// with y = 0 as the common bottom edge.
engine::Label* blockLabel(const std::string& text, float size) {
    engine::Label* label = engine::Label::createWithTTF(text, ClearLayer::FONT, size);
    if (!label) return nullptr;
    label->setAnchorPoint(engine::Vec2(0.f, 0.f));
    label->setColor(LABEL_COLOR);
    return label;
}

// Result of makeBlock. Its pointers may each be null, and the labels are not yet children of the
// container: the caller attaches them, because the score and best blocks use different tags.
struct Block {
    engine::Layer* container = nullptr;
    engine::Label* title = nullptr;
    engine::Label* value = nullptr;
    engine::Label* percent = nullptr;
    float titleHeight = 0.f;
};

// Title, value and "%" side by side with their bottoms on the container's bottom edge.
Block makeBlock(const char* title, float titleSize, long long value, float valueSize, float percentSize) {
    Block block;
    // Large enough for any long long: at most 19 digits, a sign and the terminator.
    char text[32];
    std::snprintf(text, sizeof text, "%lld", value);
    block.title = blockLabel(title, titleSize);
    block.value = blockLabel(text, valueSize);
    block.percent = blockLabel("%", percentSize);
    // A label that could not be created counts as zero width and height, so the remaining ones
    // still get usable positions.
    const engine::Size t = block.title ? block.title->getContentSize() : engine::Size();
    const engine::Size v = block.value ? block.value->getContentSize() : engine::Size();
    const engine::Size p = block.percent ? block.percent->getContentSize() : engine::Size();
    block.titleHeight = t.height;
    if (block.title) {
        block.title->setPosition(0.f, 0.f);
        block.title->setAlignment(engine::TextHAlignment::Center, engine::TextVAlignment::Bottom);
    }
    const engine::Vec2 valueAt(t.width + LABEL_GAP, 0.f);
    if (block.value) {
        block.value->setPosition(valueAt);
        block.value->setAlignment(engine::TextHAlignment::Right, engine::TextVAlignment::Bottom);
    }
    if (block.percent) {
        // The sign follows the number directly. With a title 40 high and a sign 30 high it is
        // raised by (40 - 30) * 0.18 = 1.8.
        block.percent->setPosition(valueAt + engine::Vec2(v.width, (t.height - p.height) * PERCENT_LIFT));
        block.percent->setAlignment(engine::TextHAlignment::Left, engine::TextVAlignment::Bottom);
    }
    // A clear container: a plain layer, since a colour layer of alpha 0 would pass its zero
    // opacity down to the labels.
    block.container = engine::Layer::create();
    // The container is as wide as its contents, which the callers rely on for alignment: widths of
    // 90, 50 and 20 with the gap of 10 give 170. Its height is the title's alone.
    if (block.container) block.container->setContentSize(engine::Size(t.width + v.width + p.width + LABEL_GAP, t.height));
    return block;
}

}  // namespace

int ClearLayer::targetPlatformSetting() { return targetPlatform; }
void ClearLayer::setTargetPlatformSetting(int platform) { targetPlatform = platform; }

// Gives null if either the scene or the layer fails, so a caller must check before starting a
// transition with it.
engine::Scene* ClearLayer::sceneWithResult(int stage, int64_t score, bool cleared) {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    ClearLayer* layer = createWithResult(stage, score, cleared);
    if (!layer) return nullptr;
    scene->addChild(layer, 1, 1);
    return scene;
}

ClearLayer* ClearLayer::createWithResult(int stage, int64_t score, bool cleared) {
    return engine::makeRef<ClearLayer>([&](ClearLayer* l) { return l->initWithResult(stage, score, cleared); });
}

// The order matters: initPortraitLayout and the share picture read the stage, score, outcome,
// window size, centre and platform, so all of these must be set before it is called.
bool ClearLayer::initWithResult(int stage, int64_t score, bool cleared) {
    if (!Node::init()) return false;
    stageNumber_ = stage;
    scorePoint_ = score;
    clear_ = cleared;
    winSize_ = engine::Director::getInstance()->getWinSize();
    setContentSize(winSize_);
    center_ = engine::Vec2(winSize_.width * 0.5f, winSize_.height * 0.5f);
    targetPlatform_ = targetPlatformSetting();
    initPortraitLayout();
    return true;
}

// Builds the screen from the bottom up: the button row fixes the lowest place for the detail
// panel, and the panel in turn fixes the labels, the logo and the stage-select button. A missing
// picture leaves out its own element and the rest is still laid out.
void ClearLayer::initPortraitLayout() {
    // Empty when the picture could not be saved. That later keeps the plain share button and makes
    // sharing send text only.
    filePath_ = createResultImg();
    const bool wide = GameViewHelper::isAspectRatioWidePortrait();
    buttonScale_ = wide ? BUTTON_SCALE_WIDE : 1.f;

    if (engine::Sprite* back = engine::Sprite::createWithSpriteFrameName("ending_back.png")) {
        const engine::Vec2 rate = GameViewHelper::getBGScaleRate();
        // The two axes are scaled separately, so the background may be stretched to fit the
        // screen.
        back->setScale(rate.x, rate.y);
        back->setPosition(center_);
        addChild(back, TAG_BACK, TAG_BACK);
    }

    MenuItemSpriteFrame* title = rowButton("ending_btn_title.png", this, &ClearLayer::titleTouched, buttonScale_);
    MenuItemSpriteFrame* retry = rowButton("ending_btn_retry.png", this, &ClearLayer::retryTouched, buttonScale_);
    MenuItemSpriteFrame* share = rowButton("ending_btn_twitter.png", this, &ClearLayer::twitterTouched, buttonScale_);
    // createShareButton finds the button again by this tag once the transition has finished.
    if (share) share->setTag(TAG_SHARE);
    const float retryHeight = retry ? retry->getBoundingBox().size.height : 0.f;
    std::vector<engine::MenuItem*> row;
    // Title must stay first: addStageSelectButton takes the menu's first child as the title
    // button. Items that failed to load are left out, so the menu never receives a null.
    for (engine::MenuItem* item : {static_cast<engine::MenuItem*>(title), static_cast<engine::MenuItem*>(retry),
                                   static_cast<engine::MenuItem*>(share)})
        if (item) row.push_back(item);
    float rowY = targetPlatform_ == PLATFORM_ANDROID ? ROW_Y_ANDROID : ROW_Y;
    // Comes after the platform choice so that a wide screen gets 135 on Android too.
    if (wide) rowY = ROW_Y_WIDE;
    engine::Menu* menu = engine::Menu::createWithArray(row);
    if (menu) {
        menu->alignItemsHorizontallyWithPadding(ROW_GAP);
        menu->setPosition(center_.x, rowY);
        addChild(menu, TAG_BUTTON_MENU, TAG_BUTTON_MENU);
    }

    engine::Rect detail(center_.x, winSize_.height - DETAIL_TOP_MARGIN, 0.f, 0.f);
    if (engine::Sprite* panel = engine::Sprite::createWithSpriteFrameName("ending_detailback.png")) {
        const float half = panel->getContentSize().height * 0.5f;
        float y = winSize_.height - DETAIL_TOP_MARGIN - half;
        // The panel hangs 160 below the top unless it would reach into the row; then it stands 10
        // above the row instead. With a window 568 high, a panel of 200, rowY 270 and buttons 60
        // high, y starts at 568 - 160 - 100 = 308. Its bottom at 208 lies below the row's top at
        // 330, so y becomes 330 + 10 + 100 = 440.
        if (y - half < rowY + retryHeight) y = rowY + retryHeight + DETAIL_ABOVE_BUTTONS + half;
        panel->setPosition(center_.x, y);
        addChild(panel, TAG_DETAIL, TAG_DETAIL);
        detail = panel->getBoundingBox();
    }

    // The score goes first because the best block reads the height of the score's title label to
    // align with it.
    setScoreLabelNew(detail.getMidY());
    setBestScoreLabelNew(detail.getMidY());

    if (engine::Sprite* logo = engine::Sprite::createWithSpriteFrameName(clear_ ? "ending_gameclear.png" : "ending_gameover.png")) {
        logo->setPosition(center_.x, detail.getMaxY() + logo->getContentSize().height * 0.5f + LOGO_GAP);
        addChild(logo, TAG_LOGO, TAG_LOGO);
    }

    // Without a title button the menu's first child would be another button, or the menu would be
    // empty, so the stage-select button is then left out.
    if (title && menu) addStageSelectButton(detail);
}

// Places the stage-select button above the title button, inside the space below the detail panel.
// It needs the button menu to be a child already, and it may change the title button's scale.
void ClearLayer::addStageSelectButton(const engine::Rect& detail) {
    engine::Node* menu = getChildByTag(TAG_BUTTON_MENU);
    auto* title = menu ? dynamic_cast<MenuItemSpriteFrame*>(menu->getChildren().front()) : nullptr;
    if (!title) return;
    engine::Rect t = title->getBoundingBox();
    // The box is relative to the menu, while the panel's box is relative to this layer. Moving the
    // origin out of menu space makes the two comparable.
    t.origin = menu->convertToWorldSpace(t.origin);

    const char* frame = "ending_btn_selectback.png";
    MenuItemSpriteFrame* select = MenuItemSpriteFrame::create(frame, frame, frame, this, &ClearLayer::stageSelectTouched);
    if (!select) return;
    // All three states use the same frame, so grey is what tells the pressed and disabled states
    // from the normal one.
    if (engine::Node* image = select->getSelectedImage()) image->setColor(engine::Color3B::GRAY);
    if (engine::Node* image = select->getDisabledImage()) image->setColor(engine::Color3B::GRAY);
    // Must precede the measurement of selectHeight, since the bounding box includes the scale.
    select->setScale(title->getScaleX());
    engine::Menu* selectMenu = engine::Menu::createWithItem(select);
    if (!selectMenu) return;
    const float selectHeight = select->getBoundingBox().size.height;

    // Squeeze both buttons when the space between the panel and the row is too small.
    const float gap = detail.getMinY() - t.getMinY();
    const float need = t.size.height + selectHeight + SELECT_GAP;
    float ratio = 1.f;
    float offset = 0.f;
    // Too tight: both buttons and the gap shrink by the same ratio. With a gap of 100 and two
    // full-size buttons 60 high, need is 130, the ratio 0.77 and the offset 3.8, so the stack
    // takes about 96 of the 100.
    if (need > gap) {
        ratio = std::min(gap / need, 1.f);
        offset = ratio * SELECT_SQUEEZED_OFFSET;
    } else {
        // Enough room: the free space is split in half, but the limit below keeps the buttons
        // together. A gap of 200 with two buttons of 60 gives 40, cut to 10.
        offset = (gap - t.size.height - selectHeight) * 0.5f;
    }
    offset = std::min(offset, SELECT_MAX_OFFSET);
    title->setScale(ratio);
    select->setScale(title->getScaleX());
    // The title button is anchored at its bottom, so scaling leaves t.getMinY() valid as the base
    // of the stack. Half of the select button's scaled height is added because its position is its
    // centre.
    selectMenu->setPosition(t.getMidX(), t.getMinY() + ratio * t.size.height + offset +
                                             select->getBoundingBox().size.height * 0.5f);
    addChild(selectMenu, TAG_SELECT_MENU, TAG_SELECT_MENU);
}

// Puts the score block at the left edge, vertically centred on y, and the new-record badge to its
// right. The integer division drops the fraction, so a score of 4287 shows as 42. If the container
// cannot be made there is no badge either, and onEnter then skips the particles and the review
// request as well.
void ClearLayer::setScoreLabelNew(float y) {
    Block block = makeBlock("SCORE", SCORE_TITLE_SIZE, static_cast<long long>(scorePoint_ / 100), SCORE_SIZE, SCORE_PT_SIZE);
    scoreTitleLabel_ = block.title;
    scoreLabel_ = block.value;
    scorePtLabel_ = block.percent;
    if (!block.container) return;
    const engine::Size size = block.container->getContentSize();
    block.container->setPosition(SCORE_LEFT, y - size.height * 0.5f);
    if (block.title) block.container->addChild(block.title, TAG_SCORE_TITLE, TAG_SCORE_TITLE);
    if (block.value) block.container->addChild(block.value, TAG_SCORE, TAG_SCORE);
    if (block.percent) block.container->addChild(block.percent, TAG_SCORE_PT, TAG_SCORE_PT);
    addChild(block.container, TAG_SCORE_BLOCK, TAG_SCORE_BLOCK);

    if (engine::Sprite* badge = engine::Sprite::createWithSpriteFrameName("ending_newrecord.png")) {
        badge->setScale(BADGE_SCALE);
        // The badge is scaled before it is measured. A block 170 wide ends at x = 180; a badge 80
        // wide, halved to 40, is centred at 180 + 20 + 5 = 205.
        const float right = block.container->getPositionX() + size.width;
        badge->setPosition(right + badge->getBoundingBox().size.width * 0.5f + BADGE_GAP, y);
        // Stays hidden until onEnter has compared the run with the stored scores.
        badge->setVisible(false);
        addChild(badge, TAG_NEW_RECORD, TAG_NEW_RECORD);
    }
}

// Puts the best block against the right edge. It must follow setScoreLabelNew, whose title height
// it uses; without that label the height counts as 0.
void ClearLayer::setBestScoreLabelNew(float y) {
    const long long best = PrivateUserDefault::getNormalStageBestScore(stageNumber_, 1);
    Block block = makeBlock("BEST", BEST_TITLE_SIZE, best / 100, BEST_SIZE, BEST_PT_SIZE);
    bestTitleLabel_ = block.title;
    bestLabel_ = block.value;
    bestPtLabel_ = block.percent;
    if (!block.container) return;
    // Lines the best's baseline up with the score's.
    const float scoreHeight = scoreTitleLabel_ ? scoreTitleLabel_->getContentSize().height : 0.f;
    const engine::Size size = block.container->getContentSize();
    // Starts from the score block's bottom edge and raises the smaller text by 0.18 of the height
    // difference, as the percent sign is raised. For heights of 40 and 25 that is y - 20 + 7.2 -
    // 4.5 = y - 17.3.
    block.container->setPosition(winSize_.width - size.width - BEST_RIGHT,
                                 y - scoreHeight * 0.5f + scoreHeight * PERCENT_LIFT - size.height * PERCENT_LIFT);
    if (block.title) block.container->addChild(block.title, TAG_BEST_TITLE, TAG_BEST_TITLE);
    if (block.value) block.container->addChild(block.value, TAG_BEST, TAG_BEST);
    if (block.percent) block.container->addChild(block.percent, TAG_BEST_PT, TAG_BEST_PT);
    addChild(block.container, TAG_BEST_BLOCK, TAG_BEST_BLOCK);
}

// Draws the share picture off screen and saves it under a fixed name in the writable folder. It
// reads winSize_ and clear_, so both must be set first. The path is returned only if saving
// succeeded, and an empty string means there is no picture to share.
std::string ClearLayer::createResultImg() {
    engine::FileUtils& files = engine::FileUtils::instance();
    engine::TextureCache& textures = engine::TextureCache::instance();
    const std::string path = files.getWritablePath() + SHARE_PICTURE;
    // The name is the same for every run, so a cached texture would still show the previous
    // picture when createShareButton loads this path.
    textures.removeTextureForKey(path);

    const float width = winSize_.width;
    // With a window 320 wide the picture is 320 by 320 after a failed run and 320 by 370 after a
    // clear; a content scale of 2 makes that 640 by 640 or 640 by 740 pixels.
    const float height = clear_ ? winSize_.width + CLEAR_EXTRA_HEIGHT : winSize_.width;
    const float scale = engine::Director::getInstance()->getContentScaleFactor();
    const int widthPx = static_cast<int>(width * scale);
    const int heightPx = static_cast<int>(height * scale);
    if (widthPx <= 0 || heightPx <= 0) return {};
    engine::RenderTexture* target = engine::RenderTexture::create(widthPx, heightPx, engine::Size(width, height));
    if (!target) return {};

    target->begin(engine::Color4B(255, 255, 255, 255));
    const std::string shotPath = files.getWritablePath() + SCREENSHOT;
    textures.removeTextureForKey(shotPath);
    // The screenshot is optional. Without it the picture keeps its white ground, with the hero on
    // it after a failed run, and is still saved.
    engine::Texture2D* shotTexture = files.isFileExist(shotPath) ? engine::Texture2D::createWithFile(shotPath) : nullptr;
    if (shotTexture) {
        if (engine::Sprite* shot = engine::Sprite::createWithTexture(shotTexture)) {
            // Centred on the picture, so a taller screenshot loses equal parts at its top and
            // bottom.
            shot->setPosition(width * 0.5f, height * 0.5f);
            target->visit(shot);
        }
    }
    if (!clear_) {
        if (engine::Sprite* hero = engine::Sprite::createWithSpriteFrameName(HERO_FRAME)) {
            const engine::View* view = engine::Director::getInstance()->getView();
            const engine::Size frame = view ? view->getFrameSize() : engine::Size(1.f, 1.f);
            // A zero frame height falls back to the reference aspect, which avoids the division
            // and leaves the hero at a quarter of the width.
            const float aspect = frame.height > 0.f ? frame.width / frame.height : REFERENCE_ASPECT;
            // On a frame with aspect 0.75 the factor is 0.5634 / 0.75 = 0.75, which moves the hero
            // from 0.25 to about 0.19 of the width.
            hero->setPosition(width * HERO_X_RATIO * (REFERENCE_ASPECT / aspect), height * HERO_Y_RATIO);
            hero->setRotation(HERO_ROTATION);
            target->visit(hero);
        }
    }
    target->end();
    return target->saveToFile(path) ? path : std::string();
}

}  // namespace morvek
