/*
 * Computes the on-screen rectangle and picks corners, edge middles and the centre from it. Each
 * query goes through refresh, which rewrites one shared rectangle from the director, so a changed
 * window shows up in the next call and no setup is needed beyond the director.
 */
#include "common/VisibleRect.h"

#include "engine/scene/Director.h"

namespace morvek {

namespace {

engine::Rect visibleRect;

// The reference is to the shared rectangle, which the next query overwrites; the public methods
// therefore return copies.
const engine::Rect& refresh() {
    const engine::Director* director = engine::Director::getInstance();
    visibleRect = engine::Rect(director->getVisibleOrigin(), director->getVisibleSize());
    return visibleRect;
}

}  // namespace

engine::Rect VisibleRect::getVisibleRect() { return refresh(); }

engine::Vec2 VisibleRect::left() {
    const engine::Rect& r = refresh();
    return {r.getMinX(), r.getMidY()};
}

engine::Vec2 VisibleRect::right() {
    const engine::Rect& r = refresh();
    return {r.getMaxX(), r.getMidY()};
}

// Y grows upwards, so the top is the maximum: origin (0, 40) and size 320 by 400 give (160, 440).
engine::Vec2 VisibleRect::top() {
    const engine::Rect& r = refresh();
    return {r.getMidX(), r.getMaxY()};
}

engine::Vec2 VisibleRect::bottom() {
    const engine::Rect& r = refresh();
    return {r.getMidX(), r.getMinY()};
}

engine::Vec2 VisibleRect::center() {
    const engine::Rect& r = refresh();
    return {r.getMidX(), r.getMidY()};
}

engine::Vec2 VisibleRect::leftTop() {
    const engine::Rect& r = refresh();
    return {r.getMinX(), r.getMaxY()};
}

engine::Vec2 VisibleRect::rightTop() {
    const engine::Rect& r = refresh();
    return {r.getMaxX(), r.getMaxY()};
}

engine::Vec2 VisibleRect::leftBottom() {
    const engine::Rect& r = refresh();
    return {r.getMinX(), r.getMinY()};
}

engine::Vec2 VisibleRect::rightBottom() {
    const engine::Rect& r = refresh();
    return {r.getMaxX(), r.getMinY()};
}

}  // namespace morvek
