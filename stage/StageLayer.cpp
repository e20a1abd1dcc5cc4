// Construction, state, children and life cycle of the stage layer.
#include "stage/StageLayer.h"

#include "actors/GamePlayer.h"
#include "common/RandomHelper.h"
#include "engine/core/Log.h"
#include "engine/event/Event.h"
#include "engine/event/EventDispatcher.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "storage/PrivateUserDefault.h"

namespace morvek {

namespace {

constexpr const char* EVENT_GAME_START = "gameStart";
constexpr const char* EVENT_JUMP_JUDGE = "jumpJudge";
// A stored run that reached the goal.
constexpr long long GOAL_SCORE = 10000;

}  // namespace

StageLayer* StageLayer::create(int stageNumber) {
    return engine::makeRef<StageLayer>([&](StageLayer* layer) { return layer->initWithStageNumber(stageNumber); });
}

StageLayer::~StageLayer() = default;

bool StageLayer::initWithStageNumber(int stageNumber) {
    if (!engine::Layer::init()) return false;
    stageNumber_ = stageNumber;
    fullSpeed_ = PrivateUserDefault::getPlayerSpeed();
    hasOpening_ = PrivateUserDefault::getOpeningFlg();
    // The flag is set by the screens that start a run through the loading screen; it is spent
    // here so a retry straight from the result screen skips the opening.
    if (hasOpening_) PrivateUserDefault::setOpeningFlg(false);

    for (int i = 0; i < TILEDMAP_COUNT; ++i) {
        initStageCreate(i);
        if (i == 0) {
            // Map 0 sets the stage scale and is the only map shown at once: without it there is
            // no stage to build.
            if (pendingMaps.empty()) {
                ENGINE_WARN("StageLayer: stage %d has no map0 (map%d_0.tmx through the \"stage\" search path)",
                            stageNumber, stageNumber);
                return false;
            }
            initStageData(0);
        }
    }
    sortQueues();

    createEnemy();
    createTrigger();
    createCollisioin();
    createImageBack();

    initStageTrigger();
    createBestScorePoint();
    if (!hasOpening_) setIsOpening(true);
    drawClearType();

    auto* contact = engine::EventListenerPhysicsContact::create();
    contact->onContactBegin = [this](engine::PhysicsContact& c) { return onContactBegin(c); };
    contact->onContactPreSolve = [this](engine::PhysicsContact& c, engine::PhysicsContactPreSolve& s) {
        return onContactPreSolve(c, s);
    };
    contact->onContactPostSolve = [this](engine::PhysicsContact& c, const engine::PhysicsContactPostSolve& s) {
        onContactPostSolve(c, s);
    };
    contact->onContactSeparate = [this](engine::PhysicsContact& c) { onContactSeparate(c); };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(contact, this);
    return true;
}

void StageLayer::drawClearType() {
    // Weights of the ending variants 1, 2, 3: more variety once the goal has been reached.
    int weights[3] = {1, 0, 0};
    if (PrivateUserDefault::getNormalStageBestScore(stageNumber_, 2) == GOAL_SCORE) {
        weights[0] = 3;
        weights[1] = 2;
        weights[2] = 1;
    } else if (PrivateUserDefault::getNormalStageBestScore(stageNumber_, 1) == GOAL_SCORE) {
        weights[0] = 1;
        weights[1] = 1;
    }
    const int sum = weights[0] + weights[1] + weights[2];
    int r = RandomHelper::getRandInt(0, sum - 1);
    int type = 1;
    for (int i = 0; i < 3; ++i) {
        if (r < weights[i]) {
            type = i + 1;
            break;
        }
        r -= weights[i];
    }
    setTypeClear(type);
}

namespace {

// Compared in line, without measuring the literal first: the kept children's names are a few
// letters long and asked for several times a frame.
bool sameName(const std::string& a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i]) return false;
    return true;
}

}  // namespace

engine::Node* StageLayer::keptChild(engine::RefPtr<engine::Node>& kept, std::string_view name) const {
    if (kept && kept->getParent() == this && sameName(kept->getName(), name)) return kept.get();
    kept = getChildByName(std::string(name));
    return kept.get();
}

GamePlayer* StageLayer::getPlayer() const {
    engine::Node* node = keptChild(playerNode_, "player");
    if (node != playerCastOf_.get()) {
        playerCastOf_ = node;
        playerCast_ = dynamic_cast<GamePlayer*>(node);
    }
    return playerCast_;
}
engine::Node* StageLayer::getBossOP() const { return getChildByName("boss_op"); }
engine::Node* StageLayer::getBossED() const { return getChildByName("boss_ed"); }
engine::Node* StageLayer::getCamera() const { return keptChild(cameraNode_, "camera"); }

