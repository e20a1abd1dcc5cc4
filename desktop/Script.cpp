/*
 * Turns script text into commands ordered by frame, and converts between seconds and the
 * 60-a-second frame count in both directions. parseScript() goes line by line, checks each command
 * against one table of words and stops at the first bad line, so a caller gets either a complete
 * script or an error with its line number. timeForFrame() tests each candidate text with
 * frameForTime(), so a change to the rounding in one shows in what the other writes. No state is
 * kept between calls.
 */
#include "desktop/Script.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>

namespace desktop {
namespace {

constexpr double FRAMES_PER_SECOND = 60.0;
// Scripts write times with a few decimals; a time within this many frames of a frame boundary
// belongs to that frame, so "at 1.0" is frame 60 and not 61 after rounding noise.
constexpr double FRAME_TOLERANCE = 1e-6;
// Longer than any run; keeps the frame arithmetic far from overflow.
constexpr double MAX_SCRIPT_SECONDS = 1e7;
constexpr float MAX_COORDINATE = 1e6f;

// The operand number doubles as the count of words after the command: parseScript() expects 3 +
// operands words on the line.
struct KindName {
    const char* word;
    ScriptCommand::Kind kind;
    int operands;  // 0 none, 1 file, 2 point
};

// Searched by word when parsing and by kind when naming, so a kind without a row here cannot be
// written in a script and is named "?".
constexpr KindName KINDS[] = {
    {"tap", ScriptCommand::Kind::Tap, 2},       {"down", ScriptCommand::Kind::Down, 2},
    {"move", ScriptCommand::Kind::Move, 2},     {"up", ScriptCommand::Kind::Up, 2},
    {"shot", ScriptCommand::Kind::Shot, 1},     {"background", ScriptCommand::Kind::Background, 0},
    {"foreground", ScriptCommand::Kind::Foreground, 0}, {"quit", ScriptCommand::Kind::Quit, 0},
    {"pause", ScriptCommand::Kind::Pause, 0},
};
constexpr const char* SEED_WORD = "seed";
// More decimals than a double holds; timeForFrame() never needs them all.
constexpr int MAX_TIME_DECIMALS = 17;

// The whole word must be the number: "1.5s" fails because strtod() stops at the "s". strtod() also
// accepts "inf" and "nan", which the last test refuses.
bool parseNumber(const std::string& word, double& out) {
    if (word.empty()) return false;
    const char* begin = word.c_str();
    char* end = nullptr;
    errno = 0;
    out = std::strtod(begin, &end);
    return errno == 0 && end == begin + word.size() && std::isfinite(out);
}

// Expects a word that starts with a digit, as the caller checks first; strtoull() by itself would
// take a minus sign and wrap the value round.
bool parseSeed(const std::string& word, uint64_t& out) {
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(word.c_str(), &end, 10);
    return errno == 0 && *end == '\0';
}

// Splits at any white space, so the carriage return of a Windows line ending disappears, and a
// file name cannot hold a space.
std::vector<std::string> splitWords(const std::string& line) {
    std::vector<std::string> words;
    std::istringstream in(line);
    std::string w;
    while (in >> w) words.push_back(w);
    return words;
}

}  // namespace

uint64_t frameForTime(double seconds) {
    // Written as a negated test so that NaN gives frame 0 too, along with zero and negative times.
    if (!(seconds > 0.0)) return 0;
    // A time between two frames goes to the later one: 0.51 s is 30.6 frames, hence frame 31.
    return uint64_t(std::ceil(seconds * FRAMES_PER_SECOND - FRAME_TOLERANCE));
}

std::string timeForFrame(uint64_t frame) {
    const double exact = double(frame) / FRAMES_PER_SECOND;
    char text[64];
    // Adds a decimal until the text maps back to the frame. For frame 1, "0" gives frame 0 and
    // "0.02" is 1.2 frames, so frame 2; the loop goes on until the rounding error falls below the
    // tolerance.
    for (int decimals = 0; decimals <= MAX_TIME_DECIMALS; ++decimals) {
        std::snprintf(text, sizeof text, "%.*f", decimals, exact);
        if (frameForTime(std::strtod(text, nullptr)) == frame) break;
    }
    return text;
}

const char* scriptKindName(ScriptCommand::Kind kind) {
    for (const auto& k : KINDS)
        if (k.kind == kind) return k.word;
    return "?";
}

std::optional<Script> parseScript(const std::string& text, ScriptError& error) {
    Script script;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    auto fail = [&](std::string message) -> std::optional<Script> {
        error.line = lineNo;
        error.message = std::move(message);
        return std::nullopt;
    };
    while (std::getline(in, raw)) {
        ++lineNo;
        // A '#' starts a comment wherever it stands, even inside a word, so a file name cannot
        // contain one.
        if (const auto hash = raw.find('#'); hash != std::string::npos) {
            const auto comment = splitWords(raw.substr(hash + 1));
            // "# seed 12" names the seed; "# seed rules" stays a comment.
            if (splitWords(raw.substr(0, hash)).empty() && comment.size() == 2 && comment[0] == SEED_WORD &&
                std::isdigit(static_cast<unsigned char>(comment[1][0]))) {
                uint64_t seed = 0;
                if (!parseSeed(comment[1], seed)) return fail("bad seed '" + comment[1] + "' (a whole number)");
                // Repeating the same seed is accepted; only a differing one is an error.
                if (script.seed && *script.seed != seed) return fail("a second, different seed");
                script.seed = seed;
            }
            raw.erase(hash);
        }
        const auto words = splitWords(raw);
        if (words.empty()) continue;
        if (words[0] != "at") return fail("expected 'at T COMMAND', got '" + words[0] + "'");
        if (words.size() < 3) return fail("expected 'at T COMMAND'");
        double t = 0;
        if (!parseNumber(words[1], t) || t < 0 || t > MAX_SCRIPT_SECONDS)
            return fail("bad time '" + words[1] + "' (seconds, 0 or more)");
        const KindName* kind = nullptr;
        for (const auto& k : KINDS)
            if (words[2] == k.word) kind = &k;
        if (!kind) return fail("unknown command '" + words[2] + "'");

        ScriptCommand cmd;
        cmd.time = t;
        cmd.frame = frameForTime(t);
        cmd.kind = kind->kind;
        cmd.line = lineNo;
        // "quit" needs 3 words, "shot" 4 and "tap" 5; surplus words are refused as well as missing
        // ones.
        const std::size_t expected = 3 + std::size_t(kind->operands);
        if (words.size() != expected)
            return fail(std::string("'") + kind->word + "' takes " +
                        (kind->operands == 2 ? "X Y" : kind->operands == 1 ? "a file name" : "no operands"));
        if (kind->operands == 2) {
            double x = 0, y = 0;
            if (!parseNumber(words[3], x) || !parseNumber(words[4], y) || std::fabs(x) > MAX_COORDINATE ||
                std::fabs(y) > MAX_COORDINATE)
                return fail("bad point '" + words[3] + " " + words[4] + "'");
            cmd.x = float(x);
            cmd.y = float(y);
        } else if (kind->operands == 1) {
            cmd.file = words[3];
            // At least one character must come before ".png". The length test also has to come
            // first, or size() - 4 would wrap on a shorter name.
            if (cmd.file.size() < 5 || cmd.file.compare(cmd.file.size() - 4, 4, ".png") != 0)
                return fail("shot file must end in .png");
        }
        script.commands.push_back(std::move(cmd));
    }
    // Sorted by frame and not by time, and stably: commands of one frame run in the order of the
    // file, so a "down" written before a "move" stays before it.
    std::stable_sort(script.commands.begin(), script.commands.end(),
                     [](const ScriptCommand& a, const ScriptCommand& b) { return a.frame < b.frame; });
    return script;
}

}  // namespace desktop
