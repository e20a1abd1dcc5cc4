// Saves survive the process being killed at any moment: a child writes records and flags through
// the game's setters and acknowledges each returned write; it is killed with SIGKILL after a
// random delay, and the store it leaves must open without being set aside as damaged and hold
// every acknowledged write (or the one in flight). The same store is reused from kill to kill,
// so later rounds open files with a hot journal left by the previous kill.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/storage/KeyValueStore.h"
#include "game/GameScene.h"
#include "storage/PrivateUserDefault.h"
#include "tests/reliability/ChildProcess.h"
#include "tests/reliability/SaveSequence.h"

namespace {

namespace fs = std::filesystem;
using savetest::SLOT_COUNT;
using savetest::SLOTS;

constexpr int WRITER_KILLS = 200;
// Kill delays are drawn from [0, this]: the short end lands while the child starts and opens or
// creates the store, the long end after a few dozen synced writes.
constexpr int MAX_WRITER_KILL_DELAY_US = 50000;
// Longest wait for a writer's first acknowledged write (a slow sanitizer build under load).
constexpr int WRITER_READY_TIMEOUT_MS = 10000;
constexpr int GAME_KILLS = 10;
constexpr unsigned KILL_SEED = 20240611;
// The idle stage-1 run's result screen has stored the score and counted the play by 18.3 s.
constexpr double GAME_QUIT_SECONDS = 19.0;

class SaveCrash : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "morvek-save-crash-XXXXXX").string();
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void TearDown() override {
        engine::KeyValueStore::instance().close();
        if (!HasFailure()) {
            std::error_code ec;
            fs::remove_all(dir_, ec);
        } else {
            std::cerr << "store and child logs kept in " << dir_ << "\n";
        }
    }

    fs::path savePath() const { return dir_ / "save" / engine::KeyValueStore::DEFAULT_FILE_NAME; }

    // Files the store set aside as damaged ("<file>.corrupt-<n>").
    int asideCount() const {
        int count = 0;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(dir_ / "save", ec))
            if (e.path().filename().string().find(".corrupt-") != std::string::npos) ++count;
        return count;
    }

    // Opens the store the child left, as the next launch would. Fails the test when it was
    // unusable or set aside.
    void openLeftStore(const std::string& when) {
        ASSERT_TRUE(engine::KeyValueStore::instance().openAt(savePath().string())) << when;
        ASSERT_EQ(engine::KeyValueStore::instance().getPath(), savePath().string()) << when;
        ASSERT_EQ(asideCount(), 0) << when << ": the store was found damaged and set aside";
    }

    fs::path dir_;
};

// The last acknowledged write number in the child's output (first - 1 when none), checking the
// lines count up from `first` without a gap.
int64_t lastAcknowledged(const std::string& output, int64_t first) {
    std::istringstream in(output);
    int64_t expected = first;
    for (std::string line; std::getline(in, line);) {
        EXPECT_EQ(line, std::to_string(expected)) << "acknowledgements out of order";
        ++expected;
    }
    return expected - 1;
}

