// General helpers: switching a node's picture to a named frame, and the app's release date.
#pragma once

#include <ctime>
#include <string>

namespace engine {
class Node;
}

namespace morvek {

class CommonFunction {
public:
    // Seconds each frame of the one-frame switching animation lasts (one frame step).
    static constexpr float FRAME_SWITCH_DELAY = 1.f / 60.f;

    // Runs on the node a one-frame animation of the named frame. The picture changes when the
    // action runs (at the next frame step), not at the call. Nothing happens when the node is
    // null or not a sprite, or the frame is not in the sprite-frame cache.
    static void setNodeFrameName(engine::Node* node, const std::string& frameName);

    // 9 September 2013, 00:00:00 local time, as a calendar time stamp (seconds since the epoch);
    // the local time zone's rules decide daylight saving.
    static std::time_t getEntryReleaseDate();
};

}  // namespace morvek
