// One running stage: its eleven chained maps, every object built from them, the hero, the camera
// and the per-frame logic.
//
// Life cycle: built by the game layer (all maps opened and chained, map 0's objects queued and
// the visible ones built, hero/boss/goal/princess/camera placed, clear type drawn); while the
// tap-to-start screen shows, one background thread queues the objects of maps 1 to 10
// (initStageLoad); after "gameStart" the per-frame step scrolls, attaches maps and builds queued
// objects as they come into reach; gameEnd stops it. When the transition out starts, the step
// stops and the layer's listeners are removed.
//
// The class is split by concern: StageLayer.cpp (construction, state), StageLayerLoading.cpp
// (maps, queues, the loading thread), StageLayerObjects.cpp (enemies, triggers, terrain, one-off
// objects), StageLayerImageBack.cpp (pictures), StageLayerScroll.cpp (per-frame step, camera,
// score, jump judgement), StageLayerContact.cpp (contact rules), StageLayerEffects.cpp (run start,
// star, ending effects, gameEnd).
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "actors/GameFrameLoops.h"
#include "engine/core/StringPool.h"
#include "engine/core/Value.h"
#include "engine/scene/Layer.h"
#include "stage/RightEdgeIndex.h"
#include "stage/StageTypes.h"
#include "stage/TiledMapLoader.h"

namespace engine {
class PhysicsContact;
class PhysicsContactPreSolve;
class PhysicsContactPostSolve;
class EventCustom;
class Sprite;
}  // namespace engine

namespace morvek {

class GameCollision;
class GamePlayer;

// Guards the four object queues shared with the loading thread.
extern std::mutex mtx;

class StageLayer : public engine::Layer {
public:
    static constexpr float JUMP_LAG_DOWN = 0.05f;
    static constexpr float JUMP_LAG = 0.25f;
    static constexpr float STAR_SPEED = 100.f;
    static constexpr float PLAYER_SPEED__SLOW = 100.f;
    static constexpr float SCROLL_SPEED__DIVE = 0.f;
    static constexpr float SCROLL_SPEED__JET = 0.f;
    static constexpr float SCROLL_SPEED = 0.f;
    static constexpr int TILEDMAP_COUNT = 11;

    // z orders of the layer's children.
    static constexpr int Z_BEST_SCORE = 18;
    static constexpr int Z_MAP = 17;
    static constexpr int Z_ENEMY = 19;
    static constexpr int Z_GOAL = 20;
    static constexpr int Z_BOSS = 21;
    static constexpr int Z_PRINCESS = 22;
    static constexpr int Z_JUMP = 23;
    static constexpr int Z_STAR = 24;
    static constexpr int Z_PLAYER = 25;
    static constexpr int Z_COLLISION = 27;
    static constexpr int Z_CAMERA = 28;
    static constexpr int Z_FIREWORK_BURST = 29;
    static constexpr int Z_FIREWORK_ROCKET = 30;
    static constexpr int Z_HEART = 31;
    static constexpr int Z_GAME_CLEAR = 33;
    static constexpr int Z_GOAL_STAR = 34;
    // Tag of the camera follow action.
    static constexpr int FOLLOW_ACTION_TAG = 1;
    // Per-frame step clamp, seconds.
    static constexpr float MIN_STEP = 0.016666668f;
    static constexpr float MAX_STEP = 0.02f;
    // Spawn horizon: objects are built when their left edge (view coordinates) lies left of the
    // visible right edge + (stage scale − SPAWN_HORIZON_OFFSET) × visible width.
    static constexpr float SPAWN_HORIZON_OFFSET = 0.75176054f;
    // Children whose right edge is this share of the visible width left of the view are removed.
    static constexpr float REMOVAL_MARGIN = 0.25f;
    // Removed children leave the scene, the physics world and the contact rules at once, but are
    // let go (destroyed) at most this many a frame: a dense stage drops dozens at once.
    static constexpr int RELEASE_PER_FRAME = 2;

    static StageLayer* create(int stageNumber);
    virtual bool initWithStageNumber(int stageNumber);

