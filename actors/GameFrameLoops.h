// Frame loops made once and shared: by every enemy of a kind in a stage (a dense stage attaches
// ten enemies of one kind in a frame, and naming and looking up their frames again for each one
// was most of the cost of starting an enemy), and by the hero's poses (restarted by every
// contact that bounces or kicks it, ten in a frame against stacked enemies).
//
// Life cycle: made by the stage layer or the hero; held by its maker and by each enemy it was
// given to, so it goes when they go. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"

namespace engine {
class Animate;
class Animation;
class SpriteFrame;
}  // namespace engine

namespace morvek {

class GameFrameLoops : public engine::Ref {
public:
    static GameFrameLoops* create();

    // A new Animate of frames pattern(first) .. pattern(last), `delay` seconds each, playing a
    // shared animation (an Animate never changes its animation). The animation is made again
    // when the sprite-frame cache no longer gives the very frames it holds (a sheet reloaded or
    // removed), so a shared loop never shows frames the cache has let go.
    engine::Animate* animate(const std::string& pattern, int first, int last, float delay);
    // True when `made` (from animate) plays the animation animate would give for its frames now:
    // the same one, its frames still the cache's. An Animate made earlier and not yet run may
    // then stand in for a new one.
    bool gives(const engine::Animate& made) const;

    // While one is open, gives() checks each animation against the cache once instead of at
    // every call. Open one only around work that cannot change the sprite-frame cache, such as
    // a walk that attaches a stack of enemies and starts their actions (each check looks up every
    // frame by name, and ten enemies of one kind asked the same thing ten times). Nested ones
    // add nothing.
    class CheckRun {
    public:
        explicit CheckRun(GameFrameLoops* loops);
        ~CheckRun();
        CheckRun(const CheckRun&) = delete;
        CheckRun& operator=(const CheckRun&) = delete;

    private:
        GameFrameLoops* loops_ = nullptr;  // null: another run was open, or no loops
    };

    GameFrameLoops() = default;
    ~GameFrameLoops() override;

private:
    struct Entry {
        std::string pattern;
        int first = 0, last = 0;
        float delay = 0.f;
        std::vector<std::string> names;
        std::vector<const engine::SpriteFrame*> frames;  // the cache's answer per name (null: missing)
        engine::Animation* animation = nullptr;          // retained
        mutable uint64_t checkedInRun = 0;  // the run in which gives() last found it current
        // The sprite-frame cache's version when `frames` were last found to be its answers (0:
        // never): while the cache keeps that version they still are, without looking them up.
        mutable uint64_t currentAt = 0;
    };
    static bool stillCurrent(const Entry& entry);
    Entry& entryFor(const std::string& pattern, int first, int last, float delay);
    // A stage's enemies come in a dozen kinds at most (the hero has a handful of poses): a short list, searched without building a key.
    std::vector<std::unique_ptr<Entry>> entries_;
    uint64_t openRun_ = 0;  // the open CheckRun's number; 0 when none is open
    uint64_t runsOpened_ = 0;
};

}  // namespace morvek