TEST_F(SaveCrash, WriterKilledAtRandomMomentsKeepsEveryReturnedWrite) {
    // What each slot is known to hold (nullopt: never written).
    std::array<std::optional<int64_t>, SLOTS.size()> held{};
    std::mt19937 random(KILL_SEED);
    std::uniform_int_distribution<int> delay(0, MAX_WRITER_KILL_DELAY_US);
    int64_t next = 1;
    int withoutAck = 0, inFlightKept = 0, hotJournals = 0;
    int64_t acknowledged = 0;

    // A writer that ends on its own first: its every write is there (the check itself works).
    {
        reliability::ChildProcess child;
        ASSERT_TRUE(child.start({MORVEK_SAVE_WRITER, (dir_ / "save").string(), "1", std::to_string(2 * SLOT_COUNT)},
                                (dir_ / "writer.log").string()))
            << child.errorText();
        const int status = child.finish();
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << child.errorText();
        ASSERT_EQ(lastAcknowledged(child.output(), 1), 2 * SLOT_COUNT);
        openLeftStore("after a writer that ended");
        for (int64_t n = SLOT_COUNT + 1; n <= 2 * SLOT_COUNT; ++n) {
            EXPECT_EQ(savetest::read(SLOTS[savetest::slotOf(n)]), savetest::valueOf(n)) << "write " << n;
            held[savetest::slotOf(n)] = savetest::valueOf(n);
        }
        engine::KeyValueStore::instance().close();
        next = 2 * SLOT_COUNT + 1;
    }

    const auto started = std::chrono::steady_clock::now();
    for (int round = 0; round < WRITER_KILLS && !HasFailure(); ++round) {
        const int64_t first = next;
        // Round 0 kills at once (before any write can return); odd rounds count their delay from
        // the first acknowledged write, so however slow the machine (a sanitizer build under load
        // starts the writer slowly) half the kills land among the writes.
        const int delayUs = round == 0 ? 0 : delay(random);
        reliability::ChildProcess child;
        ASSERT_TRUE(child.start({MORVEK_SAVE_WRITER, (dir_ / "save").string(), std::to_string(first)},
                                (dir_ / "writer.log").string()))
            << child.errorText();
        if (round % 2 == 1) child.waitForLine(std::chrono::milliseconds(WRITER_READY_TIMEOUT_MS));
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        child.kill();
        const int status = child.finish();
        const std::string when = "round " + std::to_string(round) + " (killed after " + std::to_string(delayUs) + " us)";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << when << ": " << child.errorText();

        const int64_t last = lastAcknowledged(child.output(), first);
        const int64_t inFlight = last + 1;
        if (last < first) ++withoutAck;
        acknowledged += last - first + 1;
        std::error_code ec;
        if (fs::exists(savePath().string() + "-journal", ec)) ++hotJournals;

        openLeftStore(when);
        for (int64_t n = first; n <= last; ++n) held[savetest::slotOf(n)] = savetest::valueOf(n);
        for (std::size_t s = 0; s < SLOTS.size(); ++s) {
            const std::optional<int64_t> value = savetest::read(SLOTS[s]);
            const bool isInFlightSlot = savetest::slotOf(inFlight) == s;
            if (value == held[s]) continue;
            if (isInFlightSlot && value == savetest::valueOf(inFlight)) {
                ++inFlightKept;
                held[s] = value;
                continue;
            }
            ADD_FAILURE() << when << ": " << savetest::keyOf(SLOTS[s]) << " holds "
                          << (value ? std::to_string(*value) : "nothing") << ", expected "
                          << (held[s] ? std::to_string(*held[s]) : "nothing")
                          << (isInFlightSlot ? " or " + std::to_string(savetest::valueOf(inFlight)) : "")
                          << " (last acknowledged write " << last << ")";
        }
        engine::KeyValueStore::instance().close();
        // The in-flight number is never reused, so a slot's values keep increasing.
        next = inFlight + 1;
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::cout << WRITER_KILLS << " kills in " << seconds << " s: " << acknowledged << " acknowledged writes, "
              << withoutAck << " kills before the first, " << hotJournals << " hot journals left, "
              << inFlightKept << " in-flight writes found committed\n";
    // Both ends of the delay range must have been reached, or the rounds test less than they say.
    EXPECT_GT(withoutAck, 0) << "no kill landed before the first write returned";
    EXPECT_GE(WRITER_KILLS - withoutAck, WRITER_KILLS / 2) << "most kills landed before any write returned";
}

// The real program, a stage run that ends and stores its score, killed late in the run (where the
// result screen writes the records and the play count): every next launch finds its store clean,
// and the records are either not yet written or the run's score.
TEST_F(SaveCrash, GameKilledAtRandomMomentsLeavesAStoreThatOpensClean) {
    if (!fs::is_directory(MORVEK_BUILD_ASSET_DIR "/images")) GTEST_SKIP() << "needs the generated assets";
    const fs::path script = dir_ / "run.txt";
    // An idle stage-1 run: the tap starts it, it falls into the first pit, the result screen
    // stores the score and counts the play, then the program quits.
    std::ofstream(script) << "at 1.0 tap 160 284\nat " << GAME_QUIT_SECONDS << " quit\n";
    const fs::path report = dir_ / "report.json";
    const std::vector<std::string> argv = {MORVEK_PROGRAM, "--headless", "--stage", "1", "--script", script.string(),
                                           "--save-dir", (dir_ / "save").string(), "--report", report.string(),
                                           "--seed", "1"};
    auto uncutRun = [&](const std::string& when) -> int64_t {
        reliability::ChildProcess game;
        EXPECT_TRUE(game.start(argv, (dir_ / "game.log").string())) << game.errorText();
        const int status = game.finish();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << when << ": " << game.errorText();
        std::ifstream in(report);
        const nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
        EXPECT_FALSE(r.is_discarded()) << when << ": no report";
        if (r.is_discarded()) return 0;
        EXPECT_EQ(r.value("exit", ""), "quit") << when;
        return r["best_scores"]["1"][0].get<int64_t>();
    };

    // One run to the end: its score and how long the program takes to get there.
    const auto started = std::chrono::steady_clock::now();
    const int64_t score = uncutRun("the first run");
    const auto runTime = std::chrono::steady_clock::now() - started;
    ASSERT_GT(score, 0) << "the idle run stored no best score";

    std::mt19937 random(KILL_SEED);
    // The writes come in the run's last tenth; kills are spread over its second half.
    const auto runUs = std::chrono::duration_cast<std::chrono::microseconds>(runTime).count();
    std::uniform_int_distribution<long long> delay(runUs / 2, runUs);
    int playCount = 1;
    int killedAfterWrites = 0;
    for (int round = 0; round < GAME_KILLS && !HasFailure(); ++round) {
        const long long delayUs = delay(random);
        reliability::ChildProcess game;
        ASSERT_TRUE(game.start(argv, (dir_ / "game.log").string())) << game.errorText();
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs));
        game.kill();
        game.finish();
        const std::string when = "kill " + std::to_string(round) + " after " + std::to_string(delayUs) + " us";
        openLeftStore(when);
        for (int rank = 1; rank <= morvek::GameScene::BEST_RANKS; ++rank) {
            const int64_t best = morvek::PrivateUserDefault::getNormalStageBestScore(1, rank);
            EXPECT_TRUE(best == 0 || best == score) << when << ": rank " << rank << " holds " << best;
        }
        // The count of plays only grows, by at most the one run that was cut.
        const int count = morvek::PrivateUserDefault::getPlayCount();
        EXPECT_TRUE(count == playCount || count == playCount + 1) << when << ": play count " << count;
        if (count > playCount) ++killedAfterWrites;
        playCount = count;
        engine::KeyValueStore::instance().close();
    }
    std::cout << GAME_KILLS << " kills of a " << runUs / 1000 << " ms run; " << killedAfterWrites
              << " after the result screen's writes\n";
    EXPECT_EQ(uncutRun("the run after the kills"), score);
    openLeftStore("after the last run");
}

}  // namespace