    // ---- state ----------------------------------------------------------------------------
    virtual int getStageNumber() const { return stageNumber_; }
    virtual int getInitNextStageNo() const { return initNextStageNo_; }
    virtual int getInitCurrentStageNo() const { return initCurrentStageNo_; }
    virtual bool getFlagWaitScroll() const { return flagWaitScroll_; }
    virtual bool getFlagWaitChangeScene() const { return flagWaitChangeScene_; }
    virtual bool getFlagStart() const { return flagStart_; }
    virtual bool getFlagGoal() const { return flagGoal_; }
    virtual bool getFlagBest() const { return flagBest_; }
    virtual bool getFlagGameOver() const { return flagGameOver_; }
    virtual float getPlayerSpeed() const { return playerSpeed_; }
    virtual bool getFlingTouch() const { return flingTouch_; }
    virtual engine::Vec2 getStartPos() const { return startPos_; }
    virtual engine::Vec2 getGoalPos() const { return goalPos_; }
    virtual float getStageScale() const { return stageScale_; }
    virtual void setStageScale(float s) { stageScale_ = s; }
    virtual bool isDummyPlayerFlying() const { return dummyPlayerFlying_; }
    virtual int getThroughStageIndex() const { return throughStageIndex_; }
    virtual float getCameraDistance() const { return cameraDistance_; }
    virtual void setCameraDistance(float d) { cameraDistance_ = d; }
    virtual engine::Vec2 getPlayerPosPre() const { return playerPosPre_; }
    virtual void setPlayerPosPre(const engine::Vec2& p) { playerPosPre_ = p; }
    virtual float getDsPre() const { return dsPre_; }
    virtual void setDsPre(float d) { dsPre_ = d; }
    virtual float getJumpLag() const { return jumpLag_; }
    virtual void setJumpLag(float v) { jumpLag_ = v; }
    virtual float getJumpLagDown() const { return jumpLagDown_; }
    virtual void setJumpLagDown(float v) { jumpLagDown_ = v; }
    virtual bool getIsGetStar() const { return isGetStar_; }
    virtual void setIsGetStar(bool v) { isGetStar_ = v; }
    virtual bool getIsOpening() const { return isOpening_; }
    virtual void setIsOpening(bool v) { isOpening_ = v; }
    virtual int getTypeClear() const { return typeClear_; }
    virtual void setTypeClear(int t) { typeClear_ = t; }
    virtual engine::Rect getStageRect() const { return stageRect_; }
    virtual void setStageRect(const engine::Rect& r) { stageRect_ = r; }
    virtual std::string getImageBackFileName() const { return imageBackFileName_; }
    virtual void setImageBackFileName(const std::string& s) { imageBackFileName_ = s; }
    virtual engine::Vec2 getImageBackPos() const { return imageBackPos_; }
    virtual void setImageBackPos(const engine::Vec2& p) { imageBackPos_ = p; }
    virtual std::string getImageChangeBackFileName() const { return imageChangeBackFileName_; }
    virtual void setImageChangeBackFileName(const std::string& s) { imageChangeBackFileName_ = s; }
    // Setters used by the rules (the player speed is set by the run start, the star and the goal).
    void setPlayerSpeed(float s) { playerSpeed_ = s; }
    float getFullSpeed() const { return fullSpeed_; }
    bool getHasOpening() const { return hasOpening_; }

    // ---- children --------------------------------------------------------------------------
    GamePlayer* getPlayer() const;
    engine::Node* getBossOP() const;
    engine::Node* getBossED() const;
    engine::Node* getCamera() const;

    // ---- map access (all on the "trigger" group) -------------------------------------------
    engine::Vec2 getPlayerPositionFromTiledMap(TiledMap* map) const;
    engine::Vec2 getBossOPPositionFromTiledMap(TiledMap* map) const;
    engine::Vec2 getBossEDPositionFromTiledMap(TiledMap* map) const;
    engine::Vec2 getGoalPositionFromTiledMap(TiledMap* map) const;
    static TiledObjectGroup* getEnemyGroup(TiledMap* map);
    static TiledObjectGroup* getCollisionGroup(TiledMap* map);
    static TiledObjectGroup* getImageBackGroup(TiledMap* map);
    static TiledObjectGroup* getImageBackGroup2(TiledMap* map);
    static TiledObjectGroup* getImageBackGroup3(TiledMap* map);