engine::Vec2 StageLayer::getPlayerPositionFromTiledMap(TiledMap* map) const {
    return TiledMapLoader::getTypePositionFromTiledMap(map, "trigger", "player", false);
}
engine::Vec2 StageLayer::getBossOPPositionFromTiledMap(TiledMap* map) const {
    return TiledMapLoader::getTypePositionFromTiledMap(map, "trigger", "boss_op", false);
}
engine::Vec2 StageLayer::getBossEDPositionFromTiledMap(TiledMap* map) const {
    return TiledMapLoader::getTypePositionFromTiledMap(map, "trigger", "boss_ed", false);
}
engine::Vec2 StageLayer::getGoalPositionFromTiledMap(TiledMap* map) const {
    return TiledMapLoader::getTypePositionFromTiledMap(map, "trigger", "goal", false);
}
TiledObjectGroup* StageLayer::getEnemyGroup(TiledMap* map) { return TiledMapLoader::getObjectGroup(map, "enemy"); }
TiledObjectGroup* StageLayer::getCollisionGroup(TiledMap* map) {
    return TiledMapLoader::getObjectGroup(map, "collision");
}
TiledObjectGroup* StageLayer::getImageBackGroup(TiledMap* map) {
    return TiledMapLoader::getObjectGroup(map, "background");
}
TiledObjectGroup* StageLayer::getImageBackGroup2(TiledMap* map) {
    return TiledMapLoader::getObjectGroup(map, "background2");
}
TiledObjectGroup* StageLayer::getImageBackGroup3(TiledMap* map) {
    return TiledMapLoader::getObjectGroup(map, "background3");
}

void StageLayer::onEnter() {
    viewChainDepth_ = 0;  // new ancestors: the kept transform to the view is not theirs
    // Every body of a stage is one of its children and the layer scrolls by following the
    // camera: simulated in the layer's own space, the terrain and the other fixed bodies stay
    // put while the view moves. Set before the children enter, so they join in this space.
    if (engine::Scene* scene = getScene())
        if (engine::PhysicsWorld* world = scene->getPhysicsWorld()) world->setSpaceNode(this);
    engine::Layer::onEnter();
}

void StageLayer::onExit() {
    engine::Layer::onExit();
    viewChainDepth_ = 0;
    if (engine::Scene* scene = getScene())
        if (engine::PhysicsWorld* world = scene->getPhysicsWorld())
            if (world->getSpaceNode() == this) world->setSpaceNode(nullptr);
}

void StageLayer::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    initNextStageNo_ = 0;
    auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(EVENT_GAME_START, [this](engine::EventCustom* e) { onGameStart(e); }),
        this);
    dispatcher->addEventListenerWithSceneGraphPriority(
        engine::EventListenerCustom::create(EVENT_JUMP_JUDGE, [this](engine::EventCustom* e) { onJumpJudge(e); }),
        this);
}

void StageLayer::onExitTransitionDidStart() {
    // The loading thread posts its results to the director's scheduler when it ends; the layer
    // may be leaving because the director is going away, so it waits for that post first.
    if (loadSync_ && !waitForStageLoad(LOAD_WAIT_LIMIT))
        ENGINE_WARN("stage %d: the loading thread still runs %.0f s after the stage left", stageNumber_,
                    double(LOAD_WAIT_LIMIT));
    unscheduleUpdate();
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this);
    engine::Layer::onExitTransitionDidStart();
}

namespace {

std::vector<engine::PropertyMap> propertiesOf(const std::deque<QueuedObject>& queue) {
    std::vector<engine::PropertyMap> out;
    out.reserve(queue.size());
    for (const QueuedObject& entry : queue) out.push_back(entry.map());
    return out;
}

}  // namespace

std::vector<engine::PropertyMap> StageLayer::enemyQueueSnapshot() const {
    std::lock_guard<std::mutex> lock(mtx);
    return propertiesOf(enemyQueue);
}

std::vector<engine::PropertyMap> StageLayer::triggerQueueSnapshot() const {
    std::lock_guard<std::mutex> lock(mtx);
    return propertiesOf(triggerQueue);
}

std::vector<structCollision> StageLayer::collisionQueueSnapshot() const {
    std::lock_guard<std::mutex> lock(mtx);
    return std::vector<structCollision>(collisionQueue.begin(), collisionQueue.end());
}

std::vector<structImageBack> StageLayer::imageBackQueueSnapshot() const {
    std::lock_guard<std::mutex> lock(mtx);
    return std::vector<structImageBack>(imageBackQueue.begin(), imageBackQueue.end());
}

engine::Vec2 StageLayer::toView(const engine::Vec2& layerPoint) const { return viewTransform().apply(layerPoint); }

const engine::AffineTransform& StageLayer::viewTransform() const {
    // Kept while every node of the chain is the same node with the same geometry version, and
    // the chain still ends where it ended: the transform is made from their geometry alone.
    int depth = 0;
    bool kept = viewChainDepth_ > 0;
    for (const engine::Node* node = this; kept && node; node = node->getParent(), ++depth)
        kept = depth < viewChainDepth_ && viewChain_[depth].node == node &&
               viewChain_[depth].version == node->getTransformVersion();
    if (kept && depth == viewChainDepth_) return viewTransform_;

    viewTransform_ = getNodeToWorldTransform();
    depth = 0;
    const engine::Node* node = this;
    for (; node && depth < VIEW_CHAIN_LIMIT; node = node->getParent(), ++depth)
        viewChain_[depth] = {node, node->getTransformVersion()};
    viewChainDepth_ = node ? 0 : depth;  // a deeper chain is not kept: worked out at every call
    return viewTransform_;
}

}  // namespace morvek
