// Building queued enemies, jump pads and terrain as they come into reach, and the one-off
// objects (boss, goal, hero, princess, camera) placed when the stage is built.
#include <set>

#include "actors/GameCollision.h"
#include "actors/GameEnemy.h"
#include "actors/GamePlayer.h"
#include "common/AnimateCreator.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "stage/StageLayer.h"

namespace morvek {

namespace {

// Every body of the stage: density 1, no bounce, no friction.
constexpr engine::PhysicsMaterial STAGE_MATERIAL(1.f, 0.f, 0.f);

// Category bits of the stage's own bodies (enemies and the star bring theirs).
constexpr uint32_t CATEGORY_PLAYER = 0x01;
constexpr uint32_t CATEGORY_COLLISION = 0x08;
constexpr uint32_t CATEGORY_JUMP = 0x10;
constexpr uint32_t CATEGORY_BOSS = 0x20;
constexpr uint32_t CATEGORY_PRINCESS = 0x40;
constexpr uint32_t CATEGORY_GOAL = 0x80;

// The masks are sums of the category bits above. PLAYER_CONTACT 0xFE is every bit of the low byte
// but the player's own 0x01, and PRINCESS_OP_CONTACT 0x29 is boss 0x20 + terrain 0x08 + player
// 0x01, while its collision mask 0x28 leaves the player out. Changing a category bit means working
// out again each mask that holds it.
constexpr uint32_t PLAYER_CONTACT = 0xFE, PLAYER_COLLISION = 0x80;
constexpr uint32_t JUMP_CONTACT = 0x09, JUMP_COLLISION = 0x01;
constexpr uint32_t COLLISION_CONTACT = 0x03;
constexpr uint32_t BOSS_CONTACT = 0x4F, BOSS_COLLISION = 0x4F;
constexpr uint32_t PRINCESS_OP_CONTACT = 0x29, PRINCESS_OP_COLLISION = 0x28;
constexpr uint32_t PRINCESS_CONTACT = 0x0B, PRINCESS_COLLISION = 0x01;
constexpr uint32_t GOAL_CONTACT = 0x01, GOAL_COLLISION = 0x01;

constexpr float TERRAIN_MASS = 100.f;
constexpr float BOSS_FRAME_TIME = 0.25f;   // seconds per frame
constexpr float PRINCESS_TINT_TIME = 0.1f;  // seconds per colour
constexpr uint8_t PRINCESS_W_OPACITY = 127;
// The hero is shown at this share of the visible width (times the stage scale).
constexpr float HERO_VIEW_SHARE = 0.35f;

void setMasks(engine::PhysicsBody* body, uint32_t category, uint32_t contact, uint32_t collision) {
    body->setCategoryBitmask(category);
    body->setContactTestBitmask(contact);
    body->setCollisionBitmask(collision);
}

// A fixed or moving body with locked rotation and mass 1, as every one-off object has.
void attachBody(engine::Node* node, engine::PhysicsBody* body, bool dynamic, uint32_t category, uint32_t contact,
                uint32_t collision) {
    // Callers pass the result of createBox or createCircle straight in; when that is null the node
    // simply stays without a body.
    if (!body) return;
    body->setDynamic(dynamic);
    body->setRotationEnable(false);
    body->setMass(1.f);
    setMasks(body, category, contact, collision);
    node->setPhysicsBody(body);
}

// A queued object's map rectangle in stage units.
engine::Rect scaledRect(const QueuedObject& object, float scale) {
    // Only the rectangle is scaled. Callers add mapPosition afterwards as it is, because it is
    // already in stage units.
    return engine::Rect(object.rect.origin * scale, object.rect.size * scale);
}

// The set is static, so a text is logged once for the whole run of the program, not once per
// stage. Callers that fail every frame can therefore report every time.
void reportOnce(const std::string& what) {
    static std::set<std::string> reported;  // main thread only
    if (reported.insert(what).second) ENGINE_WARN("StageLayer: %s", what.c_str());
}

}  // namespace

// The view x left of which queued objects are due. It equals origin.x + width * (1 + stageScale_ -
// SPAWN_HORIZON_OFFSET): with origin 0, width 1000 and a scale 0.2 above the offset it is 1200,
// that is 200 beyond the right edge.
float StageLayer::spawnHorizon() const {
    auto* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 origin = director->getVisibleOrigin();
    return origin.x + visible.width + (stageScale_ - SPAWN_HORIZON_OFFSET) * visible.width;
}

// The scaled origin corner of the entry, in layer coordinates; callers pass it through toView
// before comparing it with the horizon. The walks and buildAhead share it, so both judge an entry
// by the same point.
engine::Vec2 StageLayer::duePoint(const QueuedObject& entry) const {
    return entry.rect.origin * stageScale_ + entry.mapPosition;
}

// Builds the node without attaching or starting it, so buildAhead can call it early and
// createEnemy on the spot. Returns empty when the type cannot be made.
engine::RefPtr<engine::Node> StageLayer::makeEnemy(const QueuedObject& object) {
    const engine::Rect rect = scaledRect(object, stageScale_);
    const engine::Vec2 anchor = object.anchor;
    GameEnemy* enemy = GameEnemy::createWithEnemyTypeName(stageScale_, rect.size, anchor, object.type);
    if (!enemy) return {};
    // Made with the first enemy and then shared by all that this method builds.
    if (!enemyLoops_) enemyLoops_ = GameFrameLoops::create();
    enemy->setSharedLoops(enemyLoops_.get());
    enemy->setObjectProperties(object.properties);
    enemy->setFlippedX(object.flippedX);
    enemy->setFlippedY(object.flippedY);
    enemy->initShape(enemy->getObjectScale(), enemy->getEnemyType());
    // The enemy's own box, not the map rectangle, decides the offset, so that its lower left
    // corner lands on the rectangle's origin: origin (200, 50), box 40 x 60 and anchor (0.5, 0)
    // give (220, 50). The rotation is set only afterwards, so the box measured here is the
    // unrotated one.
    const engine::Rect box = enemy->getBoundingBox();
    enemy->setPosition(rect.origin + engine::Vec2(box.size.width * anchor.x, box.size.height * anchor.y) +
                       object.mapPosition);
    enemy->setRotation(object.rotation);
    enemy->setName("enemy");
    enemy->setTag(object.indexTiled);
    return enemy;
}

// The centre of the scaled rectangle, moved by the map: origin (100, 20), size 32 x 16, scale 2
// and a map at x 640 give (872, 56). Callers read (0, 0) as "no position", so buildAhead leaves an
// empty slot for such an entry.
engine::Vec2 StageLayer::jumpPadPosition(const QueuedObject& object) const {
    const engine::Rect rect = scaledRect(object, stageScale_);
    return rect.origin + engine::Vec2(rect.size.width * 0.5f, rect.size.height * 0.5f) + object.mapPosition;
}

engine::RefPtr<engine::Node> StageLayer::makeJumpPad(const engine::Vec2& position) {
    engine::Sprite* pad = engine::Sprite::createWithSpriteFrameName("main_jump_1.png");
    if (!pad) return {};
    pad->setScale(stageScale_);
    pad->setPosition(position);
    pad->setName("jump");
    // The body joins the world when the pad is attached, as if it were given then.
    const engine::Size size = pad->getBoundingBox().size;
    // The body is half the picture's scaled size each way and shifted right and down by a quarter:
    // an 80 x 40 pad gets a 40 x 20 box at offset (20, -10).
    attachBody(pad,
               engine::PhysicsBody::createBox(engine::Size(size.width * 0.5f, size.height * 0.5f), STAGE_MATERIAL,
                                              engine::Vec2(size.width * 0.25f, size.height * -0.25f)),
               false, CATEGORY_JUMP, JUMP_CONTACT, JUMP_COLLISION);
    return pad;
}

// Unlike enemies and jump pads, the rectangle is used without scale or map offset: it is already
// in layer coordinates, and createCollisioin hands its origin straight to toView.
engine::RefPtr<engine::Node> StageLayer::makeCollision(const engine::Rect& rect) {
    GameCollision* piece = GameCollision::create();
    if (!piece) return {};
    const engine::Size picture = piece->getContentSize();
    // Guards the divisions. A 32 x 32 picture over a 320 x 64 rectangle is stretched by 10 and 2.
    if (picture.width > 0.f && picture.height > 0.f) {
        piece->setScaleX(rect.size.width / picture.width);
        piece->setScaleY(rect.size.height / picture.height);
    } else {
        piece->setContentSize(rect.size);  // no picture: the node itself spans the rectangle
    }
    piece->setOpacity(0);
    // An empty rectangle still yields a node, only without a body, so the walk can attach it and
    // move on to the next entry.
    if (rect.size.width > 0.f && rect.size.height > 0.f) {
        if (auto* body = engine::PhysicsBody::createBox(rect.size, STAGE_MATERIAL)) {
            body->setDynamic(false);
            body->setMass(TERRAIN_MASS);
            // No collision mask is set here, unlike for the bodies that go through setMasks; this
            // one keeps the mask createBox gave it.
            body->setCategoryBitmask(CATEGORY_COLLISION);
            body->setContactTestBitmask(COLLISION_CONTACT);
            piece->setPhysicsBody(body);
        }
    }
    piece->setPosition(rect.origin + engine::Vec2(rect.size.width * 0.5f, rect.size.height * 0.5f));
    piece->setName("collision");
    return piece;
}

void StageLayer::createEnemy() {
    // Held for the whole walk, addChild and doAction included. The mutex is not recursive, so
    // nothing called from here may lock mtx again.
    std::lock_guard<std::mutex> lock(mtx);
    // Nodes made ahead are matched to queue entries by index alone. After a new sort the same
    // index would mean another object, so the lists must be checked before the first takeAhead.
    dropAheadIfResorted();
    const float horizon = spawnHorizon();
    // Nothing in this walk changes the sprite-frame cache: the frame loops made ahead for a
    // stack of one kind are checked against it once.
    GameFrameLoops::CheckRun checkOnce(enemyLoops_.get());
    auto it = enemyQueue.begin();
    while (it != enemyQueue.end()) {
        // Written as a negated "less than" so that a NaN position also ends the walk.
        if (!(toView(duePoint(*it)).x < horizon)) break;  // ordered: nothing further is due

        // Each pass either ends the walk or erases its entry, so the iterator stays at the front
        // and the index is 0. takeAhead has to come before the erase: it removes the matching
        // slot, which keeps both lists in step on the skipping path too. It returns empty when
        // nothing was made ahead, and makeEnemy then fills in.
        const std::size_t index = std::size_t(it - enemyQueue.begin());
        engine::RefPtr<engine::Node> made = takeAhead(aheadEnemies_, index);
        if (!made) made = makeEnemy(*it);
        auto* enemy = static_cast<GameEnemy*>(made.get());
        if (!enemy) {
            // An unknown type or a missing frame never becomes buildable later: left in place it
            // would stop the walk, and with it every enemy behind it, for the rest of the stage.
            // So it is dropped, with one line.
            reportOnce("enemy \"" + it->type + "\" cannot be made (unknown type or missing frame); skipped");
            it = enemyQueue.erase(it);
            continue;
        }
        // Attached before it starts: its first delay follows the parent's scale.
        addChild(enemy, Z_ENEMY);
        enemy->doAction();
        // The enemy holds the entry's properties: dropping the entry frees no text.
        it = enemyQueue.erase(it);
    }
}

void StageLayer::createTrigger() {
    std::lock_guard<std::mutex> lock(mtx);
    dropAheadIfResorted();
    const float horizon = spawnHorizon();
    while (!triggerQueue.empty()) {
        const QueuedObject& object = triggerQueue.front();
        if (!(toView(duePoint(object)).x < horizon)) break;
        // Only jump pads are built from this queue; the one-off triggers were placed at build time.
        if (object.type != "jump") {
            // The reference "object" dies with this pop. The slot made ahead goes at the same
            // time, or each later pad would be paired with the wrong entry.
            triggerQueue.pop_front();
            takeAhead(aheadTriggers_, 0);
            continue;
        }
        const engine::Vec2 position = jumpPadPosition(object);
        if (position == engine::Vec2()) break;
        // Only looked at, not taken: if the walk breaks below, the entry and its slot both stay at
        // the front.
        engine::RefPtr<engine::Node> pad = aheadTriggers_.empty() ? nullptr : aheadTriggers_.front();
        if (!pad) pad = makeJumpPad(position);
        // The entry stays queued and is tried again on the next call; reportOnce keeps that to one
        // line in the log.
        if (!pad) {
            reportOnce("jump pad frame \"main_jump_1.png\" is missing");
            break;
        }
        addChild(pad.get(), Z_JUMP);
        // Moved aside rather than freed here: updateForStageScroll releases a few spent entries a
        // frame, under the same lock.
        spentEntries_.push_back(std::move(triggerQueue.front()));
        triggerQueue.pop_front();
        takeAhead(aheadTriggers_, 0);
    }
}

void StageLayer::createCollisioin() {
    std::lock_guard<std::mutex> lock(mtx);
    dropAheadIfResorted();
    const float horizon = spawnHorizon();
    while (!collisionQueue.empty()) {
        // A copy, so it stays valid after the pop below.
        const engine::Rect rect = collisionQueue.front().rect;
        if (!(toView(rect.origin).x < horizon)) break;
        engine::RefPtr<engine::Node> piece = aheadCollisions_.empty() ? nullptr : aheadCollisions_.front();
        if (!piece) piece = makeCollision(rect);
        if (!piece) break;
        addChild(piece.get(), Z_COLLISION);
        collisionQueue.pop_front();
        takeAhead(aheadCollisions_, 0);
    }
}

// Expects stageScale_, stageRect_ and pendingMaps, with the maps already positioned, to be set.
// The order inside matters as well: the hero must be a child before the camera distance is taken,
// and the first map may go only after the last search.
void StageLayer::initStageTrigger() {
    // The first map (in stage order) whose trigger group has the type; (0, 0) when none has.
    auto find = [this](const std::string& type, engine::Vec2& mapPosition) {
        // A trigger at exactly (0, 0) counts as absent, and mapPosition is then left untouched.
        // The position of the map that matched is needed because trigger positions are relative to
        // their map.
        for (const auto& map : pendingMaps) {
            const engine::Vec2 p = TiledMapLoader::getTypePositionFromTiledMap(map.get(), "trigger", type, false);
            if (p != engine::Vec2()) {
                mapPosition = map->getPosition();
                return p;
            }
        }
        return engine::Vec2();
    };
    // Trigger position in stage units, moved by half the node's scaled size.
    auto place = [this](engine::Node* node, const engine::Vec2& trigger, const engine::Vec2& mapPosition) {
        // The box includes the node's scale, so the scale has to be set before this is called.
        // Trigger (100, 40), scale 2, a map at x 1000 and a 60 x 80 box give (1230, 120).
        const engine::Rect box = node->getBoundingBox();
        node->setPosition(trigger * stageScale_ + mapPosition +
                          engine::Vec2(box.size.width * 0.5f, box.size.height * 0.5f));
    };
    auto makeSprite = [this](const char* frame) -> engine::Sprite* {
        engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(frame);
        if (!sprite) {
            reportOnce(std::string("frame \"") + frame + "\" is missing");
            return nullptr;
        }
        sprite->setScale(stageScale_);
        sprite->setAnchorPoint(engine::Vec2(0.f, 0.f));
        return sprite;
    };
    // The type serves both as the trigger to search for and as the node's name. Without such a
    // trigger no boss is made.
    auto makeBoss = [&](const char* type, bool dynamic) {
        engine::Vec2 mapPosition;
        const engine::Vec2 trigger = find(type, mapPosition);
        if (trigger == engine::Vec2()) return;
        engine::Sprite* boss = makeSprite("main_boss_1.png");
        if (!boss) return;
        place(boss, trigger, mapPosition);
        boss->setName(type);
        addChild(boss, Z_BOSS);
        boss->runAction(engine::RepeatForever::create(
            AnimateCreator::createAnimate("main_boss_%d.png", 1, 2, BOSS_FRAME_TIME)));
        attachBody(boss,
                   engine::PhysicsBody::createCircle(boss->getBoundingBox().size.width * 0.5f, STAGE_MATERIAL),
                   dynamic, CATEGORY_BOSS, BOSS_CONTACT, BOSS_COLLISION);
    };
    auto makePrincess = [&](const char* type, uint32_t contact, uint32_t collision, bool atGoal) {
        engine::Vec2 mapPosition;
        const engine::Vec2 trigger = find(type, mapPosition);
        if (trigger == engine::Vec2()) return;
        engine::Sprite* princess = makeSprite("main_princess.png");
        if (!princess) return;
        place(princess, trigger, mapPosition);
        if (atGoal) {
            // Whatever the trigger's x, the princess stands at the end of the stage.
            const float visibleWidth = engine::Director::getInstance()->getVisibleSize().width;
            // Only x is replaced; y still comes from the trigger. A stage 5000 wide, a view of
            // 1000 and a princess 80 wide give 5000 - 500 + 40 = 4540.
            princess->setPositionX(stageRect_.size.width - visibleWidth * 0.5f +
                                   princess->getBoundingBox().size.width * 0.5f);
            // A child of the princess, so it shares her scale and position. It starts hidden, and
            // one round of its colours takes 4 * 0.1 = 0.4 s. If the frame is missing she is built
            // without it.
            if (auto* glow = engine::Sprite::createWithSpriteFrameName("main_princess_w.png")) {
                glow->setAnchorPoint(engine::Vec2(0.f, 0.f));
                glow->setOpacity(PRINCESS_W_OPACITY);
                glow->setVisible(false);
                glow->setName("princess_w");
                princess->addChild(glow);
                glow->runAction(engine::RepeatForever::create(engine::Sequence::create(
                    engine::TintTo::create(PRINCESS_TINT_TIME, 255, 0, 0),
                    engine::TintTo::create(PRINCESS_TINT_TIME, 255, 255, 0),
                    engine::TintTo::create(PRINCESS_TINT_TIME, 0, 0, 255),
                    engine::TintTo::create(PRINCESS_TINT_TIME, 255, 255, 255))));
            }
        }
        princess->setName(type);
        addChild(princess, Z_PRINCESS);
        attachBody(princess, engine::PhysicsBody::createBox(princess->getBoundingBox().size, STAGE_MATERIAL), false,
                   CATEGORY_PRINCESS, contact, collision);
    };

    if (hasOpening_) makeBoss("boss_op", true);
    makeBoss("boss_ed", false);

    {
        engine::Vec2 mapPosition;
        const engine::Vec2 trigger = find("goal", mapPosition);
        if (trigger != engine::Vec2()) {
            if (engine::Sprite* goal = makeSprite("main_flag.png")) {
                place(goal, trigger, mapPosition);
                goal->setName("goal");
                addChild(goal, Z_GOAL);
                // The flag's placed position, half its size beyond the trigger, is what
                // updateForScore compares the hero's x with and what getDistance measures to.
                // Without a goal trigger goalPos_ keeps its earlier value.
                goalPos_ = goal->getPosition();
                const engine::Size size = goal->getBoundingBox().size;
                // A strip a quarter of the flag's width and its full height: a flag 80 x 200 gets
                // a 20 x 200 box at offset (20, 0).
                attachBody(goal,
                           engine::PhysicsBody::createBox(engine::Size(size.width * 0.25f, size.height),
                                                          STAGE_MATERIAL, engine::Vec2(size.width * 0.25f, 0.f)),
                           false, CATEGORY_GOAL, GOAL_CONTACT, GOAL_COLLISION);
            }
        }
    }

    auto* director = engine::Director::getInstance();
    const engine::Size visible = director->getVisibleSize();
    const engine::Vec2 visibleOrigin = director->getVisibleOrigin();
    {
        engine::Vec2 mapPosition;
        const engine::Vec2 trigger = find("player", mapPosition);
        if (trigger != engine::Vec2()) {
            if (GamePlayer* hero = GamePlayer::create()) {
                hero->setScale(stageScale_);
                place(hero, trigger, mapPosition);
                // The previous position starts equal to the current one, so it has to be set after
                // place.
                hero->setPositionPre(hero->getPosition());
                hero->setName("player");
                addChild(hero, Z_PLAYER);
                hero->setPlayerEventDipatcher();
                auto* body = engine::PhysicsBody::createBox(hero->getBoundingBox().size, STAGE_MATERIAL);
                attachBody(hero, body, true, CATEGORY_PLAYER, PLAYER_CONTACT, PLAYER_COLLISION);
                const float shownAt = visibleOrigin.x + visible.width * HERO_VIEW_SHARE * stageScale_;
                // Shifts the layer, not the hero, so that he appears at shownAt. With both scales
                // 1, a view 1000 wide from x 0 and the hero at 600, shownAt is 350 and the layer
                // moves by -250.
                setPositionX(getPositionX() + (shownAt - hero->getPositionX()) * getScaleX());
            } else {
                reportOnce("the hero cannot be made (frame \"main_player_stay.png\" missing?)");
            }
        }
    }

    if (hasOpening_) makePrincess("princess_op", PRINCESS_OP_CONTACT, PRINCESS_OP_COLLISION, false);
    makePrincess("princess", PRINCESS_CONTACT, PRINCESS_COLLISION, true);

    // The camera the layer follows; any node does if its frame is missing (it is never seen).
    engine::Node* camera = engine::Sprite::createWithSpriteFrameName("main_frame_pause.png");
    if (!camera) camera = engine::Node::create();
    camera->setOpacity(0);
    camera->setPosition(engine::Vec2(visible.width * 0.5f, visible.height * 0.5f));
    camera->setName("camera");
    addChild(camera, Z_CAMERA);
    // Measured once and then kept: updateForStageScroll moves the camera to the hero's x plus this
    // distance. A camera at 500 and a hero at 230 give 270.
    if (GamePlayer* hero = getPlayer()) cameraDistance_ = camera->getPositionX() - hero->getPositionX();
    // The rectangle limits the following to the stage, so the layer does not scroll past its ends.
    if (auto* follow = engine::Follow::create(
            camera, engine::Rect(0.f, 0.f, stageRect_.size.width, stageRect_.size.height))) {
        follow->setTag(FOLLOW_ACTION_TAG);
        runAction(follow);
    }

    // Dropped last because the searches above read the first map too. updateForStageScroll
    // attaches only the maps still in this list, so it will not attach this one.
    if (!pendingMaps.empty()) pendingMaps.erase(pendingMaps.begin());
}

}  // namespace morvek
