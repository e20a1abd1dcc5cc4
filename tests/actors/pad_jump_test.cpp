// Pad jumps restarted before the actions step: stacked pads touched in one physics step each
// start the jump again, and what runs after the next step, and what it plays, must be what a
// single fresh start gives.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "StageRulesFixture.h"
#include "actors/GamePlayer.h"
#include "engine/action/ActionInterval.h"
#include "sound/SoundManager.h"

namespace {

using morvek::GamePlayer;

class PadJumpTest : public actortest::StageRulesFixture {
protected:
    void SetUp() override {
        StageRulesFixture::SetUp();
        addFrames({"main_player_jump_1_w.png", "main_player_jump_2_w.png", "main_player_run_1_w.png",
                   "main_player_run_2_w.png", "main_player_run_3_w.png", "main_player_run_4_w.png"},
                  20, 40);
        player = GamePlayer::create();
        ASSERT_NE(player, nullptr);
        scene->addChild(player);
        frames(1);
    }
    // Effects played by `run`: the null audio engine numbers plays in order, so a probe played
    // before and after brackets them.
    int playsDuring(const std::function<void()>& run) {
        morvek::SoundManager* sound = morvek::SoundManager::getInstance();
        const int before = sound->playSound("SE_Hit.mp3", false, 1.f, 0.f, 1.f);
        run();
        return sound->playSound("SE_Hit.mp3", false, 1.f, 0.f, 1.f) - before - 1;
    }
    GamePlayer* player = nullptr;
};

TEST_F(PadJumpTest, StackedPadsInOneStepRunOneJumpAndPlayItOnce) {
    for (int pads : {1, 2, 10}) {
        SCOPED_TRACE(pads);
        player->setStatus(GamePlayer::Run);
        frames(1);
        int spJumps = 0;
        const int plays = playsDuring([&] {
            for (int i = 0; i < pads; ++i) player->setStatus(GamePlayer::SpJump);
            frames(1);
            spJumps = morvek::SoundManager::getInstance()->effectIdFor("SE_SPJump.mp3");
        });
        EXPECT_EQ(plays, 1);
        EXPECT_NE(spJumps, 0);
        EXPECT_EQ(player->getNumberOfRunningActions(), 1u);
        EXPECT_NE(player->getActionByTag(GamePlayer::Jump), nullptr);
        // The rainbow loop and one pose.
        EXPECT_EQ(player->getPlayerW()->getNumberOfRunningActions(), 2u);
        EXPECT_NE(player->getPlayerW()->getActionByTag(GamePlayer::OVERLAY_ACTION_TAG), nullptr);
        EXPECT_EQ(player->getStatus(), GamePlayer::Jump);
    }
}

TEST_F(PadJumpTest, ARestartAfterTheJumpHasSteppedStartsItAgain) {
    struct Case {
        const char* name;
        std::function<void(GamePlayer*)> between;  // after the first pad touch, before the second
        int framesBetween;
        int plays;
    };
    const std::vector<Case> cases = {
        // Stepped once: its sound played, so the second pad must play it again.
        {"a frame apart", [](GamePlayer*) {}, 1, 2},
        // An action of its own on the hero: a restart stops it.
        {"another action on the hero",
         [](GamePlayer* p) { p->runAction(engine::DelayTime::create(5.f)); }, 0, 1},
        // The running jump is the plain one: the pad jump replaces it with its own sound.
        {"a plain jump first",
         [](GamePlayer* p) {
             p->setStatus(GamePlayer::Run);
             p->setStatus(GamePlayer::Jump);
         },
         0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        player->setStatus(GamePlayer::Run);
        frames(1);
        const int before = morvek::SoundManager::getInstance()->effectIdFor("SE_SPJump.mp3");
        const int plays = playsDuring([&] {
            player->setStatus(GamePlayer::SpJump);
            c.between(player);
            frames(c.framesBetween);
            engine::Action* first = player->getActionByTag(GamePlayer::Jump);
            player->setStatus(GamePlayer::SpJump);
            if (c.framesBetween > 0) {
                EXPECT_NE(player->getActionByTag(GamePlayer::Jump), first);
            }
            frames(1);
        });
        EXPECT_EQ(plays, c.plays);
        EXPECT_NE(morvek::SoundManager::getInstance()->effectIdFor("SE_SPJump.mp3"), before);
        EXPECT_EQ(player->getNumberOfRunningActions(), 1u);
        EXPECT_EQ(player->getPlayerW()->getNumberOfRunningActions(), 2u);
    }
}

}  // namespace
