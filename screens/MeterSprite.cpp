/*
 * Builds a gauge from two cached frames and keeps its reading in the progress bar child, not in a
 * field of its own. Set-up has to succeed before a percentage means anything, so the accessors
 * look the bar up by tag and tolerate its absence.
 */
#include "screens/MeterSprite.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/render/ProgressTimer.h"
#include "engine/render/SpriteFrame.h"

namespace morvek {

MeterSprite* MeterSprite::create(const std::string& emptyFrame, const std::string& fullFrame) {
    return engine::makeRef<MeterSprite>(
        [&](MeterSprite* meter) { return meter->initWithFrameNames(emptyFrame, fullFrame); });
}

bool MeterSprite::initWithFrameNames(const std::string& emptyFrame, const std::string& fullFrame) {
    const engine::SpriteFrameCache& cache = engine::SpriteFrameCache::instance();
    engine::SpriteFrame* empty = emptyFrame.empty() ? nullptr : cache.getSpriteFrameByName(emptyFrame);
    engine::SpriteFrame* full = fullFrame.empty() ? nullptr : cache.getSpriteFrameByName(fullFrame);
    if (!empty || !full) {
        // Names one frame per failure: with both missing, the empty gauge's name is logged.
        ENGINE_WARN("MeterSprite: no sprite frame '%s' (is its sheet loaded?)",
                    (!empty ? emptyFrame : fullFrame).c_str());
        return false;
    }
    if (!initWithSpriteFrame(empty)) return false;
    engine::Sprite* fullSprite = engine::Sprite::createWithSpriteFrame(full);
    engine::ProgressTimer* progress = fullSprite ? engine::ProgressTimer::create(fullSprite) : nullptr;
    if (!progress) return false;
    progress->setType(engine::ProgressTimer::Type::Bar);
    progress->setMidpoint(engine::Vec2(0.f, 0.f));
    // Change along x alone: the bar keeps its full height, and 25 shows the left quarter.
    progress->setBarChangeRate(engine::Vec2(1.f, 0.f));
    progress->setPercentage(MAX_PERCENTAGE);
    const engine::Rect box = getBoundingBox();
    // A child's position counts from the parent's lower left corner, so a 200 by 20 gauge puts the
    // bar at (100, 10).
    progress->setPosition(box.size.width * 0.5f, box.size.height * 0.5f);
    addChild(progress, PROGRESS_Z, PROGRESS_TAG);
    return true;
}

void MeterSprite::setPercentage(float percentage) {
    // NaN fails both comparisons in std::clamp and would pass through unchanged, so it becomes 0
    // first.
    if (std::isnan(percentage)) percentage = MIN_PERCENTAGE;
    if (engine::ProgressTimer* progress = getProgress()) {
        progress->setPercentage(std::clamp(percentage, MIN_PERCENTAGE, MAX_PERCENTAGE));
    }
}

float MeterSprite::getPercentage() const {
    const engine::ProgressTimer* progress = getProgress();
    return progress ? progress->getPercentage() : 0.f;
}

engine::ProgressTimer* MeterSprite::getProgress() const {
    return getChildByTag<engine::ProgressTimer*>(PROGRESS_TAG);
}

}  // namespace morvek
