/*
 * Answers questions about the screen's shape from the director's window and visible sizes and the
 * view's frame size. Only the background scale rate is remembered between calls, in a file-level
 * variable that resetBGScaleRate clears.
 */
#include "common/GameViewHelper.h"

#include "engine/scene/Director.h"
#include "engine/scene/View.h"

namespace morvek {

namespace {

// (0, 0) means "not computed yet": a real window never gives a zero rate on both axes.
engine::Vec2 bgScaleRate;

// Without a view the size is empty, which the callers catch before they divide.
engine::Size frameSize() {
    const engine::View* view = engine::Director::getInstance()->getView();
    return view ? view->getFrameSize() : engine::Size();
}

}  // namespace

engine::Vec2 GameViewHelper::getBGScaleRate() {
    // A call made while the window is still 0 by 0 stores (0, 0), so the next call computes again.
    if (bgScaleRate.x != 0.f || bgScaleRate.y != 0.f) return bgScaleRate;
    const engine::Size win = engine::Director::getInstance()->getWinSize();
    const bool upright = win.width < win.height;
    // A 640 by 1136 window gives about (2, 2.37); a 960 by 640 one is measured against 480 by 320
    // and gives (2, 2). A square window counts as sideways.
    const float refW = upright ? REFERENCE_WIDTH : REFERENCE_HEIGHT;
    const float refH = upright ? REFERENCE_HEIGHT : REFERENCE_WIDTH;
    bgScaleRate = engine::Vec2(win.width / refW, win.height / refH);
    return bgScaleRate;
}

bool GameViewHelper::isOrientationPortrait() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    return visible.height > visible.width;
}

bool GameViewHelper::isAspectRatioWidePortrait() {
    const engine::Size frame = frameSize();
    const float shorter = frame.width < frame.height ? frame.width : frame.height;
    const float longer = frame.width < frame.height ? frame.height : frame.width;
    if (longer <= 0.f) return false;
    // 768 by 1024 gives 0.75 and is wide, either way up; 640 by 1136 gives about 0.56 and is not.
    return shorter / longer > WIDE_RATIO_THRESHOLD;
}

bool GameViewHelper::isIphone4s() {
    const engine::Size frame = frameSize();
    if (frame.width <= 0.f) return false;
    return frame.height / frame.width == RATIO_2_3;
}

void GameViewHelper::resetBGScaleRate() { bgScaleRate = engine::Vec2(); }

}  // namespace morvek
