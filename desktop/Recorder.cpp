/*
 * Keeps the input of a windowed run as a list of frame, kind and point, and writes it out as a
 * script. Entries stay in the order they were reported, which the replay needs when several fall
 * in one frame. finish() closes the list with a quit, after which it no longer changes.
 */
#include "desktop/Recorder.h"

#include <cstdio>
#include <fstream>

#include "engine/core/Log.h"

namespace desktop {
namespace {

// Nine significant digits give back the same float through the script's parser.
constexpr int POINT_DIGITS = 9;

std::string formatPoint(const engine::Vec2& p) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*g %.*g", POINT_DIGITS, double(p.x), POINT_DIGITS, double(p.y));
    return text;
}

}  // namespace

void Recorder::add(uint64_t frame, ScriptCommand::Kind kind, const engine::Vec2& point) {
    if (finished_) return;
    entries_.push_back({frame, kind, point});
}

// The quit carries the first frame not stepped. A headless run also handles a quit before
// stepping, so a window closed at frame 300 and its replay both step frames 0 to 299.
void Recorder::finish(uint64_t frame) {
    if (finished_) return;
    entries_.push_back({frame, ScriptCommand::Kind::Quit, {}});
    finished_ = true;
}

std::string Recorder::text() const {
    std::string out;
    char line[160];
    std::snprintf(line, sizeof line, "# seed %llu\n", static_cast<unsigned long long>(header_.seed));
    out += line;
    const std::string stage = header_.stage > 0 ? " --stage " + std::to_string(header_.stage) : std::string();
    std::snprintf(line, sizeof line, "# replay: morvek --headless --window %dx%d%s --script FILE\n",
                  header_.width, header_.height, stage.c_str());
    out += line;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        ScriptCommand::Kind kind = e.kind;
        // A headless tap releases at its press point before anything else of the next frame.
        if (kind == ScriptCommand::Kind::Down && i + 1 < entries_.size()) {
            const Entry& next = entries_[i + 1];
            // Down at frame 10 and Up at 11 on the same point become one tap at 10, and ++i skips
            // the Up. The two must be neighbours in the list: with a focus change between them, a
            // tap would release too early. A release within frame 10 stays a separate line.
            if (next.kind == ScriptCommand::Kind::Up && next.frame == e.frame + 1 &&
                next.point.x == e.point.x && next.point.y == e.point.y) {
                kind = ScriptCommand::Kind::Tap;
                ++i;
            }
        }
        // Appended piece by piece: GCC 12 at -O3 misreads `"literal" + std::string` as an
        // overlapping copy (-Wrestrict).
        out += "at ";
        out += timeForFrame(e.frame);
        out += ' ';
        out += scriptKindName(kind);
        switch (kind) {
            case ScriptCommand::Kind::Tap:
            case ScriptCommand::Kind::Down:
            case ScriptCommand::Kind::Move:
            case ScriptCommand::Kind::Up:
                out += ' ';
                out += formatPoint(e.point);
                break;
            default:
                break;
        }
        out += "\n";
    }
    return out;
}

bool Recorder::writeFile(const std::string& path) const {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text();
    // Closed before the test so that a failure while flushing buffered text is noticed too.
    out.close();
    if (!out) {
        ENGINE_ERROR("record: cannot write %s", path.c_str());
        return false;
    }
    return true;
}

}  // namespace desktop
