/*
 * Turns the command line into an Options value, or into an error text for the user. parseOptions()
 * walks the arguments once, handing numbers to three strict parsers that accept a text only when
 * it is used up to its end. Rules that join two options are checked after the walk, so the order
 * of options does not matter. When a valued option is repeated, the last one wins.
 */
#include "desktop/Options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace desktop {
namespace {

constexpr int MAX_WINDOW_SIDE = 16384;
constexpr int MIN_WINDOW_SIDE = 16;

// Reads "540x960" by splitting at the first 'x': the width must end exactly there (index 3) and
// the height at the end of the text, so "540x960x2" is refused. Both sides may be 16 to 16384
// inclusive. w and h are written only on success, which keeps the defaults intact after a failure.
bool parseSize(const std::string& text, int& w, int& h) {
    const auto x = text.find('x');
    if (x == std::string::npos) return false;
    char* end = nullptr;
    errno = 0;
    const long lw = std::strtol(text.c_str(), &end, 10);
    if (end != text.c_str() + x || errno) return false;
    const char* hs = text.c_str() + x + 1;
    const long lh = std::strtol(hs, &end, 10);
    // An empty height also stops at '\0', so it needs its own test. errno was still 0 after the
    // width, so one check covers the height's overflow.
    if (*hs == '\0' || *end != '\0' || errno) return false;
    if (lw < MIN_WINDOW_SIDE || lh < MIN_WINDOW_SIDE || lw > MAX_WINDOW_SIDE || lh > MAX_WINDOW_SIDE) return false;
    w = int(lw);
    h = int(lh);
    return true;
}

bool parseUnsigned(const std::string& text, uint64_t& out) {
    // strtoull accepts a minus sign and wraps, turning "-1" into 18446744073709551615, so the sign
    // is refused first.
    if (text.empty() || text[0] == '-') return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtoull(text.c_str(), &end, 10);
    // errno catches values above 64 bits and *end catches a tail such as "12a". `out` has been
    // written even when this is false, so callers parse into a local and copy it afterwards.
    return errno == 0 && *end == '\0';
}

bool parseSeconds(const std::string& text, double& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(text.c_str(), &end);
    // strtod also reads "inf" and "nan", which could not be turned into a frame limit. Zero is
    // refused too: "2.5" passes, "0" and "2.5s" do not.
    return errno == 0 && *end == '\0' && std::isfinite(out) && out > 0;
}

}  // namespace

const char* usageText() {
    return "usage: morvek [--headless [--draw-every-frame]] [--window WxH] [--fullscreen] [--stage N] [--script FILE]\n"
           "              [--max-seconds S] [--seed N] [--save-dir DIR] [--report FILE.json]\n"
           "              [--assets DIR[:DIR...]] [--record FILE] [--watch] [--check-stage DIR_OR_FILE]\n"
           "  --draw-every-frame  with --headless: draw every frame, as a window does (shots only otherwise)\n"
           "  --record FILE  write the window's touches, focus changes and quit as a script; replay it with\n"
           "                 --headless --script FILE (the size and stage its header names; its '# seed N'\n"
           "                 line is used unless --seed is given) from a save in the same state\n"
           "  --watch        with --stage N: reload the stage when one of its map files changes\n";
}

std::optional<Options> parseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the argument after the current one and moves i past it, so the loop does not read
        // it as an option. It is taken whatever it looks like, even with leading dashes. When the
        // list has ended it sets the error itself, and callers just return.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--draw-every-frame") {
            o.drawEveryFrame = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--watch") {
            o.watch = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--window") {
            if (!value(v)) return std::nullopt;
            if (!parseSize(v, o.windowWidth, o.windowHeight)) {
                error = "--window takes WxH, e.g. 540x960, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--stage") {
            if (!value(v)) return std::nullopt;
            uint64_t n = 0;
            // The range is checked on the 64-bit value before the narrowing to int. 0 is refused
            // because Options uses it for the title.
            if (!parseUnsigned(v, n) || n < 1 || n > 3) {
                error = "--stage takes 1, 2 or 3, got '" + v + "'";
                return std::nullopt;
            }
            o.stage = int(n);
        } else if (a == "--script") {
            if (!value(o.scriptFile)) return std::nullopt;
        } else if (a == "--max-seconds") {
            if (!value(v)) return std::nullopt;
            double s = 0;
            if (!parseSeconds(v, s)) {
                error = "--max-seconds takes a positive number of seconds, got '" + v + "'";
                return std::nullopt;
            }
            o.maxSeconds = s;
        } else if (a == "--seed") {
            if (!value(v)) return std::nullopt;
            uint64_t s = 0;
            if (!parseUnsigned(v, s)) {
                error = "--seed takes a whole number, got '" + v + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--save-dir") {
            if (!value(o.saveDir)) return std::nullopt;
        } else if (a == "--report") {
            if (!value(o.reportFile)) return std::nullopt;
        } else if (a == "--assets") {
            if (!value(o.assetDir)) return std::nullopt;
        } else if (a == "--record") {
            if (!value(o.recordFile)) return std::nullopt;
        } else if (a == "--check-stage") {
            if (!value(o.checkStage)) return std::nullopt;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    if (o.headless && !o.recordFile.empty()) {
        error = "--record records a windowed run; it cannot be used with --headless";
        return std::nullopt;
    }
    if (o.drawEveryFrame && !o.headless) {
        error = "--draw-every-frame is for --headless runs (a window draws every frame anyway)";
        return std::nullopt;
    }
    if (o.watch && o.stage == 0) {
        error = "--watch reloads one stage when its maps change; give it with --stage N";
        return std::nullopt;
    }
    return o;
}

}  // namespace desktop
