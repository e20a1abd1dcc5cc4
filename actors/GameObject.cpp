/*
 * Turns the action properties of a map object into a running movement. ObjectProperties::make
 * parses the texts once into a record that many objects can share; setObjectProperties copies it
 * into the object's fields, scaled by objectScale_. doAction waits out the first delay and calls
 * doSubAction, which runs the actions makeMovement builds from those fields, or the ones
 * prepareAction built ahead if they still fit. While a MoveOnce or MoveWrap movement runs, update
 * adds its sound or its wrap. The scale and the properties therefore have to be set before
 * prepareAction or doAction.
 */
#include "actors/GameObject.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cmath>
#include <cstdio>
#include <string>

#include "actors/SpriteFrameMemo.h"
#include "common/VisibleRect.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "sound/SoundManager.h"
#include "stage/TiledMapLoader.h"

namespace morvek {

using engine::DelayTime;
using engine::FiniteTimeAction;
using engine::RepeatForever;
using engine::Sequence;
using engine::Vec2;

namespace {

constexpr const char* SUB_ACTION_KEY = "GameObject::doSubAction";
constexpr const char* MISSILE_SOUND = "SE_Missile.mp3";

// An absent property reads as 0, here and in readInt, so a map object needs to name only what it
// uses.
float readFloat(const engine::PropertyMap& m, const std::string& key, bool clamp) {
    return TiledMapLoader::readObjectInfoValue(m, key, 0.f, clamp);
}

int readInt(const engine::PropertyMap& m, const std::string& key) {
    return TiledMapLoader::readObjectInfoValue(m, key, 0, false);
}

// Lets through only the values that makeMovement has a case for. Any other number in a map leaves
// the object standing still.
GameObject::ActionType actionTypeFrom(int value) {
    switch (value) {
        case GameObject::MoveBack:
        case GameObject::MoveOnce:
        case GameObject::Roll:
        case GameObject::MoveWrap:
        case GameObject::MoveSteps:
        case GameObject::RotateRepeat:
        case GameObject::RotateLoop:
        case GameObject::JumpBack:
            return static_cast<GameObject::ActionType>(value);
        default:
            return GameObject::NoAction;
    }
}

// The types that travel, and so may spin while they do.
bool travels(GameObject::ActionType t) {
    // JumpBack and the two rotating types are left out, so rolling properties on them are neither
    // read nor applied.
    return t == GameObject::MoveBack || t == GameObject::MoveOnce || t == GameObject::Roll ||
           t == GameObject::MoveWrap || t == GameObject::MoveSteps;
}

// stepKey(2, "Duration") gives "ActionMove[2]Duration". The buffer has ample room for the field
// names used here with any int.
std::string stepKey(int i, const char* field) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "ActionMove[%d]%s", i, field);
    return buf;
}

}  // namespace

GameObject* GameObject::create(float scale) {
    return engine::makeRef<GameObject>([&](GameObject* o) { return o->initWithScale(scale); });
}

GameObject* GameObject::createWithSpriteFrameName(float scale, std::string_view frameName) {
    // A stage builds thousands of pictures from a few dozen frames (main thread only).
    static SpriteFrameMemo frames;
    engine::SpriteFrame* frame = frames.find(frameName);
    // Missing: the lookup by name fails as before, with its line.
    if (!frame)
        return engine::makeRef<GameObject>(
            [&](GameObject* o) { return o->initWithSpriteFrameName(scale, std::string(frameName)); });
    // The usual path: no string is built from the view when the frame is found.
    return createWithSpriteFrame(scale, frame);
}

GameObject* GameObject::createWithSpriteFrame(float scale, engine::SpriteFrame* frame) {
    return engine::makeRef<GameObject>([&](GameObject* o) {
        o->objectScale_ = scale;
        // Named with its class so that Sprite's own version runs, whatever a derived class
        // overrides.
        return o->engine::Sprite::initWithSpriteFrame(frame);
    });
}

bool GameObject::initWithScale(float scale) {
    // Only recorded: the node's own scale is not touched here. It takes effect when
    // setObjectProperties scales distances.
    objectScale_ = scale;
    return engine::Sprite::init();
}

bool GameObject::initWithSpriteFrameName(float scale, const std::string& frameName) {
    objectScale_ = scale;
    return engine::Sprite::initWithSpriteFrameName(frameName);
}