    // ---- loading ---------------------------------------------------------------------------
    void initStageCreate(int mapIndex);
    void initStageData(int pendingPosition);
    // Starts the loading thread (0.5 s into the tap-to-start screen). The thread reads its own
    // list of the maps still pending, taken under mtx here, so attaching maps meanwhile does not
    // change what it reads. When no thread can be started the maps are read here instead.
    void initStageLoad();
    // The loading thread's work run on the calling (main) thread, ending with
    // dispatchThreadCallbacks: the same queues as a threaded load (tests, tools).
    void initStageLoadSync();
    // True once the loading thread has handed its results to the main thread's queue (the
    // dispatch itself runs on the next frame). Waits up to `seconds`; for tests and tools.
    bool waitForStageLoad(double seconds) const;
    // Longest the per-frame step waits for the loading thread before going on without it.
    static constexpr float LOAD_WAIT_LIMIT = 5.f;
    void dispatchThreadCallbacks();
    // Queueing from one map (any thread; every append holds mtx).
    bool initObjectEnemy(int k, TiledMap* map);
    void initObjectTrigger(int k, TiledMap* map);
    bool initObjectCollision(int k, TiledMap* map, bool debug);
    void initObjectImageBack(int k, TiledMap* map);
    void initObjectImageBack2(int k, TiledMap* map);
    void initObjectImageBack3(int k, TiledMap* map);

    // ---- building from the queues (main thread) --------------------------------------------
    void createEnemy();
    void createTrigger();
    void createCollisioin();
    void createImageBack();
    // Makes, a bounded number a frame, the nodes of queued objects that will come due soon, so
    // the frame they come due only attaches them (called by the per-frame step after the four
    // build calls). What is attached, and when, does not change.
    void buildAhead();
    // Nodes made ahead: at most this many a frame, for entries within this many visible widths
    // past the spawn horizon.
    static constexpr int BUILD_AHEAD_PER_FRAME = 1;
    static constexpr float BUILD_AHEAD_RANGE = 1.f;
    void initStageTrigger();
    void createBestScorePoint();

    // ---- per-frame -------------------------------------------------------------------------
    void update(float dt) override;
    void updateForStageScroll(float dt);
    void updateForScore(float dt);
    float getDistance() const;
    void onJumpJudge(engine::EventCustom* event);

    // ---- contact rules ---------------------------------------------------------------------
    bool onContactBegin(engine::PhysicsContact& contact);
    bool onContactPreSolve(engine::PhysicsContact& contact, engine::PhysicsContactPreSolve& solve);
    void onContactPostSolve(engine::PhysicsContact& contact, const engine::PhysicsContactPostSolve& solve);
    void onContactSeparate(engine::PhysicsContact& contact);
    // The steps of the rules (each pair's rule by name).
    void onTerrainContact(GamePlayer* player, GameCollision* piece);
    void onStarTaken(engine::Node* hero, engine::Node* star);
    void onGoalReached(engine::Node* hero);
    void onEnding(engine::Node* hero, engine::Node* princess);
    void onBossCatchesPrincess(engine::Node* princess, engine::Node* boss);
    // The run proper after the opening: music, speeds, Run or Fall, and the star.
    void startRunProper();

    // ---- run start, star and ending effects ------------------------------------------------
    void onGameStart(engine::EventCustom* event);
    void createStar(bool atPrincess);
    void createHeartParticle(const engine::Vec2& point);
    void createGoalStarAnimation(const engine::Vec2& point);
    void createGoalAnimation(const engine::Vec2& point);
    void createFireWorksParticle(int type, const engine::Vec2& point, float floorY, bool rising);
    void gameEnd(bool cleared);

    // ---- life cycle ------------------------------------------------------------------------
    void onEnter() override;
    void onExit() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;

    // Snapshots of the queues for tests and tools (taken under mtx).
    std::vector<engine::PropertyMap> enemyQueueSnapshot() const;
    std::vector<engine::PropertyMap> triggerQueueSnapshot() const;
    std::vector<structCollision> collisionQueueSnapshot() const;
    std::vector<structImageBack> imageBackQueueSnapshot() const;
    std::size_t pendingMapCount() const { return pendingMaps.size(); }

