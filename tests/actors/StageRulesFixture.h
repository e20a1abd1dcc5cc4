// A stage layer without maps inside a running physics scene (no gravity), stepped at 1/60 s, with
// plain frames for every picture the rules show and empty sound files, so that a played effect
// leaves its id in the sound manager. Tests place the bodies the stage would build (hero,
// terrain pieces, star, enemies, pads, boss, princess, goal) with the stage's masks.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ActorFixture.h"
#include "actors/GameCollision.h"
#include "actors/GameEnemy.h"
#include "actors/GamePlayer.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/FileUtils.h"
#include "engine/event/EventDispatcher.h"
#include "engine/physics/PhysicsBody.h"
#include "engine/physics/PhysicsContact.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/storage/KeyValueStore.h"
#include "sound/SoundManager.h"
#include "stage/StageLayer.h"

namespace actortest {

namespace fs = std::filesystem;

// The stage layer with its construction reduced to what the rules need.
class RulesStage : public morvek::StageLayer {
public:
    static RulesStage* create(bool opening) {
        return engine::makeRef<RulesStage>([&](RulesStage* s) { return s->initForRules(opening); });
    }
    // Calls the base Layer's init directly, so StageLayer's own init does not run; the fields set
    // here and the contact listener are the whole setup. The Director must already exist, because
    // the listener is registered with its dispatcher.
    bool initForRules(bool opening) {
        if (!engine::Layer::init()) return false;
        hasOpening_ = opening;
        fullSpeed_ = 240.f;
        // The two flags get opposite values: create(false) leaves hasOpening_ false and calls
        // setIsOpening(true).
        setIsOpening(!opening);
        auto* contact = engine::EventListenerPhysicsContact::create();
        // Physics contacts go to the stage's own handlers, so tests run its real contact rules.
        // The result of onContactBegin is passed back to the caller.
        contact->onContactBegin = [this](engine::PhysicsContact& c) { return onContactBegin(c); };
        contact->onContactSeparate = [this](engine::PhysicsContact& c) { onContactSeparate(c); };
        engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(contact, this);
        return true;
    }
};

// SetUp makes one file for each name, so a sound that a new rule plays needs its name added here,
// spelled exactly as the code asks for it.
inline const std::vector<std::string>& ruleSounds() {
    static const std::vector<std::string> names{
        "SE_Hit.mp3",  "SE_Star.mp3",  "SE_Claer.mp3",      "SE_Boss.mp3",   "SE_Heart.mp3",    "SE_Fireworks.mp3",
        "SE_Jump.mp3", "SE_SPJump.mp3", "BGM_InGame.mp3", "BGM_Start.mp3", "SE_Foot_L.mp3", "SE_Foot_R.mp3"};
    return names;
}

// A test calls makeStage first, because the add functions attach their nodes to the current stage;
// it then places bodies and steps the scene with frames().
class StageRulesFixture : public ActorFixture {
protected:
    // Must match the 20 × 40 frames registered by addHeroFrames, since the hero's body takes its
    // size from the picture.
    static constexpr float HERO_W = 20.f;
    static constexpr float HERO_H = 40.f;

    // Replaces the base SetUp instead of calling it, because the scene needs a physics world. It
    // still fills the inherited director and scene, which frames() and the add functions use.
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "morvek-rules-XXXXXX").string();
        // mkdtemp replaces the X characters in place, giving each test its own folder. If it
        // fails, the assertion leaves SetUp at once and the test body is skipped, but TearDown
        // still runs.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        for (const std::string& s : ruleSounds()) std::ofstream(dir_ / s) << "x";

        engine::Director::resetInstance();
        director = engine::Director::getInstance();
        auto* view = new engine::View("rules", engine::Size(320, 480));
        view->setDesignResolutionSize(320, 480, engine::ResolutionPolicy::ExactFit);
        director->setView(view);
        engine::FileUtils::instance().setResourceRoots({dir_.string()});
        // The save file lies in the new folder, so no test sees records stored by another.
        ASSERT_TRUE(engine::KeyValueStore::instance().openAt((dir_ / "save.sqlite").string()));
        engine::AudioEngine::instance().setNullMode(true);
        // A fresh manager holds no effect ids from an earlier test, which played() would otherwise
        // report.
        morvek::SoundManager::resetInstance();

        addHeroFrames();
        addFrames({"main_frame_pause.png"}, 10, 10);
        addFrames({"main_star_1.png", "main_star_2.png"}, 16, 16);
        addFrames({"main_enemy_1_1.png", "main_enemy_1_2.png"}, 20, 20);
        addFrames({"block.png", "main_jump_1.png", "main_jump_2.png", "main_boss_op_1.png", "main_boss_op_2.png"}, 30,
                  30);

