/*
 * Drives PlaySE actions through the director's main loop with audio in null mode, and detects
 * plays by watching the id the sound manager keeps for short.wav. The tests on timing start an
 * action on a node of a running scene, step fixed frames and look for the steps in which that id
 * changed. Time comes from the frame length passed in, not from a clock, so the delays alone
 * decide the expected frame numbers.
 */
#include <gtest/gtest.h>

#include <vector>

#include "SoundFixture.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Director.h"
#include "engine/scene/Scene.h"
#include "sound/PlaySE.h"

namespace {

using morvek::PlaySE;

constexpr float FRAME = 1.f / 60.f;

class PlaySETest : public sound_test::SoundTest {
protected:
    PlaySETest() : SoundTest(true) {}
    void SetUp() override {
        SoundTest::SetUp();
        engine::Director::resetInstance();
        scene_ = engine::Scene::create();
        director()->runWithScene(scene_);
        // This frame is spent before any action exists, so step 0 in framesPlayed is the first
        // step of the action a test starts.
        director()->mainLoop(FRAME, false);
        node_ = engine::Node::create();
        scene_->addChild(node_);
    }
    void TearDown() override {
        // The director goes first, so the scene and its actions are gone before the audio and the
        // store are shut down.
        engine::Director::resetInstance();
        SoundTest::TearDown();
    }
    static engine::Director* director() { return engine::Director::getInstance(); }
    // Steps `frames` frames; returns the frame numbers (0 = the first step of the action) in
    // which the effect was played.
    std::vector<int> framesPlayed(int frames) {
        std::vector<int> played;
        // The id held before stepping is the baseline, so an earlier play is not counted. Two
        // plays within one frame would show as a single entry.
        int lastId = sound().effectIdFor(wav("short.wav"));
        for (int i = 0; i < frames; ++i) {
            director()->mainLoop(FRAME, false);
            const int id = sound().effectIdFor(wav("short.wav"));
            if (id != lastId) played.push_back(i);
            lastId = id;
        }
        return played;
    }
    // The flag is written from the last step of the sequence, so it must outlive the run; the
    // tests keep it on their stack while stepping.
    engine::FiniteTimeAction* heartSequence(bool* finished) {
        return engine::Sequence::create(PlaySE::create(wav("short.wav"), false), engine::DelayTime::create(0.4f),
                                        PlaySE::create(wav("short.wav"), false), engine::DelayTime::create(0.2f),
                                        PlaySE::create(wav("short.wav"), false),
                                        engine::CallFunc::create([finished] { *finished = true; }));
    }
    engine::Scene* scene_ = nullptr;
    engine::Node* node_ = nullptr;
};

TEST_F(PlaySETest, InASequencePlaysAtItsPlaceInTime) {
    bool finished = false;
    node_->runAction(heartSequence(&finished));
    // At 60 frames a second 0.4 s is 24 frames and 0.4 + 0.2 s is 36; the tolerance of one frame
    // absorbs rounding in the summed time.
    const std::vector<int> played = framesPlayed(60);
    ASSERT_EQ(played.size(), 3u);
    EXPECT_EQ(played[0], 0);
    EXPECT_NEAR(played[1], 24, 1);  // 0.4 s
    EXPECT_NEAR(played[2], 36, 1);  // 0.6 s
    EXPECT_TRUE(finished);
}

TEST_F(PlaySETest, WithEffectsOffTheSequenceStillRunsToItsEnd) {
    sound().setSoundEnable(false);
    bool finished = false;
    node_->runAction(heartSequence(&finished));
    EXPECT_TRUE(framesPlayed(60).empty());
    EXPECT_TRUE(finished);
}

// The same action that sounds inside a sequence ends silently when handed straight to runAction,
// and the zero count shows it was also removed from the node.
TEST_F(PlaySETest, RunAloneItPlaysNothing) {
    node_->runAction(PlaySE::create(wav("short.wav"), false));
    EXPECT_TRUE(framesPlayed(5).empty());
    EXPECT_EQ(node_->getNumberOfRunningActions(), 0u);
}

TEST_F(PlaySETest, CopyAndReverseKeepTheFields) {
    // Gain, pan and pitch differ from the defaults checked below (1, 0 and 1), so a copy that
    // dropped one of them would fail.
    engine::RefPtr<PlaySE> action = PlaySE::create("heart.wav", true, 0.5f, -0.25f, 1.5f);
    for (PlaySE* copy : {action->clone(), action->reverse()}) {
        EXPECT_EQ(copy->getSound(), "heart.wav");
        EXPECT_TRUE(copy->isLoop());
        EXPECT_FLOAT_EQ(copy->getGain(), 0.5f);
        EXPECT_FLOAT_EQ(copy->getPan(), -0.25f);
        EXPECT_FLOAT_EQ(copy->getPitch(), 1.5f);
    }
    engine::RefPtr<PlaySE> plain = PlaySE::create("heart.wav", false);
    EXPECT_FLOAT_EQ(plain->getGain(), 1.f);
    EXPECT_FLOAT_EQ(plain->getPan(), 0.f);
    EXPECT_FLOAT_EQ(plain->getPitch(), 1.f);
}

}  // namespace