    StageLayer() = default;
    ~StageLayer() override;

protected:
    // One map as a queueing step reads it: the map (held), its position and right edge in stage
    // units, taken on the main thread.
    struct MapSnapshot {
        engine::RefPtr<TiledMap> map;
        engine::Vec2 position;
        float rightEdge = 0.f;
    };
    // What a queueing step reads besides the map, fixed for one load so that the loading thread
    // never reads the layer's own state; and the picture state the steps keep, published to the
    // layer on the main thread.
    struct LoadContext {
        int stageNumber = 0;
        float stageScale = 1.f;
        float contentScale = 1.f;
        // Picture sizes in points at scale 1 by frame name, measured on the main thread before the
        // thread starts; null means measure through the frame cache now (main thread).
        const std::unordered_map<std::string, engine::Size>* pictureSizes = nullptr;
        bool hasImageBack = false;
        std::string imageBackFileName;
        engine::Vec2 imageBackPos;
        bool hasImageChangeBack = false;
        std::string imageChangeBackFileName;
        int loadSteps = 0;
    };
    struct LoadJob;
    // Completion of the loading thread, shared with it (the layer may be waited on by tests).
    struct LoadSync {
        mutable std::mutex mutex;
        mutable std::condition_variable done;
        bool finished = false;
    };

    // Starts `body` on a detached thread; false when no thread could be started.
    virtual bool startLoadingThread(std::function<void()> body);
    // The loading thread's work: every map of the job, re-sorting the queues after each.
    void runLoadJob(LoadJob& job);
    // Main thread, after the job: the picture state and step count join the layer's.
    void publishLoadContext(const LoadContext& context);
    LoadContext mainThreadContext() const;
    MapSnapshot snapshotOf(TiledMap* map) const;
    void queueMapData(int k, const MapSnapshot& map, LoadContext& context);
    bool queueEnemies(int k, const MapSnapshot& map);
    void queueTriggers(int k, const MapSnapshot& map);
    bool queueCollisions(int k, const MapSnapshot& map, const LoadContext& context);
    void queueImageBack(int k, const MapSnapshot& map, LoadContext& context);
    void queueImageBack2(int k, const MapSnapshot& map, LoadContext& context);
    void queueImageBack3(int k, const MapSnapshot& map, LoadContext& context);
    // Size (points, scale 1) of a stage picture frame; false when the frame is missing.
    static bool measurePicture(const LoadContext& context, const std::string& frameName, engine::Size& out);
    void sortQueues();
    // Queued objects' nodes, ready but not attached (main thread, under mtx).
    engine::RefPtr<engine::Node> makeEnemy(const QueuedObject& object);
    engine::Vec2 jumpPadPosition(const QueuedObject& object) const;
    engine::RefPtr<engine::Node> makeJumpPad(const engine::Vec2& position);
    engine::RefPtr<engine::Node> makeCollision(const engine::Rect& rect);
    engine::RefPtr<engine::Node> makeImageBack(const structImageBack& record);
    // The node made ahead for entry `index` of a queue, taken out of its list (null if none).
    static engine::RefPtr<engine::Node> takeAhead(std::deque<engine::RefPtr<engine::Node>>& ahead, std::size_t index);
    // A re-sort moves entries, so the nodes made for them no longer line up: they are dropped.
    void dropAheadIfResorted();
    // The point (layer coordinates) at which a queued enemy or trigger comes due: its map
    // rectangle's origin times the stage scale plus its map's position.
    engine::Vec2 duePoint(const QueuedObject& entry) const;

    // Converts a point of the layer to view coordinates (the follow action moves the layer).
    engine::Vec2 toView(const engine::Vec2& layerPoint) const;
    // The layer's transform to view coordinates (getNodeToWorldTransform). The step asks it
    // about ten times a frame and walking the ancestors each time cost more than the rest of
    // the queue checks, so it is kept with the node and geometry version of the layer and of
    // each ancestor it was made from, and made again when any of them differs (main thread).
    const engine::AffineTransform& viewTransform() const;
    // The x (view coordinates) left of which queued objects and maps are due.
    float spawnHorizon() const;
    void drawClearType();

