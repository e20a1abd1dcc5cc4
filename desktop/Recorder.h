// Writes what a windowed run feeds the game as a script that a headless run replays to the same
// end (see Script.h).
//
// Life cycle: made before the first frame with the run's seed, stage and frame size; the window
// reports every touch, focus change and pause press as it applies it, with the frame before
// whose step it was applied; finish() at the frame the window closed; then text() or writeFile().
// Points are design points (origin bottom-left), the ones a script injects.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/Script.h"
#include "engine/core/Types.h"

namespace desktop {

class Recorder {
public:
    struct Header {
        uint64_t seed = 0;
        int stage = 0;  // 0: the title
        int width = 0;  // the window's frame size in pixels; a replay needs the same --window
        int height = 0;
    };

    explicit Recorder(Header header) : header_(header) {}

    void down(uint64_t frame, const engine::Vec2& point) { add(frame, ScriptCommand::Kind::Down, point); }
    void move(uint64_t frame, const engine::Vec2& point) { add(frame, ScriptCommand::Kind::Move, point); }
    void up(uint64_t frame, const engine::Vec2& point) { add(frame, ScriptCommand::Kind::Up, point); }
    void background(uint64_t frame) { add(frame, ScriptCommand::Kind::Background, {}); }
    void foreground(uint64_t frame) { add(frame, ScriptCommand::Kind::Foreground, {}); }
    void pause(uint64_t frame) { add(frame, ScriptCommand::Kind::Pause, {}); }
    // The frame the window closed at (the first one not stepped). Later reports are ignored.
    void finish(uint64_t frame);

    // The script: a header of comments (the seed line, the command that replays it), then one
    // command a line in the order applied. A press released at the same point one frame later,
    // as the first thing of that frame, is written as one tap.
    std::string text() const;
    // Logs one line naming the file when it cannot be written.
    bool writeFile(const std::string& path) const;

private:
    struct Entry {
        uint64_t frame;
        ScriptCommand::Kind kind;
        engine::Vec2 point;
    };
    void add(uint64_t frame, ScriptCommand::Kind kind, const engine::Vec2& point);

    Header header_;
    std::vector<Entry> entries_;
    bool finished_ = false;
};

}  // namespace desktop
