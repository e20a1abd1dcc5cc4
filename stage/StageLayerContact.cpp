// Contact rules of the stage: the physics world only detects overlaps, and these callbacks turn
// them into landings, head bumps, wall stops, knock-aways, pad jumps, the star, the goal, the
// ending and the opening's catch. Every rule matches the two bodies in either order.
#include <cstdint>

#include "actors/GameCollision.h"
#include "actors/GameEnemy.h"
#include "actors/GamePlayer.h"
#include "common/AnimateCreator.h"
#include "common/CommonFunction.h"
#include "common/VisibleRect.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsShape.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "game/GameScene.h"
#include "sound/SoundManager.h"
#include "stage/StageLayer.h"

namespace morvek {

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Rect;
using engine::Sequence;
using engine::Vec2;

namespace {

// Category bits of the stage's bodies.
constexpr uint32_t CAT_HERO = 0x01;
// One bit per kind of body. The rules below compare a body's whole mask with one of these values,
// so each body needs exactly one category; a mask of 0x03 would match neither hero nor star.
constexpr uint32_t CAT_STAR = 0x02;
constexpr uint32_t CAT_ENEMY = 0x04;
constexpr uint32_t CAT_TERRAIN = 0x08;
constexpr uint32_t CAT_PAD = 0x10;
constexpr uint32_t CAT_BOSS = 0x20;
constexpr uint32_t CAT_PRINCESS = 0x40;
constexpr uint32_t CAT_GOAL = 0x80;

constexpr const char* HIT_SOUND = "SE_Hit.mp3";
constexpr const char* STAR_SOUND = "SE_Star.mp3";
constexpr float RUN_SPEED_STAR = 1.f;
constexpr float RUN_SPEED_GOAL = 0.5f;
constexpr float RUN_SPEED_START = 0.5f;
constexpr float BOSS_OP_FRAME_TIME = 0.25f;

void playSound(const char* name) { SoundManager::getInstance()->playSound(name, false, 1.f, 0.f, 1.f); }

// The two bodies of a contact with their nodes and categories.
struct ContactPair {
    // A missing shape or body leaves the node null and the category 0, which no rule matches. A
    // node can also be null beside a valid category, so the rules check or cast their nodes.
    Node* nodeA = nullptr;
    Node* nodeB = nullptr;
    uint32_t catA = 0;
    uint32_t catB = 0;

