/*
 * Holds two independent helpers: one switches a sprite's picture by running a one-frame animation
 * on it, the other builds a fixed local date.
 */
#include "common/CommonFunction.h"

#include "engine/action/ActionInterval.h"
#include "engine/render/Animation.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrame.h"

namespace morvek {

void CommonFunction::setNodeFrameName(engine::Node* node, const std::string& frameName) {
    // Animate drives Sprite frames; any other node kind has no frame to switch.
    auto* sprite = dynamic_cast<engine::Sprite*>(node);
    if (!sprite || frameName.empty()) return;
    engine::SpriteFrame* frame = engine::SpriteFrameCache::instance().getSpriteFrameByName(frameName);
    if (!frame) return;
    engine::Animation* animation = engine::Animation::createWithSpriteFrames({frame}, FRAME_SWITCH_DELAY, 1);
    if (!animation) return;
    // Without this the sprite would go back to its earlier picture when the action ends, undoing
    // the switch.
    animation->setRestoreOriginalFrame(false);
    if (engine::Animate* animate = engine::Animate::create(animation)) sprite->runAction(animate);
}

std::time_t CommonFunction::getEntryReleaseDate() {
    std::tm date{};
    date.tm_year = 2013 - 1900;
    date.tm_mon = 8;  // September, months counted from 0
    date.tm_mday = 9;
    date.tm_hour = 0;
    date.tm_min = 0;
    date.tm_sec = 0;
    // Negative lets mktime work out daylight saving; the zero left by the initializer would assert
    // standard time.
    date.tm_isdst = -1;
    return std::mktime(&date);
}

}  // namespace morvek