// Needed before a new record is applied, because setObjectProperties fills in only the fields its
// type uses; otherwise a Roll step or a jump count from the former type would stay. The prepared
// movement goes too, as it was built from the old values. Actions already running are not stopped.
void GameObject::initProperty() {
    actionFirstDelayTime_ = 0.f;
    actionWait2DelayTime_ = 0.f;
    actionEndDelayTime_ = 0.f;
    actionType_ = NoAction;
    subTypeRotateByRepeat1_ = Swing;
    actionFlippedX_ = false;
    actionDuration_ = 0.f;
    actionDelayTime_ = 0.f;
    actionPosition_ = Vec2();
    actionJumpHeight_ = 0.f;
    actionJumpCount_ = 0;
    actionRollingInc_ = 0;
    actionRotate_ = 0.f;
    actionRollingDuration_ = 0.f;
    actionRollingRotate_ = 0.f;
    moveByArray_.clear();
    prepared_ = {};
}

// Distances stay in map units here, since objects of different scale may share the record. Only
// the properties that belong to the parsed type are read.
std::shared_ptr<const ObjectProperties> ObjectProperties::make(engine::PropertyMap properties) {
    auto made = std::make_shared<ObjectProperties>();
    made->map = std::move(properties);
    // Refers to the stored map, since the parameter has just been moved from.
    const engine::PropertyMap& m = made->map;
    Movement& v = made->movement;

    v.firstDelay = readFloat(m, "ActionFirstDelayTime", true);
    v.wait2Delay = readFloat(m, "ActionWait2DelayTime", true);
    v.endDelay = readFloat(m, "ActionEndDelayTime", true);
    v.type = actionTypeFrom(readInt(m, "ActionType"));
    v.duration = readFloat(m, "ActionDuration", true);
    v.delay = readFloat(m, "ActionDelayTime", true);
    v.position = Vec2(readFloat(m, "ActionPositionX", false), readFloat(m, "ActionPositionY", false));
    auto flipped = m.find("ActionFlippedX");
    v.flippedX = flipped != m.end() && flipped->second.asBool();

    switch (v.type) {
        case GameObject::Roll:
            // The same property is a whole number of degrees between circle points here, but an
            // angle to turn by for the rotating types.
            v.rollingInc = readInt(m, "ActionRotation");
            break;
        case GameObject::MoveSteps: {
            const int count = readInt(m, "ActionMoveCount");
            // Steps are numbered from 1 in the map. A count of zero or less gives no steps, and a
            // numbered step without properties becomes one with zero time and distance.
            for (int i = 1; i <= count; ++i) {
                GameObject::MoveByArray step;
                step.delay = readFloat(m, stepKey(i, "DelayTime"), false);
                step.duration = readFloat(m, stepKey(i, "Duration"), false);
                step.position = Vec2(readFloat(m, stepKey(i, "PositionX"), false),
                                     readFloat(m, stepKey(i, "PositionY"), false));
                v.steps.push_back(step);
            }
            break;
        }
        case GameObject::RotateRepeat:
            v.rotate = readFloat(m, "ActionRotation", false);
            v.subType = readInt(m, "ActionSubType");
            break;
        case GameObject::RotateLoop:
            v.rotate = readFloat(m, "ActionRotation", false);
            break;
        case GameObject::JumpBack: {
            v.jumpHeight = readFloat(m, "ActionJumpHeight", false);
            // Missing, empty and not-a-number texts all give the default, whatever it is: read
            // with two defaults, a count was given when both readings agree (bit for bit, so a
            // text reading as NaN still counts as given).
            const float a = TiledMapLoader::readObjectInfoValue(m, "ActionJumpCount", 0.f, false);
            const float b = TiledMapLoader::readObjectInfoValue(m, "ActionJumpCount", 1.f, false);
            // A text of "3" reads as 3 both times and is kept. A missing one reads as 0 and then
            // 1, so jumpCount stays unset and each object works out its own default.
            if (std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b)) v.jumpCount = a;
            break;
        }
        default:
            break;
    }
    if (travels(v.type)) {
        v.rollingDuration = readFloat(m, "ActionRollingDuration", true);
        v.rollingRotate = readFloat(m, "ActionRollingRotation", false);
    }
    return made;
}

// One record of an empty map for all objects without properties; its type is NoAction.
const std::shared_ptr<const ObjectProperties>& ObjectProperties::none() {
    static const std::shared_ptr<const ObjectProperties> empty = make({});
    return empty;
}

// Returns a copy, so changing it does not affect the object or others that share the record.
engine::PropertyMap GameObject::getCustomProperty() const {
    return properties_ ? properties_->map : engine::PropertyMap();
}

