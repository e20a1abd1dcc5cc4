// Screen-shape queries the screens use to fit their layouts to phones and tablets.
//
// Three sizes are involved and must not be mixed up: the window size (design points, from the
// director), the visible size and origin (design points: the part of the design area on screen)
// and the frame size (device pixels, from the view). Apart from the cached background scale
// rate nothing is kept; every other query reads the engine's sizes afresh.
#pragma once

#include "engine/core/Types.h"

namespace morvek {

class GameViewHelper {
public:
    // Artwork drawn for an upright window is this size; a sideways window uses it turned.
    static constexpr float REFERENCE_WIDTH = 320.f;
    static constexpr float REFERENCE_HEIGHT = 480.f;
    // Frames whose short side / long side exceeds this are "wide" (squarer than 2:3). It is the
    // float nearest 2/3, so an exact 2:3 frame is not wide.
    static constexpr float WIDE_RATIO_THRESHOLD = 0.6666667f;
    // Height / width of an upright 2:3 frame.
    static constexpr float RATIO_2_3 = 1.5f;

    // Window size divided by the reference artwork size, per axis (x, y). Computed on the first
    // call that sees a window and then never again for the life of the process.
    static engine::Vec2 getBGScaleRate();
    // Visible height strictly greater than visible width.
    static bool isOrientationPortrait();
    // Frame short side / long side > WIDE_RATIO_THRESHOLD. False without a frame.
    static bool isAspectRatioWidePortrait();
    // Frame height / width == 1.5 exactly (upright 2:3 only).
    static bool isIphone4s();

    // Forgets the cached scale rate (a view rebuilt in the same process, or tests).
    static void resetBGScaleRate();
};

}  // namespace morvek
