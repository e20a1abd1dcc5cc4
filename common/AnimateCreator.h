// Frame-by-frame animations from frame names in the sprite-frame cache.
//
// The animations play once and keep their last frame on screen when they end. A name missing
// from the cache is skipped (no frame is added for it); when none of the names is found the
// animation is empty and its Animate shows nothing.
#pragma once

#include <string>
#include <vector>

namespace engine {
class Animation;
class Animate;
}  // namespace engine

namespace morvek {

class AnimateCreator {
public:
    // Frames pattern(first), pattern(first ± 1), ..., pattern(last): counting up when
    // first <= last and down otherwise, both ends included. `pattern` holds one integer
    // conversion ("main_player_run_%d.png"). `delay`: seconds per frame.
    static engine::Animation* createAnimation(const std::string& pattern, int first, int last, float delay);
    static engine::Animate* createAnimate(const std::string& pattern, int first, int last, float delay);

    // Frames in list order.
    static engine::Animation* createAnimation(const std::vector<std::string>& frameNames, float delay);
    static engine::Animate* createAnimate(const std::vector<std::string>& frameNames, float delay);

    // The frame names a pattern expands to, in playing order.
    static std::vector<std::string> frameNames(const std::string& pattern, int first, int last);
};

}  // namespace morvek