// Parses the map on each call. Objects with the same properties can share one record through
// setObjectProperties instead.
void GameObject::setCustomProperty(const engine::PropertyMap& properties) {
    setObjectProperties(ObjectProperties::make(properties));
}

void GameObject::setObjectProperties(std::shared_ptr<const ObjectProperties> properties) {
    initProperty();
    // Null is replaced by the empty record, so the lines below can read it without a test.
    properties_ = properties ? std::move(properties) : ObjectProperties::none();
    const ObjectProperties::Movement& m = properties_->movement;

    actionFirstDelayTime_ = m.firstDelay;
    actionWait2DelayTime_ = m.wait2Delay;
    actionEndDelayTime_ = m.endDelay;
    actionType_ = m.type;
    actionDuration_ = m.duration;
    actionDelayTime_ = m.delay;
    // Map units become the object's units: (100, 40) at scale 0.5 gives (50, 20). A later change
    // of objectScale_ does not reach values already stored.
    actionPosition_ = m.position * objectScale_;
    actionFlippedX_ = m.flippedX;

    switch (actionType_) {
        case Roll:
            actionRollingInc_ = m.rollingInc;
            break;
        case MoveSteps:
            moveByArray_.reserve(m.steps.size());
            // Taken by value, because the step is scaled and the shared record must stay as it is.
            for (MoveByArray step : m.steps) {
                step.position = step.position * objectScale_;
                moveByArray_.push_back(step);
            }
            break;
        case RotateRepeat:
            actionRotate_ = m.rotate;
            // Swing is the fallback for any subtype other than Return.
            subTypeRotateByRepeat1_ = m.subType == Return ? Return : Swing;
            break;
        case RotateLoop:
            actionRotate_ = m.rotate;
            break;
        case JumpBack: {
            actionJumpHeight_ = m.jumpHeight;
            // About one hop per 50 units: at scale 1 a distance of 220 gives 4.4, cut to 4 by the
            // cast.
            const float defaultCount = std::fabs(actionPosition_.x) / 50.f * objectScale_;
            actionJumpCount_ = static_cast<int>(m.jumpCount ? *m.jumpCount : defaultCount);
            // A jump straight up has no distance to derive a count from, so 0 becomes one hop.
            if (actionPosition_.x == 0.f && actionJumpCount_ == 0) actionJumpCount_ = 1;
            break;
        }
        default:
            break;
    }
    if (travels(actionType_)) {
        actionRollingDuration_ = m.rollingDuration;
        actionRollingRotate_ = m.rollingRotate;
    }
}

void GameObject::doAction() {
    float delay = actionFirstDelayTime_;
    // The wait follows the parent's scale: 2 seconds under a parent at 0.5 becomes 1. The object
    // has to be attached first for this to count.
    if (getParent()) delay *= getParent()->getScale();
    if (delay <= 0.f) {
        doSubAction(0.f);
    } else {
        // The callback holds a bare `this`; onExit removes it if the object leaves the scene
        // before the delay is over.
        schedule([this](float dt) { doSubAction(dt); }, 0.f, 0, delay, SUB_ACTION_KEY);
    }
}

// actionPosition_ leads from the object to the centre of the circle, and its length is the radius.
// The points are absolute, in the parent's space, which ties the result to where the object stands
// now.
std::vector<Vec2> GameObject::createRollingPointArray() const {
    const float radius = actionPosition_.length();
    const float a0 = std::atan2(actionPosition_.y, actionPosition_.x) * engine::RAD_TO_DEG;
    const Vec2 centre = getPosition() + actionPosition_;
    // A zero step would never reach the end of the circle.
    const int step = actionRollingInc_ == 0 ? 1 : actionRollingInc_;
    // One point per whole step around the circle, made into a list of that size at once.
    const long long stride = step > 0 ? step : -static_cast<long long>(step);
    std::vector<Vec2> points;
    // Rounded up: a step of 100 gives points at 0, 100, 200 and 300, and (360 + 99) / 100 is 4.
    // The wider type lets even the lowest int be negated.
    points.reserve(std::size_t((360 + stride - 1) / stride));
    auto add = [&](int k) {
        const float angle = (float(k) - a0) * engine::DEG_TO_RAD;
        points.push_back(centre + Vec2(radius * std::cos(angle), radius * std::sin(angle)));
    };
    if (step > 0) {
        for (int k = 0; k < 360; k += step) add(k);
    } else {
        // A negative step goes round the other way: -90 visits 360, 270, 180 and 90. Neither
        // direction adds the first point a second time.
        for (int k = 360; k > 0; k += step) add(k);
    }
    return points;
}