    explicit ContactPair(const engine::PhysicsContact& contact) {
        if (engine::PhysicsShape* s = contact.getShapeA(); s && s->getBody()) {
            nodeA = s->getBody()->getNode();
            catA = s->getBody()->getCategoryBitmask();
        }
        if (engine::PhysicsShape* s = contact.getShapeB(); s && s->getBody()) {
            nodeB = s->getBody()->getNode();
            catB = s->getBody()->getCategoryBitmask();
        }
    }
    // True when one body has category x and the other y; x's node goes to first.
    bool match(uint32_t x, uint32_t y, Node*& first, Node*& second) const {
        // The test is equality, not a bit test. On failure first and second keep their old values,
        // so callers may use them only after a true result.
        if (catA == x && catB == y) {
            first = nodeA;
            second = nodeB;
            return true;
        }
        if (catB == x && catA == y) {
            first = nodeB;
            second = nodeA;
            return true;
        }
        return false;
    }
    bool has(uint32_t x) const { return catA == x || catB == x; }
};

// One row of the knock-away table.
struct KnockAway {
    // Seconds for the hop. JumpBy ends at its start height plus the offset's y, which is 0 in all
    // uses here, so the fall starts from the height where d was measured.
    float jumpDuration;
    Vec2 jumpOffset;
    float jumpHeight;
    float fallDuration;
    bool hide;  // the hero stays in the tree (hidden); everyone else removes itself
};

// Flips the node over and sends it up and out of the bottom of the stage. d is measured now so
// the fall ends one bounding-box height below the stage's bottom edge.
void knockAway(Node* node, const KnockAway& k, float d) {
    // The body goes first, so the flying node cannot set off further contacts on its way out.
    node->setPhysicsBody(nullptr);
    node->setRotation(node->getRotation() + 180.f);
    engine::FiniteTimeAction* end =
        k.hide ? static_cast<engine::FiniteTimeAction*>(engine::Hide::create()) : engine::RemoveSelf::create();
    node->runAction(Sequence::create(engine::JumpBy::create(k.jumpDuration, k.jumpOffset, k.jumpHeight, 1),
                                     engine::MoveBy::create(k.fallDuration, Vec2(0.f, -d)), end));
}

// Distance down to one box height below y = 0. A node at y 200 with a box 80 high gives 280, and
// the fall ends at -80.
float knockDistance(const Node* node) { return node->getPositionY() + node->getBoundingBox().size.height; }

// The large knock-aways of the boss and of the ending (a hop as high as the node is tall).
void knockAwayTall(Node* node, float seconds, float offsetSign, float fallShare) {
    // The fall time grows with the distance, so the fall speed is the same from any height. With
    // ch 100, d 300 and fallShare 0.5 it lasts 300 / 200 * 0.5 = 0.75 s. A node without height
    // falls in 0 s instead of dividing by zero.
    const float ch = node->getContentSize().height;
    const float d = knockDistance(node);
    const float fall = ch > 0.f ? d / (2.f * ch) * fallShare : 0.f;
    knockAway(node, {seconds, Vec2(offsetSign * ch, 0.f), ch, fall, false}, d);
}

}  // namespace

// Rules run from top to bottom and the first match returns, so the pair rules must stay above the
// broad has() tests near the end. The return value tells the physics whether to keep the contact
// (true) or ignore it (false).
bool StageLayer::onContactBegin(engine::PhysicsContact& contact) {
    const ContactPair pair(contact);
    Node* hero = nullptr;
    Node* other = nullptr;

    if (pair.match(CAT_HERO, CAT_TERRAIN, hero, other)) {
        auto* player = dynamic_cast<GamePlayer*>(hero);
        auto* piece = dynamic_cast<GameCollision*>(other);
        if (!player || !piece) return false;
        onTerrainContact(player, piece);
        return true;
    }
    if (pair.match(CAT_HERO, CAT_STAR, hero, other)) {
        onStarTaken(hero, other);
        return false;
    }
    if (pair.match(CAT_HERO, CAT_ENEMY, hero, other)) {
        playSound(HIT_SOUND);
        if (auto* enemy = dynamic_cast<GameEnemy*>(other)) {
            const float d = knockDistance(enemy);
            // The fall runs at 400 points per second: d 300 takes 300 / 100 * 0.25 = 0.75 s.
            knockAway(enemy, {0.5f, Vec2(25.f, 0.f), 50.f, d / 100.f * 0.25f, false}, d);
        }
        return false;
    }
    if (pair.match(CAT_HERO, CAT_BOSS, hero, other)) {
        playSound(HIT_SOUND);
        if (dynamic_cast<engine::Sprite*>(other)) knockAwayTall(other, 1.f, 1.f, 0.5f);
        return false;
    }
    if (pair.match(CAT_HERO, CAT_GOAL, hero, other)) {
        onGoalReached(hero);
        return false;
    }
    if (pair.match(CAT_HERO, CAT_PRINCESS, hero, other)) {
        onEnding(hero, other);
        return true;
    }
    if (pair.match(CAT_HERO, CAT_PAD, hero, other)) {
        if (auto* player = dynamic_cast<GamePlayer*>(hero)) {
            // Puts the hero's lower edge one point inside the pad: pad top 100 and hero height 60
            // give y = 100 + 30 - 1 = 129. Pads are not terrain, so the bottom count stays
            // untouched.
            player->setPositionY(other->getBoundingBox().getMaxY() + player->getBoundingBox().size.height * 0.5f - 1.f);
            player->setStatus(GamePlayer::SpJump);
        }
        if (dynamic_cast<engine::Sprite*>(other)) CommonFunction::setNodeFrameName(other, "main_jump_2.png");
        return false;
    }
    // Hero against enemy has returned above, so this lets enemies pass through everything else,
    // terrain included.
    if (pair.has(CAT_ENEMY)) return false;
    Node* princess = nullptr;
    if (pair.match(CAT_PRINCESS, CAT_BOSS, princess, other)) {
        onBossCatchesPrincess(princess, other);
        return true;
    }
    if (pair.match(CAT_PRINCESS, CAT_STAR, princess, other)) {
        playSound(STAR_SOUND);
        if (princess) {
            if (Node* shine = princess->getChildByName("princess_w")) shine->setVisible(true);
        }
        if (other) other->removeFromParent();
        return false;
    }
    // What is left for the princess, such as terrain, stays solid. Stars pass through whatever
    // remains, and all other pairs collide normally.
    if (pair.has(CAT_PRINCESS)) return true;
    if (pair.has(CAT_STAR)) return false;
    return true;
}

bool StageLayer::onContactPreSolve(engine::PhysicsContact&, engine::PhysicsContactPreSolve&) { return true; }

void StageLayer::onContactPostSolve(engine::PhysicsContact&, const engine::PhysicsContactPostSolve&) {}

void StageLayer::onContactSeparate(engine::PhysicsContact& contact) {
    const ContactPair pair(contact);
    Node* hero = nullptr;
    Node* other = nullptr;
    if (!pair.match(CAT_HERO, CAT_TERRAIN, hero, other)) return;
    auto* player = dynamic_cast<GamePlayer*>(hero);
    auto* piece = dynamic_cast<GameCollision*>(other);
    if (!player || !piece) return;

    // The piece's stored type, set in onTerrainContact, says which count this contact raised.
    // Resetting it to None keeps a second separation from lowering the count again. Pieces hit
    // from below raised no count and lower none.
    int bottom = player->getCollisionBottomCount();
    if (piece->getTypeCollision() == GameCollision::CollisionBottom) {
        player->setCollisionBottomCount(--bottom);
        piece->setTypeCollision(GameCollision::CollisionNone);
    }
    int front = player->getCollisionFrontCount();
    if (piece->getTypeCollision() == GameCollision::CollisionFront) {
        player->setCollisionFrontCount(--front);
        piece->setTypeCollision(GameCollision::CollisionNone);
    }
    // Stepping from one floor piece to the next takes the count from 1 to 2 and back to 1, so the
    // hero keeps running. After a jump the status is no longer Run, so leaving the floor does not
    // turn the jump into a fall.
    if (bottom < 1 && player->getStatus() == GamePlayer::Run) {
        // Walked off an edge: the grace period for a late tap starts now.
        player->setStatus(GamePlayer::Fall);
        setJumpLagDown(0.f);
    }
    // Runs on separation from any terrain piece, but the wall flag drops only when no front
    // contact is left.
    if (front < 1) player->setIsCollisionWall(false);
}

void StageLayer::onTerrainContact(GamePlayer* player, GameCollision* piece) {
    const Rect p = player->getBoundingBox();
    const Rect c = piece->getBoundingBox();
    const float v = player->getJumpAccel();
    const GameCollision::ContactSide side = GameCollision::classifyContact(p, c, v);
    ENGINE_LOG_DEBUG("collisionTop:%f", side.dTop);
    ENGINE_LOG_DEBUG("collisionBottom:%f", side.dBottom);
    ENGINE_LOG_DEBUG("collisionFront:%f", side.dFront);
    ENGINE_LOG_DEBUG("getJumpAccel:%f", v);

    const float y = player->getPositionY();
    const float yPre = player->getPositionPre().y;
    // The overlap alone can pick the wrong one of top and bottom, so the hero's last movement
    // decides: with y 120 and a previous y of 110 he is rising, and Bottom becomes Top. Equal
    // heights keep the first result, and Front is never changed.
    int act = side.side;
    if (act == GameCollision::CollisionBottom && y > yPre) {
        ENGINE_LOG_DEBUG("下からきてるよ");
        act = GameCollision::CollisionTop;
    } else if (act == GameCollision::CollisionTop && y < yPre) {
        ENGINE_LOG_DEBUG("上からきてるよ");
        act = GameCollision::CollisionBottom;
    }

    const float w = p.size.width;
    const float h = p.size.height;
    switch (act) {
        case GameCollision::CollisionTop:
            ENGINE_LOG_DEBUG("Top");
            // Places the hero's upper edge exactly on the piece's underside: underside 300 and
            // height 60 give y = 270.
            player->setPositionY(c.getMinY() - 0.5f * h);
            piece->setTypeCollision(GameCollision::CollisionTop);
            player->setStatus(GamePlayer::Fall);
            setJumpLagDown(0.f);
            break;
        case GameCollision::CollisionBottom:
            ENGINE_LOG_DEBUG("Bottom");
            // Run is the default and must come first, because the early-tap case below replaces it
            // with Jump. That case applies only while the hero holds the star.
            player->setStatus(GamePlayer::Run);
            if (getIsGetStar() && getJumpLag() < JUMP_LAG) {
                // A tap shortly before landing jumps at once.
                player->setStatus(GamePlayer::Jump);
                setJumpLag(1.f);
            }
            // The count and the piece's type must be set together, since onContactSeparate relies
            // on the type to undo the count. This holds even when the hero jumps again at once.
            player->setCollisionBottomCount(player->getCollisionBottomCount() + 1);
            // One point into the piece, so the contact lasts while the hero stands on it.
            player->setPositionY(c.getMaxY() + 0.5f * h - 1.f);
            piece->setTypeCollision(GameCollision::CollisionBottom);
            break;
        case GameCollision::CollisionFront:
            ENGINE_LOG_DEBUG("Front");
            player->setIsCollisionWall(true);
            player->setCollisionFrontCount(player->getCollisionFrontCount() + 1);
            // One point of overlap keeps the wall contact alive: a piece starting at x 500 and a
            // width of 40 give x = 481, with the right edge at 501.
            player->setPositionX(c.getMinX() - 0.5f * w + 1.f);
            piece->setTypeCollision(GameCollision::CollisionFront);
            break;
        default:
            break;
    }
}

void StageLayer::onStarTaken(Node* hero, Node* star) {
    SoundManager::getInstance()->playBackgroundMusic("BGM_InGame.mp3", true);
    playSound(STAR_SOUND);
    if (auto* player = dynamic_cast<GamePlayer*>(hero)) {
        // From here on, landings accept an early tap, and the stage moves on from the slow start
        // speed to full speed.
        setIsGetStar(true);
        player->setRunSpeed(RUN_SPEED_STAR);
        setPlayerSpeed(getFullSpeed());
        player->setStarAnimationVisible(true);
    }
    if (star) star->removeFromParent();
}

void StageLayer::onGoalReached(Node* hero) {
    SoundManager::getInstance()->stopBackgroundMusic();
    playSound("SE_Claer.mp3");
    if (auto* player = dynamic_cast<GamePlayer*>(hero)) {
        // Clearing the flag also ends the early-tap jump on landing, so the hero runs slowly on to
        // the ending.
        setIsGetStar(false);
        setPlayerSpeed(PLAYER_SPEED__SLOW);
        player->setRunSpeed(RUN_SPEED_GOAL);
        if (getTypeClear() == 1 || getTypeClear() == 3) player->setStarAnimationVisible(false);
    }
    // The cast gives null when the running scene is of another type; the menu and logo are then
    // skipped.
    if (auto* scene = dynamic_cast<GameScene*>(engine::Director::getInstance()->getRunningScene())) {
        scene->setMenuVisible(false);
        scene->createGoalLogo();
    }
    if (getTypeClear() == 3) createStar(true);
}

void StageLayer::onEnding(Node* hero, Node* princess) {
    if (!hero || !princess) return;
    // Measured before the hero is moved below, so the fireworks centre on his right edge at the
    // moment of contact.
    const Rect box = hero->getBoundingBox();
    const Rect visible = VisibleRect::getVisibleRect();
    const float W = visible.size.width;
    const float H = 0.75f * visible.size.height;
    const float x0 = box.getMaxX();
    const float y0 = box.getMinY();
    // Five points in a W shape around the hero. For a visible height of 800, H is 600, the outer
    // points lie at 680, the inner ones at 520 and the middle one at 600.
    const Vec2 points[5] = {{x0 - 0.25f * W, 1.1333333f * H},
                            {x0 - 0.125f * W, 0.8666667f * H},
                            {x0, H},
                            {x0 + 0.125f * W, 0.8666667f * H},
                            {x0 + 0.25f * W, 1.1333333f * H}};
    // The point is copied into the callback because the local array is gone by the time the
    // actions run.
    auto firework = [this, y0](int type, Vec2 p) {
        return CallFunc::create([this, type, p, y0] { createFireWorksParticle(type, p, y0, true); });
    };
    // Bursts come at 1.0, 1.2, 1.4 and 1.6 s, jumping between the sides, and the middle one of
    // type 1 closes at 2.0 s.
    runAction(Sequence::create({DelayTime::create(1.f), firework(2, points[1]), DelayTime::create(0.2f),
                                firework(2, points[4]), DelayTime::create(0.2f), firework(2, points[0]),
                                DelayTime::create(0.2f), firework(2, points[3]), DelayTime::create(0.4f),
                                firework(1, points[2])}));

    setPlayerSpeed(0.f);
    if (auto* player = dynamic_cast<GamePlayer*>(hero)) player->setStatus(GamePlayer::Stay);
    hero->setPositionX(princess->getBoundingBox().getMinX() - box.size.width * 0.5f + 1.f);

    // Taken after the hero stands against the princess and before the switch can send him flying,
    // so the hearts and the goal animation use his standing place.
    const Rect placed = hero->getBoundingBox();
    switch (getTypeClear()) {
        case 1:
            createHeartParticle(Vec2(placed.getMaxX(), placed.getMaxY()));
            break;
        case 2:
            playSound(HIT_SOUND);
            if (dynamic_cast<engine::Sprite*>(princess)) knockAwayTall(princess, 0.25f, 1.f, 0.125f);
            break;
        case 3: {
            playSound(HIT_SOUND);
            const float ch = hero->getContentSize().height;
            const float d = knockDistance(hero);
            const float fall = ch > 0.f ? d / (2.f * ch) * 0.125f : 0.f;
            // Same timing formula as knockAwayTall, but to the left and with hide set, so the hero
            // node stays in the tree. With ch 100 and d 400 the fall takes 0.25 s.
            knockAway(hero, {0.25f, Vec2(-25.f, 0.f), ch, fall, true}, d);
            break;
        }
        default:
            break;
    }

    const Vec2 goalPoint(placed.getMaxX(), placed.getMinY());
    // The goal animation starts at 3.5 s, after the last firework, and the game ends at 4.5 s.
    runAction(Sequence::create({DelayTime::create(2.5f), DelayTime::create(1.f),
                                CallFunc::create([this, goalPoint] { createGoalAnimation(goalPoint); }),
                                DelayTime::create(1.f), CallFunc::create([this] { gameEnd(true); })}));
}

void StageLayer::onBossCatchesPrincess(Node* princess, Node* boss) {
    if (princess) princess->removeFromParent();
    if (dynamic_cast<engine::Sprite*>(boss)) {
        boss->setPhysicsBody(nullptr);
        // Ends whatever the boss was running, so the endless two-frame loop is the only action
        // left on it.
        boss->stopAllActions();
        boss->runAction(engine::RepeatForever::create(
            AnimateCreator::createAnimate("main_boss_op_%d.png", 1, 2, BOSS_OP_FRAME_TIME)));
    }
    // The rest may run only once per opening; a repeated contact stops here.
    if (getIsOpening()) return;

    setIsOpening(true);
    if (GamePlayer* player = getPlayer()) player->setStatus(GamePlayer::Stay);
    setPlayerSpeed(0.f);
    SoundManager::getInstance()->stopBackgroundMusic();
    playSound("SE_Boss.mp3");

    Node* bossOP = getBossOP();
    if (!bossOP) return;
    // Only the pointer is captured, so names must outlive the action, as string literals do.
    auto showFrame = [bossOP](const char* name) {
        return CallFunc::create([bossOP, name] { CommonFunction::setNodeFrameName(bossOP, name); });
    };
    // Frame 2 and the flip come at 3.5 s, frame 1 and the hop at 4.0 s; the node hides at 4.25 s
    // and is removed at 5.0 s.
    bossOP->runAction(Sequence::create(
        {DelayTime::create(3.5f), showFrame("main_boss_op_2.png"), engine::FlipX::create(true), DelayTime::create(0.5f),
         showFrame("main_boss_op_1.png"),
         engine::Spawn::create(engine::JumpBy::create(1.f, Vec2(200.f, 0.f), 400.f, 1),
                               Sequence::create(DelayTime::create(0.25f), engine::Hide::create())),
         engine::RemoveSelf::create()}));
    // Runs beside the sequence above on the same node, which must stay in the tree until 4.0 s for
    // the call to happen.
    bossOP->runAction(Sequence::create(DelayTime::create(4.f), CallFunc::create([this] { startRunProper(); })));
}

void StageLayer::startRunProper() {
    SoundManager::getInstance()->playBackgroundMusic("BGM_Start.mp3", true);
    GamePlayer* player = getPlayer();
    setPlayerSpeed(PLAYER_SPEED__SLOW);
    if (player) {
        player->setRunSpeed(RUN_SPEED_START);
        // The bottom count tells whether the hero has ground under him; if the catch came in
        // mid-air he goes on falling instead of running on nothing.
        player->setStatus(player->getCollisionBottomCount() >= 1 ? GamePlayer::Run : GamePlayer::Fall);
    }
    // Supplies the star whose pickup leads to onStarTaken and full speed.
    createStar(false);
}

}  // namespace morvek
