// The per-frame step of a run: the hero moves forward through a stage that stands still, the
// camera node is dragged after it (the layer follows the camera), maps and queued objects are
// built as they come into reach, children far behind the view are removed, and the distance
// score goes to the game scene. Also the best-score marker and the jump judgement.
#include <algorithm>
#include <cmath>

#include "actors/GamePlayer.h"
#include "engine/action/ActionEase.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scheduler.h"
#include "stage/StageLayer.h"
#include "storage/PrivateUserDefault.h"

namespace morvek {

namespace {

constexpr const char* EVENT_SCORE_UPDATE = "score_update";
// The score is sent every frame: its event's name is a string made once, not one built from the
// literal for each send.
const std::string& scoreUpdateEventName() {
    static const std::string name(EVENT_SCORE_UPDATE);
    return name;
}
// Progress in hundredths of a percent; the goal is 10000.
constexpr int SCORE_GOAL = 10000;
constexpr float SCORE_SCALE = 100.f * 100.f;
// Never removed by the clean-up behind the view.
constexpr const char* KEEP_NAME = "SpriteBatchNode";

// Best-score marker: the line stands this far below the layer's top; the badge above its base.
constexpr float MARKER_TOP_MARGIN = 100.f;
constexpr float BADGE_RAISE = 25.f;
constexpr uint8_t LINE_OPACITY = 64;
constexpr float BADGE_EASE_RATE = 0.3f;
// Relative slack of the clean-up's quick bound: far more than the few float steps by which the
// bound's quotient and the full rule's a·x + tx can round apart.
constexpr float REMOVAL_BOUND_SLACK = 1e-4f;

// The right edge of a child's box in view coordinates, as the clean-up decides on it: the
// larger view x of the box's two right corners.
float rightInView(const engine::AffineTransform& toView, const engine::Rect& box) {
    return std::max(toView.apply(engine::Vec2(box.getMaxX(), box.getMinY())).x,
                    toView.apply(engine::Vec2(box.getMaxX(), box.getMaxY())).x);
}

// For a transform to the view without rotation or skew (c is ±0), both right corners of a box
// map to a·maxX + tx, so with a > 0 only a child whose maxX is at most about (line - tx) / a can
// be removed. The bound given here lies a margin beyond that quotient, so however the compiler
// rounds or fuses a·x + tx, no removable child lies above it; children at or below it go
// through the full rule, which alone decides. False for rotated, flipped or degenerate
// transforms, whose children all take the full rule.
bool removalBoundX(const engine::AffineTransform& toView, float line, float& out) {
    const float a = toView.a, tx = toView.tx;
    if (toView.c != 0.f || !(a > 0.f) || !std::isfinite(a) || !std::isfinite(tx) || !std::isfinite(line))
        return false;
    const float x = (line - tx) / a;
    if (!std::isfinite(x)) return false;
    out = x + REMOVAL_BOUND_SLACK * (1.f + std::fabs(x));
    return std::isfinite(out);
}

}  // namespace

void StageLayer::update(float dt) {
    awaitStageLoad();
    jumpLag_ += dt;
    jumpLagDown_ += dt;
    if (flagWaitScroll_) return;
    // A long frame never moves the hero by more than MAX_STEP worth, a short one by MIN_STEP.
    const float step = std::clamp(dt, MIN_STEP, MAX_STEP);
    updateForStageScroll(step);
    updateForScore(step);
}

void StageLayer::awaitStageLoad() {
    // The run may start while the loading thread still reads maps 1 to 10. Building objects from
    // half-filled queues would make what the player meets depend on the thread's speed, and a
    // replay could differ from its recording; so the first step after the load began waits for
    // it. On a device the tap-to-start screen outlasts the load by far and this returns at once.
    if (!loadSync_ || loadAwaited_) return;
    loadAwaited_ = true;
    if (!waitForStageLoad(LOAD_WAIT_LIMIT)) {
        ENGINE_WARN("stage %d: the loading thread took over %.0f s; going on without it", stageNumber_,
                    double(LOAD_WAIT_LIMIT));
        return;
    }
    // The thread hands its results back through the main-thread queue; take them now rather
    // than at a frame that depends on when the thread finished.
    engine::Director::getInstance()->getScheduler()->drainMainThreadQueue();
}

void StageLayer::updateForStageScroll(float dt) {
    GamePlayer* hero = getPlayer();
    if (!hero) return;
    // Keeps the hero (and so this layer) alive through gameEnd and the removals below.
    engine::RefPtr<GamePlayer> heldHero(hero);

    float dx = -(dt * playerSpeed_ * stageScale_);
    if (flagGoal_) dx *= hero->getRunSpeed();
    if (!flagGoal_ && hero->getBoundingBox().getMaxY() < 0.f) gameEnd(false);  // fell out of the world

    if (!hero->getIsCollisionWall()) {
        playerPosPre_ = hero->getPosition();
        hero->setPositionX(hero->getPositionX() - dx);
        dsPre_ = dx;
    }

    // The camera never moves back.
    if (engine::Node* camera = getCamera()) {
        const float wanted = hero->getPositionX() + cameraDistance_;
        if (camera->getPositionX() < wanted) camera->setPositionX(wanted);
    }

    if (!flagBest_ && bestScoreLine_ && bestScoreLine_->getParent() == this) {
        if (bestScoreLine_->getPositionX() <= hero->getPositionX()) flagBest_ = true;
    }

    // At most one map a frame. pendingMaps belongs to the main thread: the loading thread reads
    // its own list.
    if (!pendingMaps.empty()) {
        engine::RefPtr<TiledMap> map = pendingMaps.front();
        const engine::Rect box = map->getBoundingBox();
        if (toView(box.origin).x < spawnHorizon()) {
            throughStageIndex_ = map->getTag();
            addChild(map.get(), Z_MAP);
            pendingMaps.erase(pendingMaps.begin());
        }
    }

    createEnemy();
    createTrigger();
    createCollisioin();
    createImageBack();
    buildAhead();

    auto* director = engine::Director::getInstance();
    const float removeAt =
        director->getVisibleOrigin().x - REMOVAL_MARGIN * director->getVisibleSize().width;
    // Removing children never moves the layer: its transform to the view is taken once. The
    // children behind are found first and then removed in child order. Nearly every child is
    // in front of the line: when the transform allows, only children whose box's right edge is
    // at most a bound just beyond the last removable x (removalBoundX) can be behind, and the
    // full form decides for those.
    const engine::AffineTransform toViewTransform = viewTransform();
    float boundX = 0.f;
    const bool filtered = removalBoundX(toViewTransform, removeAt, boundX);
    const std::size_t firstRemoved = removedChildren_.size();
    const auto isBehind = [&](engine::Node* child) {
        return rightInView(toViewTransform, child->getBoundingBox()) <= removeAt && child->getName() != KEEP_NAME;
    };
    // Sorts the children if a z changed, as drawing would (getChildByTag reads them in order).
    const std::vector<engine::Node*>& children = getChildren();
    if (filtered) {
        // Only children whose right edge is at or below the bound can be behind; the index hands
        // out exactly those, and they are put in child order, the order of the full walk below.
        if (!cleanupIndex_.owner()) cleanupIndex_.attach(this);
        cleanupCandidates_.clear();
        cleanupIndex_.collectAtOrLeftOf(boundX, cleanupCandidates_);
        std::sort(cleanupCandidates_.begin(), cleanupCandidates_.end(), engine::Node::isBeforeSibling);
        for (engine::Node* child : cleanupCandidates_)
            if (isBehind(child)) removedChildren_.emplace_back(child);
    } else {
        for (engine::Node* child : children)
            if (isBehind(child)) removedChildren_.emplace_back(child);
    }
    for (std::size_t i = firstRemoved; i < removedChildren_.size(); ++i) removeChild(removedChildren_[i].get(), true);
    for (int n = 0; n < RELEASE_PER_FRAME && !removedChildren_.empty(); ++n) removedChildren_.pop_front();
    {
        std::lock_guard<std::mutex> lock(mtx);
        for (int n = 0; n < RELEASE_PER_FRAME && !spentEntries_.empty(); ++n) spentEntries_.pop_front();
    }
}

void StageLayer::updateForScore(float) {
    GamePlayer* hero = getPlayer();
    if (flagGoal_ || !hero) return;  // nothing is sent after the goal
    const float heroX = hero->getPositionX();
    const float d = std::fabs(heroX - goalPos_.x);
    const float total = getDistance();
    int value = 0;
    if (goalPos_.x <= heroX) {
        flagGoal_ = true;
        value = SCORE_GOAL;
    } else if (total > 0.f) {
        // Negative while the hero is still left of the start.
        value = int((total - d) / total * SCORE_SCALE);
    }
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(scoreUpdateEventName(), &value);
}

float StageLayer::getDistance() const { return std::fabs(startPos_.x - goalPos_.x); }

void StageLayer::createBestScorePoint() {
    const long long best = PrivateUserDefault::getNormalStageBestScore(stageNumber_, 1);
    // Only a stored run that did not reach the goal is marked.
    if (best < 1 || best >= SCORE_GOAL) return;
    const engine::Vec2 point(startPos_.x + float(best) / float(SCORE_GOAL) * getDistance(),
                             getBoundingBox().getMaxY() - MARKER_TOP_MARGIN);
    if (auto* line = engine::Sprite::createWithSpriteFrameName("main_check_point.png")) {
        line->setAnchorPoint(engine::Vec2(0.5f, 1.f));
        line->setPosition(point);
        line->setOpacity(LINE_OPACITY);
        line->setName("bestScoreLine");
        addChild(line, Z_BEST_SCORE);
        bestScoreLine_ = line;
    }
    if (auto* base = engine::Sprite::createWithSpriteFrameName("main_best_1.png")) {
        base->setAnchorPoint(engine::Vec2(0.5f, 0.f));
        base->setPosition(point);
        addChild(base, Z_BEST_SCORE);
    }
    if (auto* badge = engine::Sprite::createWithSpriteFrameName("main_best_2.png")) {
        badge->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        badge->setPosition(point + engine::Vec2(0.f, BADGE_RAISE));
        addChild(badge, Z_BEST_SCORE);
        badge->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::Spawn::create(engine::EaseOut::create(engine::ScaleTo::create(0.15f, 0.8f), BADGE_EASE_RATE),
                                  engine::FadeOut::create(0.15f)),
            engine::Spawn::create(engine::EaseIn::create(engine::ScaleTo::create(0.3f, 1.2f), BADGE_EASE_RATE),
                                  engine::FadeIn::create(0.15f)),
            engine::EaseInOut::create(engine::ScaleTo::create(0.3f, 1.f), BADGE_EASE_RATE))));
    }
}

void StageLayer::onJumpJudge(engine::EventCustom*) {
    GamePlayer* hero = getPlayer();
    if (!hero) return;
    if (isGetStar_ && hero->getStatus() == GamePlayer::Run) {
        hero->setStatus(GamePlayer::Jump);
    } else if (isGetStar_ && jumpLagDown_ < JUMP_LAG_DOWN) {
        hero->setStatus(GamePlayer::Jump);
        jumpLagDown_ = 1.f;
    } else {
        // A tap while falling: a landing within JUMP_LAG still jumps (the contact rules read it).
        ENGINE_LOG("落下中だけど、0.5s以内に着地すればジャンプさせてあげる!");
        jumpLag_ = 0.f;
    }
}

}  // namespace morvek
