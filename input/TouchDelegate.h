// What the input layer reports about touches. Every operation does nothing by default.
#pragma once

#include <vector>

#include "engine/core/Types.h"

namespace engine {
// Forward declarations are enough here because the callbacks take pointers only; an override that
// looks inside a touch or event needs the full definitions.
class Touch;
class Event;
}  // namespace engine

namespace morvek {


class TouchDelegate {
public:
    // Virtual so that deleting a receiver through a TouchDelegate pointer runs the subclass's
    // destructor.
    virtual ~TouchDelegate() = default;
    virtual void setTouchStatus(int status) {}
    virtual void changeTouchStatus(int status) {}
    // Takes a relative displacement, whereas touchMoved takes a point.
    virtual void changeTouchMoved(const engine::Vec2& displacement) {}
    virtual void touchBegan(const engine::Vec2& point) {}
    virtual void touchMoved(const engine::Vec2& point) {}
    virtual void touchEnded(const engine::Vec2& point) {}
    virtual void touchesBegan(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
    virtual void touchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
    virtual void touchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
    virtual void touchesCancelled(const std::vector<engine::Touch*>& touches, engine::Event* event) {}
};

}  // namespace morvek
