// The part of the design area that is on screen, and nine reference points on it.
// Every query first refreshes the rectangle from the director's visible origin and size.
#pragma once

#include "engine/core/Types.h"

namespace morvek {

class VisibleRect {
public:
    static engine::Rect getVisibleRect();

    static engine::Vec2 left();         // (x, mid y)
    static engine::Vec2 right();        // (x + w, mid y)
    static engine::Vec2 top();          // (mid x, y + h)
    static engine::Vec2 bottom();       // (mid x, y)
    static engine::Vec2 center();       // (mid x, mid y)
    static engine::Vec2 leftTop();      // (x, y + h)
    static engine::Vec2 rightTop();     // (x + w, y + h)
    static engine::Vec2 leftBottom();   // (x, y)
    static engine::Vec2 rightBottom();  // (x + w, y)
};

}  // namespace morvek
