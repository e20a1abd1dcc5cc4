// The fonts every text of the game is drawn with, taken by position.
#pragma once

#include <array>

namespace morvek {

enum FontIndex { FONT_BASIC = 0, FONT_TIME = 1, FONT_DISTANCE = 2, FONT_SELECT = 3, FONT_PIXEL = 4 };

// Positions 0 and 4 are TrueType fonts, 1 to 3 bitmap fonts; the names go through the search paths.
inline constexpr std::array<const char*, 5> FONT_LIST = {
    "fonts/Morvek_Basic.ttf",     "fonts/time_font_white.fnt",      "fonts/main_font_distance.fnt",
    "fonts/main_font_select.fnt", "fonts/PixelMplus10-Regular.ttf",
};

}  // namespace morvek