    float fullSpeed_ = 240.f;
    bool hasOpening_ = false;
    std::vector<engine::RefPtr<TiledMap>> pendingMaps;
    // Double-ended: the main thread takes built objects off the front, the loading thread
    // appends and re-sorts; a dense stage queues thousands, so the front must go in O(1).
    std::deque<structCollision> collisionQueue;
    // The names the picture records view (see structImageBack); only grows. Under mtx.
    engine::StringPool imageBackNames_;
    std::deque<structImageBack> imageBackQueue;
    std::deque<QueuedObject> enemyQueue;
    std::deque<QueuedObject> triggerQueue;
    // Nodes made ahead for the first entries of each queue: entry i of a list was made from entry
    // i of its queue (null: not made, or not to be made). Main thread, under mtx.
    std::deque<engine::RefPtr<engine::Node>> aheadEnemies_;
    std::deque<engine::RefPtr<engine::Node>> aheadTriggers_;
    std::deque<engine::RefPtr<engine::Node>> aheadCollisions_;
    std::deque<engine::RefPtr<engine::Node>> aheadImageBacks_;
    // Trigger entries whose jump pads were attached, freed a few a frame (RELEASE_PER_FRAME)
    // with the removed children: an entry is the last holder of a map of a few dozen texts, and
    // a dense stage attaches ten at once (an enemy holds its entry's properties itself, and lets
    // them go when it is released). Main thread, under mtx.
    std::deque<QueuedObject> spentEntries_;
    // Children removed behind the view, not yet let go (oldest first).
    std::deque<engine::RefPtr<engine::Node>> removedChildren_;
    // The layer's children by their boxes' right edges, so the clean-up behind the view looks
    // at the moving children and the few at the back only (attached at the first clean-up).
    RightEdgeIndex cleanupIndex_;
    std::vector<engine::Node*> cleanupCandidates_;  // scratch of one clean-up
    // The children looked up every frame, kept instead of searched for among hundreds; each is
    // checked to be still this layer's child of that name before use.
    mutable engine::RefPtr<engine::Node> playerNode_;
    mutable engine::RefPtr<engine::Node> cameraNode_;
    // getPlayer's cast of the kept player node, made again only when the node kept differs from
    // the one it was made of. Holding that node keeps its address from being reused by another,
    // and a node's class never changes while it lives, so the same node always casts the same.
    mutable engine::RefPtr<engine::Node> playerCastOf_;
    mutable GamePlayer* playerCast_ = nullptr;
    engine::RefPtr<engine::Node> bestScoreLine_;
    engine::Node* keptChild(engine::RefPtr<engine::Node>& kept, std::string_view name) const;
    // See viewTransform: the chain from the layer up to its root (viewChainDepth_ nodes; 0 when
    // nothing is kept).
    struct ViewChainLink {
        const engine::Node* node = nullptr;
        uint32_t version = 0;
    };
    static constexpr int VIEW_CHAIN_LIMIT = 8;
    mutable ViewChainLink viewChain_[VIEW_CHAIN_LIMIT];
    mutable int viewChainDepth_ = 0;
    mutable engine::AffineTransform viewTransform_;
    // The frame loops the stage's enemies share (made on first use).
    engine::RefPtr<GameFrameLoops> enemyLoops_;
    uint64_t queueOrder_ = 0;  // counts the re-sorts of the queues (under mtx)
    uint64_t aheadOrder_ = 0;  // the count the lists above were made under
    int stageNumber_ = 0;
    bool flagWaitScroll_ = false;
    bool flagWaitChangeScene_ = false;
    bool flagStart_ = false;
    bool flagGoal_ = false;
    bool flagBest_ = false;
    bool flagGameOver_ = false;
    float playerSpeed_ = 0.f;
    bool flingTouch_ = false;
    engine::Vec2 startPos_;
    engine::Vec2 goalPos_;
    float stageScale_ = 1.f;
    bool dummyPlayerFlying_ = false;
    int throughStageIndex_ = 0;
    float cameraDistance_ = 0.f;
    engine::Vec2 playerPosPre_;
    float dsPre_ = 0.f;
    float jumpLag_ = 1.f;
    float jumpLagDown_ = 1.f;
    bool isGetStar_ = false;
    bool isOpening_ = false;
    int typeClear_ = 1;
    engine::Rect stageRect_;
    std::string imageBackFileName_;
    engine::Vec2 imageBackPos_;
    std::string imageChangeBackFileName_;
    int initNextStageNo_ = -1;
    int initCurrentStageNo_ = -1;
    std::shared_ptr<LoadSync> loadSync_;
    bool loadAwaited_ = false;
    void awaitStageLoad();
    bool loadStarted_ = false;
};

}  // namespace morvek
