// Run start, the star power-up, the ending effects (heart, fireworks, goal stars, game-clear
// banner) and gameEnd. Positions are in the stage layer's space.
#include <cmath>
#include <vector>

#include "actors/GameEnemy.h"
#include "actors/GamePlayer.h"
#include "common/AnimateCreator.h"
#include "common/Shake.h"
#include "common/VisibleRect.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/core/Value.h"
#include "engine/event/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"
#include "engine/ui/ParticleSystem.h"
#include "sound/PlaySE.h"
#include "sound/SoundManager.h"
#include "stage/StageLayer.h"

namespace morvek {

using engine::CallFunc;
using engine::DelayTime;
using engine::Node;
using engine::Sequence;
using engine::Vec2;

namespace {

// Opening walk.
constexpr float OPENING_RUN_SPEED = 0.2f;
constexpr float OPENING_PLAYER_SPEED = 40.f;
constexpr float OPENING_BOSS_WAIT = 3.5f;
constexpr float OPENING_BOSS_SPEED = 150.f;     // × stage scale, per second
constexpr float OPENING_PRINCESS_SPEED = 40.f;  // × stage scale, per second
constexpr float RUN_SPEED_START = 0.5f;

// Star power-up.
constexpr float STAR_LEAD_TIME = 3.f;  // seconds ahead of the hero at the start of the run
// One hop lasts one second, so a count of hops is also a time in seconds, the unit the lead is
// measured in.
constexpr float STAR_HOP_TIME = 1.f;
constexpr float STAR_HOP_HEIGHT = 60.f;  // not scaled
constexpr float STAR_FRAME_TIME = 0.1f;
constexpr uint32_t STAR_CATEGORY = 0x02;
// In binary 0x7D is 0111 1101: it leaves out 0x02, the star's own category, so this mask does not
// select another star.
constexpr uint32_t STAR_MASK = 0x7D;

// Ending.
constexpr float GOAL_ROW_HEIGHT = 0.75f;  // share of the visible height
constexpr float ROCKET_RISE_TIME = 0.75f;

void playSound(const char* name) { SoundManager::getInstance()->playSound(name, false, 1.f, 0.f, 1.f); }

float visibleHeight() { return VisibleRect::getVisibleRect().size.height; }

}  // namespace

void StageLayer::onGameStart(engine::EventCustom*) {
    scheduleUpdate();
    const float scale = getStageScale();
    if (Node* boss = getBossOP()) {
        // The endless move is started by the callback once the 3.5 second wait is over. The
        // callback is part of the boss's own action, so the captured pointer is used while the
        // boss exists. At scale 2 the boss then moves 300 units left per second.
        boss->runAction(Sequence::create(DelayTime::create(OPENING_BOSS_WAIT), CallFunc::create([boss, scale] {
                                             boss->runAction(engine::RepeatForever::create(engine::MoveBy::create(
                                                 1.f, Vec2(-OPENING_BOSS_SPEED * scale, 0.f))));
                                         })));
    }
    if (Node* princess = getChildByName("princess_op")) {
        princess->runAction(
            engine::RepeatForever::create(engine::MoveBy::create(1.f, Vec2(-OPENING_PRINCESS_SPEED * scale, 0.f))));
    }
    if (GamePlayer* player = getPlayer()) {
        if (getHasOpening()) {
            player->setRunSpeed(OPENING_RUN_SPEED);
            setPlayerSpeed(OPENING_PLAYER_SPEED);
            player->scheduleUpdate();
            player->setStatus(GamePlayer::Run);
        } else {
            player->setRunSpeed(RUN_SPEED_START);
            // Must come before createStar below, which reads getPlayerSpeed to work out how far
            // ahead the star goes.
            setPlayerSpeed(PLAYER_SPEED__SLOW);
            player->scheduleUpdate();
            player->setStatus(player->getCollisionBottomCount() >= 1 ? GamePlayer::Run : GamePlayer::Fall);
            createStar(false);
        }
    }
    // Enemies of the map in play restart their movement from their fields.
    const std::vector<Node*> children = getChildren();
    for (Node* child : children) {
        if (child->getName() != "enemy" || child->getTag() != getThroughStageIndex()) continue;
        if (auto* enemy = dynamic_cast<GameEnemy*>(child)) enemy->doAction();
    }
}

// Puts the star ahead by a lead in seconds, then lets it hop left once a second. The lead is
// measured from the princess when she is asked for and found, otherwise from the hero; with
// neither there is no start point and no star.
void StageLayer::createStar(bool atPrincess) {
    GamePlayer* player = getPlayer();
    Node* princess = atPrincess ? getChildByName("princess") : nullptr;
    if (!player && !princess) return;
    const Vec2 start = princess ? princess->getPosition() : player->getPosition();

    engine::Sprite* star = engine::Sprite::createWithSpriteFrameName("main_star_1.png");
    if (!star) return;

    const float scale = getStageScale();
    float lead = STAR_LEAD_TIME;
    // The lead becomes the seconds the hero needs to cross the gap to the princess, less a quarter
    // second, rounded down. With a gap of 1000, a speed of 100 and scale 2 that is 5 - 0.25 =
    // 4.75, so 4. If either is missing the lead stays 3.
    if (princess && player) {
        const float gap = princess->getBoundingBox().getMinX() - player->getBoundingBox().getMaxX();
        lead = std::floor(gap / (getPlayerSpeed() * scale) - 0.25f);
    }
    // Hero and star approach each other, so their speeds add up. After the lead time the star has
    // hopped back by its own share and stands player speed × lead × scale from the start point,
    // where a hero running from there would be.
    star->setPosition(start + Vec2(lead * (getPlayerSpeed() + STAR_SPEED) * scale, 0.f));
    star->setName("star");
    addChild(star, Z_STAR);
    star->runAction(engine::RepeatForever::create(
        AnimateCreator::createAnimate("main_star_%d.png", 1, 2, STAR_FRAME_TIME)));

    if (engine::PhysicsBody* body = engine::PhysicsBody::createCircle(star->getBoundingBox().size.width * 0.5f,
                                                                      engine::PhysicsMaterial(1.f, 0.f, 0.f))) {
        body->setMass(1.f);
        body->setRotationEnable(false);
        body->setDynamic(true);
        body->setCategoryBitmask(STAR_CATEGORY);
        body->setContactTestBitmask(STAR_MASK);
        body->setCollisionBitmask(STAR_MASK);
        star->setPhysicsBody(body);
    }

    // Five hops at the start of the run; at the princess 2a + 2 (8 when she is missing).
    const float extra = atPrincess ? float(int(lead + 2.f)) : 2.f;
    const float hops = lead + extra;
    // A hero already past the princess can make hops negative. Converting that to unsigned is
    // undefined, so it becomes 0 and the star stays where it was placed.
    const unsigned count = hops > 0.f ? unsigned(hops) : 0u;
    if (count == 0) return;
    star->runAction(engine::Repeat::create(
        engine::JumpBy::create(STAR_HOP_TIME, Vec2(-STAR_SPEED * scale, 0.f), STAR_HOP_HEIGHT, 1), count));
}

void StageLayer::createHeartParticle(const Vec2& point) {
    runAction(Sequence::create({PlaySE::create("SE_Heart.mp3", false), DelayTime::create(0.4f),
                                PlaySE::create("SE_Heart.mp3", false), DelayTime::create(0.2f),
                                PlaySE::create("SE_Heart.mp3", false)}));
    engine::ParticleSystem* heart = engine::ParticleSystem::create("particle_heart.plist");
    if (!heart) return;
    heart->setPosition(point);
    heart->setAutoRemoveOnFinish(true);
    addChild(heart, Z_HEART);
}

void StageLayer::createGoalStarAnimation(const Vec2& point) {
    static const Vec2 OFFSETS[] = {{-3.f, 0.f}, {-1.5f, -0.5f}, {0.f, 0.f}, {1.5f, -0.5f}, {3.f, 0.f}};
    const float rowY = GOAL_ROW_HEIGHT * visibleHeight();
    for (const Vec2& offset : OFFSETS) {
        engine::Sprite* star = engine::Sprite::createWithSpriteFrameName("main_ending_ef_star.png");
        if (!star) continue;
        const engine::Size size = star->getBoundingBox().size;
        // Offsets count in star sizes: a star 40 wide gives -120, -60, 0, 60 and 120 around the
        // point, with the second and fourth half a star lower.
        star->setPosition(point + Vec2(offset.x * size.width, offset.y * size.height));
        star->setOpacity(0);
        addChild(star, Z_GOAL_STAR);
        // The five stars get the same lift, so the zigzag keeps its shape while the middle star
        // ends at three quarters of the visible height. RemoveSelf has to stay last.
        star->runAction(Sequence::create(
            {engine::Spawn::create(engine::MoveBy::create(0.3f, Vec2(0.f, rowY - point.y)), engine::FadeIn::create(0.1f)),
             AnimateCreator::createAnimate("main_ending_ef_%d.png", 1, 4, 0.1f), engine::FadeOut::create(0.1f),
             engine::RemoveSelf::create()}));
    }
}

void StageLayer::createGoalAnimation(const Vec2& point) {
    createGoalStarAnimation(point);
    engine::Sprite* banner = engine::Sprite::createWithSpriteFrameName("main_ending_ef_gameclear.png");
    if (!banner) return;
    banner->setPosition(point.x, GOAL_ROW_HEIGHT * visibleHeight());
    banner->setOpacity(0);
    addChild(banner, Z_GAME_CLEAR);
    banner->runAction(Sequence::create(DelayTime::create(0.4f), engine::FadeIn::create(0.3f)));
}

// Works in two passes: with rising set it sends up a rocket whose callback calls this method again
// with rising false, and that second pass makes the burst.
void StageLayer::createFireWorksParticle(int type, const Vec2& point, float floorY, bool rising) {
    if (rising) {
        engine::ParticleSystem* rocket = engine::ParticleSystem::create("particle_fireworks_2.plist");
        if (!rocket) return;
        rocket->setPosition(point.x, floorY);
        rocket->setAutoRemoveOnFinish(true);
        addChild(rocket, Z_FIREWORK_ROCKET);
        // From floor 100 to a point at 700 the rocket climbs 600 units in 0.75 seconds. The
        // callback reads the rocket's position, so it has to come before RemoveSelf, and the burst
        // opens where the rocket stopped.
        rocket->runAction(Sequence::create(
            {engine::MoveBy::create(ROCKET_RISE_TIME, Vec2(0.f, point.y - floorY)), engine::Hide::create(),
             engine::CallFuncN::create([this, type, floorY](Node* n) {
                 createFireWorksParticle(type, n->getPosition(), floorY, false);
             }),
             engine::RemoveSelf::create()}));
        return;
    }
    playSound("SE_Fireworks.mp3");
    engine::ParticleSystem* burst = engine::ParticleSystem::create("particle_fireworks_1.plist");
    if (!burst) return;
    burst->setPosition(point);
    burst->setAutoRemoveOnFinish(true);
    if (type == 1) {
        burst->setSpeed(50.f);
        burst->setSpeedVar(100.f);
    } else if (type == 2) {
        burst->setSpeed(30.f);
        burst->setSpeedVar(50.f);
    }
    addChild(burst, Z_FIREWORK_BURST);
}

void StageLayer::gameEnd(bool cleared) {
    unscheduleUpdate();
    if (!cleared) {
        SoundManager::getInstance()->stopBackgroundMusic();
        if (Node* parent = getParent()) parent->runAction(Shake::create(0.3f, 2.5f));
    }
    // Listeners get a pointer to this local, so they must read the result during the dispatch and
    // not keep the pointer.
    engine::Value value(cleared);
    engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("gameEnd", &value);
}

}  // namespace morvek