        physicsScene = engine::Scene::createWithPhysics();
        // Without gravity, a placed body stays where it is unless a test or the rules move it.
        physicsScene->getPhysicsWorld()->setGravity(engine::Vec2(0, 0));
        director->runWithScene(physicsScene);
        scene = physicsScene;
        frames(1);
    }
    void TearDown() override {
        // The base goes first, removing the frames and resetting the director while audio and
        // store are still open. The folder goes last because the open store has its file in it.
        ActorFixture::TearDown();
        engine::AudioEngine::instance().shutdown();
        morvek::SoundManager::resetInstance();
        engine::KeyValueStore::instance().close();
        std::error_code ec;
        // The error_code form does not throw on a file system error, so a failed clean-up does not
        // fail the test.
        fs::remove_all(dir_, ec);
    }

    // A second call makes the new stage the target of later add calls, while the earlier one stays
    // in the scene.
    RulesStage* makeStage(bool opening = false) {
        stage = RulesStage::create(opening);
        scene->addChild(stage);
        return stage;
    }

    // The hero as the stage places it: centred at `centre`, box body of its bounding box.
    morvek::GamePlayer* addHero(engine::Vec2 centre) {
        hero = morvek::GamePlayer::create();
        hero->setPosition(centre);
        hero->setPositionPre(centre);
        // The box is measured from the hero's picture, so the hero frames must be registered
        // before this.
        auto* body = engine::PhysicsBody::createBox(hero->getBoundingBox().size, engine::PhysicsMaterial(1, 0, 0));
        body->setMass(1.f);
        body->setRotationEnable(false);
        body->setCategoryBitmask(0x01);
        // 0xFE covers the low eight bits except the hero's own 0x01. A terrain piece's 0x08 is in
        // this mask, but not in the collision mask 0x80.
        body->setContactTestBitmask(0xFE);
        body->setCollisionBitmask(0x80);
        hero->setPhysicsBody(body);
        hero->setName("player");
        stage->addChild(hero, morvek::StageLayer::Z_PLAYER);
        hero->setPlayerEventDipatcher();
        return hero;
    }

    // A terrain piece covering `rect` (stage space).
    morvek::GameCollision* addPiece(const engine::Rect& rect) {
        morvek::GameCollision* piece = morvek::GameCollision::create();
        piece->setAnchorPoint(engine::Vec2(0, 0));
        // The picture is stretched to the rectangle: with a content width of 30, a rectangle 120
        // wide gives a scale of 4.
        piece->setScaleX(rect.size.width / piece->getContentSize().width);
        piece->setScaleY(rect.size.height / piece->getContentSize().height);
        piece->setPosition(rect.origin);
        piece->setOpacity(0);
        auto* body = engine::PhysicsBody::createBox(rect.size, engine::PhysicsMaterial(1, 0, 0));
        body->setMass(100.f);
        body->setDynamic(false);
        body->setCategoryBitmask(0x08);
        // 0x03 includes the hero's category 0x01, so hero and terrain each name the other in their
        // contact masks.
        body->setContactTestBitmask(0x03);
        piece->setPhysicsBody(body);
        piece->setName("collision");
        stage->addChild(piece, morvek::StageLayer::Z_COLLISION);
        return piece;
    }

    // A plain sprite with a box body, bottom-left at `origin`.
    engine::Sprite* addSprite(const std::string& name, const std::string& frame, engine::Vec2 origin, uint32_t category,
                              uint32_t contactTest, uint32_t collision, bool dynamic) {
        // The frame must already be registered through addFrame or addFrames. The body takes its
        // size from it, and the caller chooses the masks to suit the role being tested.
        engine::Sprite* s = engine::Sprite::createWithSpriteFrameName(frame);
        s->setAnchorPoint(engine::Vec2(0, 0));
        s->setPosition(origin);
        auto* body = engine::PhysicsBody::createBox(s->getBoundingBox().size, engine::PhysicsMaterial(1, 0, 0));
        body->setMass(1.f);
        body->setDynamic(dynamic);
        body->setRotationEnable(false);
        body->setCategoryBitmask(category);
        body->setContactTestBitmask(contactTest);
        body->setCollisionBitmask(collision);
        s->setPhysicsBody(body);
        s->setName(name);
        stage->addChild(s, 20);
        return s;
    }

    morvek::GameEnemy* addEnemy(engine::Vec2 origin) {
        morvek::GameEnemy* e =
            morvek::GameEnemy::createWithEnemyTypeName(1.f, engine::Size(), engine::Vec2(0, 0), "main_enemy_1");
        e->setPosition(origin);
        // The scale repeats the 1.f given at creation; keep the two equal when changing either.
        e->initShape(1.f, e->getEnemyType());
        e->setName("enemy");
        stage->addChild(e, morvek::StageLayer::Z_ENEMY);
        return e;
    }

    // Tells whether the sound has an effect id, not how often or when it was played.
    static bool played(const std::string& sound) { return morvek::SoundManager::getInstance()->effectIdFor(sound) != 0; }
    void tap() {
        engine::Vec2 point(100, 100);
        // The listener receives the address of a local variable, so the pointer must not be kept
        // after the dispatch.
        director->getEventDispatcher()->dispatchCustomEvent("touchBegan", &point);
    }

    engine::Scene* physicsScene = nullptr;
    // Null until makeStage runs, as hero is until addHero; both are plain pointers to nodes in the
    // scene and are not deleted here.
    RulesStage* stage = nullptr;
    morvek::GamePlayer* hero = nullptr;

private:
    fs::path dir_;
};

}  // namespace actortest
