/*
 * Checks the parser for the desktop program's command line, which returns an optional set of
 * options and fills err when it refuses the arguments. The tests cover the defaults, a long line
 * of accepted values and a table of lines to refuse.
 */
#include <gtest/gtest.h>

#include "desktop/Options.h"

using desktop::parseOptions;

TEST(Options, DefaultsAreAPortraitWindowAtTheTitle) {
    std::string err;
    auto o = parseOptions({}, err);
    ASSERT_TRUE(o);
    EXPECT_FALSE(o->headless);
    EXPECT_EQ(o->windowWidth, 540);
    EXPECT_EQ(o->windowHeight, 960);
    EXPECT_EQ(o->stage, 0);
    EXPECT_FALSE(o->maxSeconds);
    EXPECT_FALSE(o->drawEveryFrame);
}

TEST(Options, ReadsEveryValue) {
    std::string err;
    auto o = parseOptions({"--headless", "--window", "640x960", "--stage", "2", "--script", "s.txt",
                           "--max-seconds", "12.5", "--seed", "42", "--save-dir", "/tmp/x", "--report",
                           "r.json", "--draw-every-frame"},
                          err);
    ASSERT_TRUE(o) << err;
    EXPECT_TRUE(o->headless);
    EXPECT_EQ(o->windowWidth, 640);
    EXPECT_EQ(o->stage, 2);
    EXPECT_EQ(o->scriptFile, "s.txt");
    EXPECT_DOUBLE_EQ(*o->maxSeconds, 12.5);
    EXPECT_EQ(*o->seed, 42u);
    EXPECT_EQ(o->saveDir, "/tmp/x");
    EXPECT_EQ(o->reportFile, "r.json");
    EXPECT_TRUE(o->drawEveryFrame);
}

TEST(Options, RejectsBadValues) {
    // Stage 0 is refused as an argument although it is the default without one. An option at the
    // end without its value fails, as does --headless together with --record. --draw-every-frame
    // is refused alone but accepted among the options of the test above.
    const std::vector<std::vector<std::string>> cases = {
        {"--window", "540"}, {"--window", "0x960"},  {"--window", "540x"},     {"--stage", "4"},
        {"--stage", "0"},    {"--stage", "x"},       {"--max-seconds", "-1"},  {"--seed", "-3"},
        {"--bogus"},         {"--script"},           {"--headless", "--record", "r.txt"},
        {"--draw-every-frame"},
    };
    for (const auto& args : cases) {
        std::string err;
        EXPECT_FALSE(parseOptions(args, err)) << args[0];
        EXPECT_FALSE(err.empty()) << args[0];
    }
}