// Builds the actions without starting them, so both prepareAction and doSubAction can use it.
// `move` comes back null for NoAction and for MoveSteps without steps.
void GameObject::makeMovement(engine::RefPtr<engine::Action>& move, engine::RefPtr<engine::Action>& spin) const {
    const float d1 = actionDelayTime_;
    const float w2 = actionWait2DelayTime_;
    const float e = actionEndDelayTime_;
    const float duration = actionDuration_;
    const Vec2 p = actionPosition_;
    // Fixed into the FlipX actions below, which is why doSubAction rejects a prepared movement
    // once the flip has changed.
    const bool flipped0 = isFlippedX();

    // Out and back with pauses, the way back mirrored when the map asks for it.
    auto outAndBack = [&](FiniteTimeAction* out, FiniteTimeAction* back) -> engine::ActionInterval* {
        // The last FlipX restores the starting direction, so every round begins alike. With waits
        // of 1, 0.5 and 1 seconds and a duration of 2, a round lasts 1 + 2 + 0.5 + 2 + 1 = 6.5
        // seconds.
        if (actionFlippedX_) {
            return RepeatForever::create(Sequence::create(
                {DelayTime::create(d1), out, DelayTime::create(w2), engine::FlipX::create(!flipped0), back,
                 DelayTime::create(e), engine::FlipX::create(flipped0)}));
        }
        return RepeatForever::create(
            Sequence::create({DelayTime::create(d1), out, DelayTime::create(w2), back, DelayTime::create(e)}));
    };

    engine::Action* action = nullptr;
    switch (actionType_) {
        case MoveBack:
            action = outAndBack(engine::MoveBy::create(duration, p), engine::MoveBy::create(duration, -p));
            break;
        case MoveOnce:
            // Runs once, so the end delay has no part in it.
            action = Sequence::create(DelayTime::create(d1), engine::MoveBy::create(duration, p));
            break;
        case Roll:
            action = RepeatForever::create(Sequence::create(
                DelayTime::create(d1), engine::CatmullRomTo::create(duration, createRollingPointArray()),
                DelayTime::create(e)));
            break;
        case MoveWrap:
            // There is no way back: each round moves on from where the last one ended, and update
            // shifts the object back by the height it moves through.
            action = RepeatForever::create(
                Sequence::create(DelayTime::create(d1), engine::MoveBy::create(duration, p), DelayTime::create(e)));
            break;
        case MoveSteps: {
            std::vector<FiniteTimeAction*> steps;
            steps.reserve(2 * moveByArray_.size());
            for (const MoveByArray& s : moveByArray_) {
                // A negative time is kept in the record but cannot be played.
                steps.push_back(DelayTime::create(std::max(s.delay, 0.f)));
                steps.push_back(engine::MoveBy::create(std::max(s.duration, 0.f), s.position));
            }
            if (!steps.empty()) action = RepeatForever::create(Sequence::create(steps));
            break;
        }
        case RotateRepeat:
            // Return turns the full angle one way and then back, with the middle wait at the far
            // end.
            if (subTypeRotateByRepeat1_ == Return) {
                action = RepeatForever::create(Sequence::create(
                    {DelayTime::create(d1), engine::RotateBy::create(duration, actionRotate_), DelayTime::create(w2),
                     engine::RotateBy::create(duration, -actionRotate_), DelayTime::create(e)}));
            } else {
                // Swings evenly about the starting angle in four quarter legs. With a rotation of
                // 60 and a duration of 4, it turns +30, back to 0, on to -30 and back to 0, one
                // second each. The middle wait is split between the two ends, and each leg is an
                // action object of its own.
                engine::RotateBy* r = engine::RotateBy::create(duration * 0.25f, actionRotate_ * 0.5f);
                action = RepeatForever::create(Sequence::create(
                    {DelayTime::create(d1), r, DelayTime::create(w2 * 0.5f), r->reverse(), r->reverse(),
                     DelayTime::create(w2 * 0.5f), r->clone(), DelayTime::create(e)}));
            }
            break;
        case RotateLoop:
            // The turns add up from round to round, with both waits between them.
            action = RepeatForever::create(Sequence::create(
                DelayTime::create(d1), engine::RotateBy::create(duration, actionRotate_), DelayTime::create(e)));
            break;
        case JumpBack: {
            engine::JumpBy* jump = engine::JumpBy::create(duration, p, actionJumpHeight_, actionJumpCount_);
            action = outAndBack(jump, jump->reverse());
            break;
        }
        default:
            break;
    }
    move = action;
    spin = nullptr;
    // The spin repeats on its own clock beside the movement. It needs a movement to accompany, so
    // MoveSteps without steps gets none, and an angle of zero gives none either.
    if (action && travels(actionType_) && actionRollingDuration_ >= 0.f && actionRollingRotate_ != 0.f)
        spin = RepeatForever::create(engine::RotateBy::create(actionRollingDuration_, actionRollingRotate_));
}

