// What a recording writes must read back as the same commands at the same frames.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "desktop/Recorder.h"
#include "desktop/Script.h"

namespace {

using desktop::Recorder;
using desktop::ScriptCommand;
using Kind = desktop::ScriptCommand::Kind;

// A failed parse is recorded with its line and message, and an empty script is returned, so
// callers must check the number of commands or use at() before reading one.
desktop::Script parse(const std::string& text) {
    desktop::ScriptError err;
    auto script = desktop::parseScript(text, err);
    EXPECT_TRUE(script) << err.line << ": " << err.message << "\n" << text;
    return script ? *script : desktop::Script{};
}

TEST(RecordTime, EveryFrameComesBackFromItsWrittenTime) {
    // Sends a frame number through its written time and the script parser. Returning an assertion
    // result lets a failure name the frame, the text and the frame that was read back.
    auto check = [](uint64_t frame) {
        const std::string t = desktop::timeForFrame(frame);
        const ScriptCommand c = parse("at " + t + " quit\n").commands.at(0);
        return c.frame == frame ? ::testing::AssertionSuccess()
                                : ::testing::AssertionFailure()
                                      << "frame " << frame << " written " << t << " reads as " << c.frame;
    };
    // The first hour frame by frame, then far-out frames up to the longest script time.
    for (uint64_t f = 0; f < 216000; ++f) ASSERT_TRUE(check(f));
    // An hour is 3600 * 60 = 216000 frames. From there each frame is three times the last plus 7
    // (216000, 648007, 1944028 and so on), so eight samples cover the rest of the range.
    for (uint64_t f = 216000; f < 600000000; f = f * 3 + 7) ASSERT_TRUE(check(f));
    EXPECT_EQ(desktop::timeForFrame(0), "0");
    // 30 / 60 is exactly 0.5, while 1 / 60 has no finite decimal form and is rounded to eight
    // places.
    EXPECT_EQ(desktop::timeForFrame(30), "0.5");
    EXPECT_EQ(desktop::timeForFrame(1), "0.01666667")
        << "a frame that needs digits gets only the ones it needs";
}

TEST(RecordSeed, ASeedLineNamesTheSeedAndOtherCommentsStayComments) {
    struct Case {
        const char* text;
        bool parses;
        bool hasSeed;
        uint64_t seed;
    };
    // A digit after the word seed makes the line a seed line, so "12x" is an error while "rules"
    // stays a comment. The largest 64-bit value fits and one more is refused. The same seed may be
    // repeated, but two different ones may not, and a comment behind a command names no seed.
    const Case cases[] = {
        {"# seed 42\nat 1 quit\n", true, true, 42},
        {"#seed 18446744073709551615\n", true, true, 18446744073709551615ull},
        {"# seed 7\n# seed 7\n", true, true, 7},
        {"# seed rules the run\n", true, false, 0},
        {"# seed rules\n", true, false, 0},
        {"at 1 quit # seed 5\n", true, false, 0},
        {"# seed 18446744073709551616\n", false, false, 0},
        {"# seed 12x\n", false, false, 0},
        {"# seed 1\n# seed 2\n", false, false, 0},
    };
    for (const Case& c : cases) {
        desktop::ScriptError err;
        auto s = desktop::parseScript(c.text, err);
        ASSERT_EQ(bool(s), c.parses) << c.text << " -> " << err.message;
        // A refused text has no script to look into.
        if (!s) continue;
        EXPECT_EQ(s->seed.has_value(), c.hasSeed) << c.text;
        if (c.hasSeed) {
            EXPECT_EQ(*s->seed, c.seed) << c.text;
        }
    }
}

TEST(Recorder, WritesWhatWasAppliedInOrderWithTapsForOneFramePresses) {
    // The values are the seed, the stage and the window size, which are looked for in the written
    // text below.
    Recorder rec({1234, 1, 540, 960});
    // Coordinates with many digits, so that the written decimals must be precise enough to restore
    // the same floats.
    const engine::Vec2 a(160.f, 284.444458f), b(59.2592583f, 391.111115f), c(71.1111069f, 379.259247f);
    rec.foreground(0);
    rec.down(30, a);
    rec.up(31, a);  // a tap
    rec.down(40, a);
    rec.up(42, a);  // held two frames: not a tap
    rec.down(50, b);
    rec.up(51, c);  // released elsewhere: not a tap
    rec.down(60, b);
    // Shares frame 60 with the press, so the order within one frame must survive writing and
    // reading.
    rec.move(60, c);
    rec.up(61, c);  // moved in between: not a tap
    rec.down(70, a);
    rec.background(71);
    rec.up(71, a);  // not the first thing of its frame: a tap would release before the background
    rec.pause(90);
    // Ends the recording and becomes the closing quit command at frame 100.
    rec.finish(100);
    rec.down(101, a);  // after the window closed: dropped

    const std::string text = rec.text();
    EXPECT_EQ(text.rfind("# seed 1234\n", 0), 0u) << text;
    EXPECT_NE(text.find("--window 540x960 --stage 1"), std::string::npos) << text;
    const desktop::Script script = parse(text);
    ASSERT_TRUE(script.seed);
    EXPECT_EQ(*script.seed, 1234u);

    struct Expect {
        Kind kind;
        uint64_t frame;
        engine::Vec2 point;
    };
    // Fifteen calls up to finish become fourteen commands, because the press at 30 and the release
    // at 31 merge into one tap, which carries the frame of the press.
    const Expect expected[] = {
        {Kind::Foreground, 0, {}}, {Kind::Tap, 30, a},    {Kind::Down, 40, a},        {Kind::Up, 42, a},
        {Kind::Down, 50, b},       {Kind::Up, 51, c},     {Kind::Down, 60, b},        {Kind::Move, 60, c},
        {Kind::Up, 61, c},         {Kind::Down, 70, a},   {Kind::Background, 71, {}}, {Kind::Up, 71, a},
        {Kind::Pause, 90, {}},     {Kind::Quit, 100, {}},
    };
    // ASSERT, because the loop below indexes the parsed commands by the length of the expected
    // list.
    ASSERT_EQ(script.commands.size(), std::size(expected)) << text;
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const ScriptCommand& got = script.commands[i];
        EXPECT_EQ(got.kind, expected[i].kind) << "command " << i << "\n" << text;
        EXPECT_EQ(got.frame, expected[i].frame) << "command " << i;
        // Points come back as the same floats, not merely close ones.
        EXPECT_EQ(got.x, expected[i].point.x) << "command " << i;
        EXPECT_EQ(got.y, expected[i].point.y) << "command " << i;
    }
}

TEST(Recorder, AnUnwritableFileIsRefused) {
    Recorder rec({1, 0, 16, 16});
    rec.finish(0);
    // The directory does not exist, so the file cannot be opened, and the return value has to
    // report that.
    EXPECT_FALSE(rec.writeFile("/nonexistent-dir/out.script"));
}

}  // namespace
