/*
 * Shows the help picture as a modal panel over another screen and removes itself when touched.
 * init reports the help scene and builds a backdrop that is itself the close button, with one page
 * above it. closeHelp fades these nodes, and the end of a fade calls removeHelp, which detaches
 * the panel and reports the scene to go back to. Paging goes through moveHelpTo, whose range check
 * turns every request down while pageCount_ is 1.
 */
#include "screens/HelpLayer.h"

#include <algorithm>

#include "bridge/NativeInterface.h"
#include "common/GameViewHelper.h"
#include "common/VisibleRect.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/Menu.h"
#include "screens/MenuItemSpriteFrame.h"

namespace morvek {

namespace {
constexpr const char* BACKDROP_FRAME = "help_back.png";
constexpr const char* PAGE_FRAME = "help_help.png";
// A second page picture would carry this tag; closing fades it like the first.
constexpr int TAG_SECOND_PAGE = 3;
}  // namespace

// Balances the retain in init. The extra reference keeps the pointers in pages_ valid even if a
// page leaves the node tree earlier.
HelpLayer::~HelpLayer() {
    for (engine::Sprite* page : pages_) page->release();
}

HelpLayer* HelpLayer::create() {
    return engine::makeRef<HelpLayer>([](HelpLayer* l) { return l->init(); });
}

HelpLayer* HelpLayer::createWithDefinedBackScene(GameSceneCode code) {
    HelpLayer* layer = create();
    // Has to come after create, because init sets the code to SCENE_TITLE and would overwrite an
    // earlier value.
    if (layer) layer->backSceneCode_ = code;
    return layer;
}

bool HelpLayer::init() {
    if (!ModalLayer::init()) return false;
    setContentSize(engine::Director::getInstance()->getWinSize());
    onSceneEnter(SCENE_HELP);
    backSceneCode_ = SCENE_TITLE;

    const engine::Vec2 centre = VisibleRect::center();
    if (MenuItemSpriteFrame* backdrop =
            MenuItemSpriteFrame::create(BACKDROP_FRAME, BACKDROP_FRAME, this, &HelpLayer::closeHelp)) {
        if (engine::Menu* menu = engine::Menu::createWithItem(backdrop)) {
            menu->setPosition(centre);
            // Relative to the menu, which already stands at the centre of the visible area.
            backdrop->setPosition(0.f, 0.f);
            addChild(menu, TAG_BACKDROP_MENU, TAG_BACKDROP_MENU);
        }
    }

    currentPage_ = 0;
    slideTime_ = SLIDE_TIME;
    pageCount_ = 1;
    const engine::Vec2 rate = GameViewHelper::getBGScaleRate();
    const float pageWidth = VisibleRect::getVisibleRect().size.width;
    if (engine::Sprite* page = engine::Sprite::createWithSpriteFrameName(PAGE_FRAME)) {
        page->setPosition(centre.x + pageWidth * 0.f, centre.y);
        // The smaller rate for both axes keeps the page's proportions and fits it inside the
        // screen: rates of 1.2 and 1.5 give 1.2.
        page->setScale(std::min(rate.x, rate.y));
        addChild(page, TAG_PAGE, TAG_PAGE);
        page->retain();
        pages_.push_back(page);
    }
    return true;
}

// Starts a separate fade on each node that exists; a tag without a node is skipped. Each sequence
// ends in removeHelp, so the shortest fade decides when the panel goes.
void HelpLayer::closeHelp(engine::Ref*) {
    auto fadeThenRemove = [this](int tag, float seconds) {
        engine::Node* node = getChildByTag(tag);
        if (!node) return;
        engine::Sequence* fade = engine::Sequence::create(engine::FadeOut::create(seconds),
                                                          engine::CallFunc::create([this] { removeHelp(); }));
        if (fade) node->runAction(fade);
    };
    fadeThenRemove(TAG_BACKDROP_MENU, BACKDROP_FADE);
    fadeThenRemove(TAG_PAGE, PAGE_FADE);
    fadeThenRemove(TAG_SECOND_PAGE, PAGE_FADE);
}

void HelpLayer::removeHelp() {
    // Removing the panel drops its parent's reference; the report comes after.
    engine::RefPtr<HelpLayer> keep(this);
    const GameSceneCode code = backSceneCode_;
    removeFromParentAndCleanup(true);
    onSceneEnter(code);
}

// Slides all pages together by whole screen widths. Going from page 0 to page 2 at a width of 320
// moves them by (0 - 2) * 320 = -640, to the left. The current page and numbers outside 0 to
// pageCount_ - 1 are ignored, which lets moveLeft and moveRight pass their result unchecked.
void HelpLayer::moveHelpTo(int page) {
    if (page == currentPage_ || page < 0 || page >= pageCount_) return;
    const float width = VisibleRect::getVisibleRect().size.width;
    const engine::Vec2 delta(static_cast<float>(currentPage_ - page) * width, 0.f);
    for (engine::Sprite* node : pages_) {
        if (engine::MoveBy* move = engine::MoveBy::create(slideTime_, delta)) node->runAction(move);
    }
    currentPage_ = page;
}

void HelpLayer::moveLeft(engine::Ref*) { moveHelpTo(currentPage_ - 1); }
void HelpLayer::moveRight(engine::Ref*) { moveHelpTo(currentPage_ + 1); }

// The sender's tag is taken as the page number, so a navigation item must carry its page index
// from 0. A sender that is not a node is ignored.
void HelpLayer::moveByNavigation(engine::Ref* sender) {
    if (auto* node = dynamic_cast<engine::Node*>(sender)) moveHelpTo(node->getTag());
}

}  // namespace morvek