// Does the building early, so that the start itself is cheap. The flip and position are noted
// because the actions depend on them; doSubAction compares both before using the result.
void GameObject::prepareAction() {
    prepared_ = {};
    makeMovement(prepared_.move, prepared_.spin);
    prepared_.flippedX = isFlippedX();
    prepared_.position = getPosition();
    prepared_.made = true;
}

void GameObject::doSubAction(float) {
    // No movement to make or run (most pictures): makeMovement would give none.
    if (actionType_ == NoAction) {
        prepared_ = {};
        return;
    }
    engine::RefPtr<engine::Action> action, spin;
    // Only Roll reads the position (its spline points are absolute); compared bit for bit, as a
    // signed zero would give other points.
    const Vec2 at = getPosition();
    const bool samePlace = std::bit_cast<uint32_t>(at.x) == std::bit_cast<uint32_t>(prepared_.position.x) &&
                           std::bit_cast<uint32_t>(at.y) == std::bit_cast<uint32_t>(prepared_.position.y);
    if (prepared_.made && prepared_.flippedX == isFlippedX() && (actionType_ != Roll || samePlace)) {
        action = std::move(prepared_.move);
        spin = std::move(prepared_.spin);
    } else {
        makeMovement(action, spin);
    }
    // A prepared movement is used once or dropped, so a second doAction builds its own.
    prepared_ = {};
    if (!action) return;

    // Movement and spin carry the same tag, so all actions with it have to go, or a restart would
    // leave the old spin running under the new one. The update is unscheduled as well, since the
    // new type may not need it.
    if (getActionByTag(MOVE_ACTION_TAG)) {
        stopAllActionsByTag(MOVE_ACTION_TAG);
        unscheduleUpdate();
    }
    action->setTag(MOVE_ACTION_TAG);
    // These are the two types update has work for.
    if (actionType_ == MoveOnce || actionType_ == MoveWrap) scheduleUpdate();
    runAction(action.get());

    if (spin) {
        spin->setTag(MOVE_ACTION_TAG);
        runAction(spin.get());
    }
}

void GameObject::update(float) {
    engine::Node* parent = getParent();
    engine::Node* grandparent = parent ? parent->getParent() : nullptr;
    // Both branches measure against the grandparent, so nothing happens until the object is two
    // levels deep in a tree.
    if (!grandparent) return;
    if (actionType_ == MoveOnce) {
        // The sound plays once per object: initProperty does not reset the flag, so new properties
        // do not bring it back.
        if (flagSound_) return;
        const engine::Rect box = getBoundingBox();
        const Vec2 origin = grandparent->convertToWorldSpace(box.origin);
        const engine::Rect visible = VisibleRect::getVisibleRect();
        // True once the left edge is no further than SOUND_MARGIN screen widths beyond the right
        // side of the visible area, so the sound can begin before the object is seen.
        if (visible.getMaxX() + SOUND_MARGIN * visible.size.width >= origin.x) {
            flagSound_ = true;
            SoundManager::getInstance()->playSound(MISSILE_SOUND, false, 1.f, 0.f, 1.f);
        }
    } else if (actionType_ == MoveWrap) {
        const float height = grandparent->getContentSize().height;
        const engine::Rect box = getBoundingBox();
        // Wraps only in the direction of travel and only when the whole box is past the edge. With
        // a height of 640, an object at y = -20 whose box top has reached -2 moves to 620.
        // Shifting by the height, rather than setting a fixed place, keeps the overshoot.
        if (actionPosition_.y < 0.f && box.getMaxY() <= 0.f) {
            setPositionY(getPositionY() + height);
        } else if (actionPosition_.y > 0.f && box.getMinY() >= height) {
            setPositionY(getPositionY() - height);
        }
    }
}

void GameObject::onExit() {
    // Drops a delayed start that is still waiting, so doSubAction is not called on an object that
    // has left the scene.
    unscheduleAllCallbacks();
    engine::Sprite::onExit();
}

}  // namespace morvek
