/*
 * Checks the way from the game's free host functions to whichever host object is installed, and
 * what the desktop host then does with each call. One helper makes all the calls in a fixed order,
 * and the tests install a recording host, a partial one or a bare one to see what arrives. The
 * installed host is a global pointer, so every fixture test ends by putting the default back. The
 * remaining tests cover the system browser launcher and the encoding of links.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <functional>
#include <string>
#include <vector>

#include "bridge/DesktopHost.h"
#include "bridge/HostServices.h"
#include "bridge/HostSettings.h"
#include "bridge/NativeInterface.h"
#include "engine/core/Log.h"
#include "engine/scene/Director.h"

namespace {

using morvek::DesktopHost;
using morvek::HostArg;
using morvek::HostCall;

// Mixes Japanese text, a percent sign, a star, spaces and a hash, so a change anywhere on the way
// to the recorded call would show.
const std::string JAPANESE_SHARE = "ステージ1を 98% クリア★ #Quillbright";

// Every host function once, with the frame counter advanced between calls.
void callEverything() {
    engine::Director* director = engine::Director::getInstance();
    // The order is part of the tests: a call's place in this list is the frame number expected for
    // it in the record, from 0 to 12. The score does not fit in 32 bits, so narrowing it would be
    // noticed.
    const std::vector<std::function<void()>> calls = {
        [] { setWindowSize(320.f, 568.f); },
        [] { onSceneEnter(1); },
        [] { rankingShowLeaderBoard(1); },
        [] { rankingReportScore(9876543210123LL, 3); },
        [] { launchWebView("morvek_appinfo"); },
        [] { launchTwitterWithMessage(JAPANESE_SHARE.c_str()); },
        [] { launchTwitterWithImage(nullptr, "/tmp/tweet_img.png"); },
        [] { showReviewPopup(); },
        [] { reportFlurryWithGameCount(7); },
        [] { reportFlurryWithEvent("T_HELP"); },
        [] { showWallAd(); },
        [] { showInterstitialAdWithCount(7); },
        [] { showInterstitialAdEveryTime(); },
    };
    for (const auto& call : calls) {
        call();
        director->mainLoop(1.f / 60.f, false);
    }
}

class HostTest : public ::testing::Test {
protected:
    // A new director starts its frame count at 0, the frame expected for the first recorded call.
    void SetUp() override { engine::Director::resetInstance(); }
    void TearDown() override {
        // The hosts are locals of the test bodies and already gone here, so the pointer goes back
        // to the default before the director is reset. The log sink may likewise hold references
        // to a test's locals.
        morvek::setHostServices(nullptr);
        engine::setLogSink({});
        engine::Director::resetInstance();
    }
};

TEST_F(HostTest, DesktopHostRecordsEveryCallInOrder) {
    DesktopHost host;
    morvek::setHostServices(&host);
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogLevel, const std::string& tag, const std::string& line) {
        // Keeps only the bridge's own lines, as the sink receives every tag.
        if (tag == "NativeInterface") lines.push_back(line);
    });
    callEverything();

    using A = std::vector<HostArg>;
    // Whole numbers are recorded as 64-bit integers and floats as doubles. The null message of
    // launchTwitterWithImage, at frame 6, arrives as an empty string.
    const std::vector<HostCall> expected = {
        {0, "setWindowSize", A{320.0, 568.0}},
        {1, "onSceneEnter", A{std::int64_t(1)}},
        {2, "rankingShowLeaderBoard", A{std::int64_t(1)}},
        {3, "rankingReportScore", A{std::int64_t(9876543210123LL), std::int64_t(3)}},
        {4, "launchWebView", A{std::string("morvek_appinfo")}},
        {5, "launchTwitterWithMessage", A{JAPANESE_SHARE}},
        {6, "launchTwitterWithImage", A{std::string(), std::string("/tmp/tweet_img.png")}},
        {7, "showReviewPopup", A{}},
        {8, "reportFlurryWithGameCount", A{std::int64_t(7)}},
        {9, "reportFlurryWithEvent", A{std::string("T_HELP")}},
        {10, "showWallAd", A{}},
        {11, "showInterstitialAdWithCount", A{std::int64_t(7)}},
        {12, "showInterstitialAdEveryTime", A{}},
    };
    // Must stop the test on a mismatch, because the loop below indexes both lists by the same
    // number.
    ASSERT_EQ(host.calls().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(host.calls()[i], expected[i]) << morvek::describeHostCall(host.calls()[i]);
    }
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines[1], "host: onSceneEnter(1)");
    EXPECT_EQ(lines[3], "host: rankingReportScore(9876543210123, 3)");
    EXPECT_EQ(lines[4], "host: launchWebView(\"morvek_appinfo\")");
}

// The host-side names of the two advertising calls differ from the game-side ones.
TEST_F(HostTest, CallsReachTheHostMethodsByTheirHostNames) {
    // Three methods are overridden; the other ten calls land in the base class, which does
    // nothing, so exactly three names are expected, in call order.
    struct Recorder : morvek::HostServices {
        std::vector<std::string> names;
        void showOptionalAd(int) override { names.push_back("showOptionalAd"); }
        void showOptionalAdRank() override { names.push_back("showOptionalAdRank"); }
        void rankingReportScore(long long score, int board) override {
            names.push_back("rankingReportScore " + std::to_string(score) + " " + std::to_string(board));
        }
    } recorder;
    morvek::setHostServices(&recorder);
    callEverything();
    EXPECT_EQ(recorder.names, (std::vector<std::string>{"rankingReportScore 9876543210123 3", "showOptionalAd",
                                                        "showOptionalAdRank"}));
}

// The base class can be used as it is, with every method doing nothing. Reaching the end is the
// whole check.
TEST_F(HostTest, HostWithoutServicesIgnoresEveryCall) {
    morvek::HostServices bare;
    morvek::setHostServices(&bare);
    callEverything();
    SUCCEED();
}

TEST_F(HostTest, DefaultHostIsHeadlessDesktopHost) {
    morvek::setHostServices(nullptr);
    EXPECT_EQ(&morvek::hostServices(), &morvek::defaultDesktopHost());
    EXPECT_TRUE(morvek::defaultDesktopHost().isHeadless());
}

TEST_F(HostTest, BrowserOpensOnlyWhenNotHeadless) {
    DesktopHost host;
    std::vector<std::string> opened;
    // Notes the URL and, through the comma operator, returns true as a launcher that succeeded
    // would.
    host.setUrlOpener([&](const std::string& url) { return opened.push_back(url), true; });
    morvek::setHostServices(&host);

    launchWebView("morvek_appinfo");
    launchTwitterWithMessage("hi");
    EXPECT_TRUE(opened.empty()) << "headless: nothing outside the program starts";

    // From here links are passed to the opener. The unknown page name opens nothing, and the image
    // tweet opens with its text alone, without the file path, so four calls give three URLs. In
    // the encoded message the percent sign becomes %25, a space %20, the ampersand %26, and each
    // Japanese character its three UTF-8 bytes.
    host.setHeadless(false);
    launchWebView("morvek_appinfo");
    launchWebView("no_such_page");
    launchTwitterWithMessage("98% クリア★ a&b");
    launchTwitterWithImage("pic", "/tmp/tweet_img.png");
    EXPECT_EQ(opened, (std::vector<std::string>{
                          morvek::APP_INFO_URL,
                          std::string(morvek::TWEET_INTENT_URL) +
                              "98%25%20%E3%82%AF%E3%83%AA%E3%82%A2%E2%98%85%20a%26b",
                          std::string(morvek::TWEET_INTENT_URL) + "pic",
                      }));
    // Two calls made while headless plus four after it.
    EXPECT_EQ(host.calls().size(), 6u) << "every call is recorded, opened or not";
}

// The launcher gets the URL as one argument, untouched by any shell.
TEST(DesktopHostBrowser, XdgOpenGetsTheUrlAsOneArgument) {
    namespace fs = std::filesystem;
    // mkdtemp replaces the six X characters in place, so it needs a writable string, and dir must
    // be read from it afterwards.
    std::string tmpl = (fs::temp_directory_path() / "morvek-xdg-XXXXXX").string();
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    const fs::path dir = tmpl;
    const fs::path out = dir / "argv.txt";
    {
        // The inner block closes the file before it is run: Linux refuses to execute a file that
        // is still open for writing.
        std::ofstream script(dir / "xdg-open");
        // The script writes its argument count and its first argument, so a URL split in two would
        // show as a count other than 1.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << out.string() << "'\n";
    }
    fs::permissions(dir / "xdg-open", fs::perms::owner_all);
    const char* savedPath = std::getenv("PATH");
    // Copied before setenv, which may invalidate the pointer that getenv returned.
    const std::string saved = savedPath ? savedPath : "";
    // The directory goes first in PATH, so this script is found ahead of an installed xdg-open.
    setenv("PATH", (dir.string() + ":" + saved).c_str(), 1);

    // A shell would expand the dollar and backtick parts and split the text at the semicolon and
    // the ampersand.
    const std::string url = "https://example.org/?q=$(touch /tmp/x) `id`;a&b";
    const bool started = DesktopHost::openWithSystemBrowser(url);
    // Restored before the assertion, which would otherwise leave the test early with the changed
    // PATH still set for later tests.
    setenv("PATH", saved.c_str(), 1);
    ASSERT_TRUE(started);
    std::string got;
    // The script may still be running when the launcher returns, so its output is polled for up to
    // 200 × 10 ms, about two seconds.
    for (int i = 0; i < 200 && got.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::ifstream in(out);
        std::getline(in, got);
    }
    EXPECT_EQ(got, "1|" + url);
    fs::remove_all(dir);
}

TEST(HostSettings, StoreLinkCarriesTheShareCampaign) {
    EXPECT_EQ(morvek::storeLink(),
              "https://play.google.com/store/apps/details?id=com.morvek.quillbright"
              "&utm_source=Share&utm_medium=Share&utm_campaign=Share");
    // Letters, digits and the four marks - . _ ~ stay as they are; other bytes become a percent
    // sign and two uppercase hex digits, so a slash gives %2F.
    EXPECT_EQ(morvek::percentEncode("AZaz09-._~"), "AZaz09-._~");
    EXPECT_EQ(morvek::percentEncode("/?=+"), "%2F%3F%3D%2B");
}

}  // namespace
