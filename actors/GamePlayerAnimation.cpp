// The hero's poses: each starter replaces the main animation (and the star overlay's, tagged
// OVERLAY_ACTION_TAG) with its own.
#include <string>
#include <vector>

#include "actors/GamePlayer.h"
#include "common/AnimateCreator.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Director.h"
#include "sound/PlaySE.h"
#include "sound/SoundManager.h"

namespace morvek {

using engine::Action;
using engine::CallFunc;
using engine::DelayTime;
using engine::RepeatForever;
using engine::Sequence;
using engine::Spawn;

namespace {

constexpr float RUN_FRAME_TIME = 0.1f;
constexpr float LAND_FRAME_TIME = 0.05f;
constexpr float POSE_FRAME_TIME = 0.1f;
constexpr float KICK_FADE_TIME = 0.2f;
constexpr const char* JET_SOUND = "SE_Jet.mp3";

void playOnce(const std::string& name) { SoundManager::getInstance()->playSound(name, false, 1.f, 0.f, 1.f); }

// A jump's sound that remembers whether it has played: it plays from the jump's first step, so
// until then the jump has not been stepped.
class JumpSound : public PlaySE {
public:
    static JumpSound* create(const std::string& file) {
        return engine::makeRef<JumpSound>([&](JumpSound* a) { return a->init(file, false, 1.f, 0.f, 1.f); });
    }
    bool played() const { return played_; }
    void update(float t) override {
        played_ = true;
        PlaySE::update(t);
    }
    JumpSound* clone() const override { return create(file_); }

private:
    bool played_ = false;
};

}  // namespace

engine::Animate* GamePlayer::pose(const char* pattern, int first, int last, float delay) {
    if (!poses_) poses_ = GameFrameLoops::create();
    return poses_->animate(pattern, first, last, delay);
}

void GamePlayer::stopAnimations() {
    stopAllActions();
    if (engine::Sprite* overlay = getPlayerW()) overlay->stopActionByTag(OVERLAY_ACTION_TAG);
}

// Runs the overlay's own copy of a pose, tagged so the next starter can replace it.
static void runOverlay(engine::Sprite* overlay, Action* action) {
    if (!overlay || !action) return;
    overlay->stopActionByTag(GamePlayer::OVERLAY_ACTION_TAG);
    action->setTag(GamePlayer::OVERLAY_ACTION_TAG);
    overlay->runAction(action);
}

void GamePlayer::doStay() {
    stopAnimations();
    engine::Animate* stay = AnimateCreator::createAnimate(std::vector<std::string>{"main_player_stay.png"}, 0.1f);
    stay->setTag(Stay);
    runOverlay(getPlayerW(), stay->clone());
    runAction(stay);
}

void GamePlayer::doRun() {
    stopAnimations();
    auto footstep = [this](const char* sound) {
        return CallFunc::create([this, sound] {
            if (status_ == Run) playOnce(sound);
        });
    };
    engine::ActionInterval* cycle = Spawn::create(
        pose("main_player_run_%d.png", 1, 4, RUN_FRAME_TIME),
        Sequence::create({footstep("SE_Foot_L.mp3"), DelayTime::create(RUN_FRAME_TIME), footstep("SE_Foot_R.mp3"),
                          DelayTime::create(RUN_FRAME_TIME), footstep("SE_Foot_L.mp3"),
                          DelayTime::create(RUN_FRAME_TIME), footstep("SE_Foot_R.mp3"),
                          DelayTime::create(RUN_FRAME_TIME)}));
    Action* run = engine::Speed::create(RepeatForever::create(cycle), runSpeed_);
    run->setTag(Run);
    runAction(run);
    runOverlay(getPlayerW(),
               engine::Speed::create(RepeatForever::create(pose("main_player_run_%d_w.png", 1, 4, RUN_FRAME_TIME)),
                                     runSpeed_));
}

void GamePlayer::doLand() {
    stopAnimations();
    runAction(Sequence::create(
        pose("main_player_jump_%d.png", 2, 2, LAND_FRAME_TIME),
        DelayTime::create(LAND_FRAME_TIME), CallFunc::create([this] { doRun(); })));
    // The main sequence's doRun replaces this one with the overlay's run loop at the same moment.
    runOverlay(getPlayerW(),
               Sequence::create(pose("main_player_jump_%d_w.png", 2, 2, LAND_FRAME_TIME),
                                DelayTime::create(LAND_FRAME_TIME)));
}

bool GamePlayer::jumpRunsUnstepped(bool special) const {
    const JumpStart& last = jumpStart_;
    if (!last.main || !last.overlayPose || last.special != special) return false;
    if (static_cast<const JumpSound*>(last.sound.get())->played()) return false;
    engine::Sprite* overlay = getPlayerW();
    if (!overlay || getNumberOfRunningActions() != 1 || getActionByTag(Jump) != last.main.get() ||
        overlay->getActionByTag(OVERLAY_ACTION_TAG) != last.overlayPose.get())
        return false;
    const engine::ActionManager* actions = engine::Director::getInstance()->getActionManager();
    return !actions->isTargetPaused(this) && !actions->isTargetPaused(overlay);
}

void GamePlayer::doJump(bool special) {
    // Several pads touched in one physics step each start the jump again before the actions
    // have stepped once. A restart then would stop the running jump and its overlay pose and
    // start the same two afresh: while the sound has not played, the jump has not been stepped,
    // and the overlay's pose, started with it on a target that is not paused either, has not
    // been either. So when the hero runs nothing else, the running pair is exactly what a
    // restart would leave, and it is kept.
    if (jumpRunsUnstepped(special)) return;
    stopAnimations();
    JumpSound* sound = JumpSound::create(special ? "SE_SPJump.mp3" : "SE_Jump.mp3");
    Action* jump = Spawn::create(pose("main_player_jump_%d.png", 1, 1, POSE_FRAME_TIME), sound);
    jump->setTag(Jump);
    runAction(jump);
    engine::Animate* overlayPose = pose("main_player_jump_%d_w.png", 1, 1, POSE_FRAME_TIME);
    engine::Sprite* overlay = getPlayerW();
    runOverlay(overlay, overlayPose);
    jumpStart_.main = jump;
    jumpStart_.sound = sound;
    jumpStart_.overlayPose = overlay ? overlayPose : nullptr;
    jumpStart_.special = special;
}

void GamePlayer::doKick() {
    stopAllActions();
    Action* kick = Spawn::create(pose("main_player_kick_%d.png", 1, 1, POSE_FRAME_TIME),
                                 PlaySE::create("SE_Jump2.mp3", false));
    kick->setTag(Run);
    runAction(kick);

    engine::Node* parent = getParent();
    if (!parent) return;
    engine::Sprite* effect = engine::Sprite::createWithSpriteFrameName("main_effect_kick_1.png");
    if (!effect) return;
    const engine::Rect box = getBoundingBox();
    effect->setPosition(box.getMinX() + box.size.width * 0.5f, box.getMinY());
    effect->setScale(getScale());
    parent->addChild(effect, getLocalZOrder() - 1);
    effect->runAction(Sequence::create(pose("main_effect_kick_%d.png", 1, 2, POSE_FRAME_TIME),
                                       engine::FadeOut::create(KICK_FADE_TIME), engine::RemoveSelf::create()));
}

void GamePlayer::doJet(bool on) {
    stopAllActions();
    const std::vector<int> numbers = on ? std::vector<int>{1, 2, 2, 2, 2, 1, 3} : std::vector<int>{1, 3, 3, 3};
    std::vector<std::string> frames;
    for (int n : numbers) frames.push_back("main_player_jet_" + std::to_string(n) + ".png");
    Action* jet = RepeatForever::create(AnimateCreator::createAnimate(frames, POSE_FRAME_TIME));
    jet->setTag(Run);
    runAction(jet);
    if (on) {
        playOnce(JET_SOUND);
    } else {
        SoundManager::getInstance()->stopSound(JET_SOUND);
    }
}

void GamePlayer::doDie() { stopAllActions(); }

}  // namespace morvek
