/*
 * Feeds short script texts to parseScript and checks the commands or the error that come back. A
 * good text gives a list sorted by time, each command with its frame at 60 a second and its source
 * line; a bad one gives an empty result and fills the ScriptError. The time conversion is also
 * checked by itself through frameForTime.
 */
#include <gtest/gtest.h>

#include "desktop/Script.h"

using desktop::ScriptCommand;
using desktop::ScriptError;
using desktop::parseScript;

TEST(Script, ParsesEveryCommandWithItsFrame) {
    const std::string text =
        "# a comment line\n"
        "\n"
        "at 0 tap 160 240   # trailing comment\n"
        "at 1.0 down 10 20\n"
        "at 1.5 move -4.5 20\n"
        "at 2 up 10 20\n"
        "at 2.25 shot out.png\n"
        "at 3 background\n"
        "at 3.5 foreground\n"
        "at 4 quit\n";
    ScriptError err;
    auto s = parseScript(text, err);
    ASSERT_TRUE(s) << err.line << ": " << err.message;
    ASSERT_EQ(s->commands.size(), 8u);
    struct Expect { ScriptCommand::Kind kind; uint64_t frame; int line; };
    // Frames are seconds times 60: 2.25 gives 135 and 3.5 gives 210.
    const Expect expected[] = {
        {ScriptCommand::Kind::Tap, 0, 3},         {ScriptCommand::Kind::Down, 60, 4},
        {ScriptCommand::Kind::Move, 90, 5},       {ScriptCommand::Kind::Up, 120, 6},
        {ScriptCommand::Kind::Shot, 135, 7},      {ScriptCommand::Kind::Background, 180, 8},
        {ScriptCommand::Kind::Foreground, 210, 9}, {ScriptCommand::Kind::Quit, 240, 10},
    };
    // The size check above has to stop the test first, or this loop could index past the end.
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_EQ(s->commands[i].kind, expected[i].kind) << i;
        EXPECT_EQ(s->commands[i].frame, expected[i].frame) << i;
        EXPECT_EQ(s->commands[i].line, expected[i].line) << i;
    }
    EXPECT_FLOAT_EQ(s->commands[2].x, -4.5f);
    EXPECT_EQ(s->commands[4].file, "out.png");
}

TEST(Script, CommandsAreOrderedByTimeKeepingFileOrderForTies) {
    ScriptError err;
    // The quit comes first in the text but last in time. The tap and the shot share second 1 and
    // must keep their order.
    auto s = parseScript("at 2 quit\nat 1 tap 1 1\nat 1 shot a.png\n", err);
    ASSERT_TRUE(s);
    EXPECT_EQ(s->commands[0].kind, ScriptCommand::Kind::Tap);
    EXPECT_EQ(s->commands[1].kind, ScriptCommand::Kind::Shot);
    EXPECT_EQ(s->commands[2].kind, ScriptCommand::Kind::Quit);
}

TEST(Script, FrameBoundariesDoNotSufferFromRounding) {
    // 0.1 × 60 is 6.000000000000001 in doubles; it must still be frame 6.
    EXPECT_EQ(desktop::frameForTime(0.1), 6u);
    EXPECT_EQ(desktop::frameForTime(1.0 / 60.0), 1u);
    // A time between two frames goes to the later one: 0.001 * 60 = 0.06 becomes frame 1, so a
    // command does not run before its time.
    EXPECT_EQ(desktop::frameForTime(0.001), 1u);
    EXPECT_EQ(desktop::frameForTime(0), 0u);
}

TEST(Script, BadLinesAreReportedWithTheirNumber) {
    struct Case { const char* text; int line; const char* fragment; };
    // The fragments are parts of the message, so the rest of the wording may change. Numbers that
    // parse can still be refused: nan and 1e30 are bad points, a negative or infinite time is a
    // bad time.
    const Case cases[] = {
        {"tap 1 2\n", 1, "expected 'at"},
        {"at\n", 1, "expected 'at T COMMAND'"},
        {"# ok\nat x tap 1 2\n", 2, "bad time"},
        {"at -1 tap 1 2\n", 1, "bad time"},
        {"at 1 jump 1 2\n", 1, "unknown command"},
        {"at 1 tap 1\n", 1, "takes X Y"},
        {"at 1 tap 1 2 3\n", 1, "takes X Y"},
        {"at 1 tap 1 nan\n", 1, "bad point"},
        {"at 1 tap 1e30 2\n", 1, "bad point"},
        {"at 1 shot\n", 1, "a file name"},
        {"at 1 shot out.jpg\n", 1, "must end in .png"},
        {"at 1 quit now\n", 1, "no operands"},
        {"at inf quit\n", 1, "bad time"},
    };
    for (const Case& c : cases) {
        // A new error for each case keeps a line or message from the case before from passing the
        // check.
        ScriptError err;
        EXPECT_FALSE(parseScript(c.text, err)) << c.text;
        EXPECT_EQ(err.line, c.line) << c.text;
        EXPECT_NE(err.message.find(c.fragment), std::string::npos) << c.text << " -> " << err.message;
    }
}
