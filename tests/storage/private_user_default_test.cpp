/*
 * Checks that PrivateUserDefault's static getters and setters keep their values in the
 * process-wide KeyValueStore under fixed key names. The fixture opens that store on a file in a
 * fresh temporary directory, so the tests can write through one class and look at the raw entries
 * through the other. Scores are followed through their narrowing to 32 bits, and closing and
 * reopening the same file shows which values reached the disk. The store must be open before a
 * test body runs and closed before its directory is deleted.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "engine/storage/KeyValueStore.h"
#include "storage/PrivateUserDefault.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;
using morvek::PrivateUserDefault;

// Each test starts on a store file of its own, as on a first start.
class PrivateUserDefaultTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "morvek-pud-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs a writable buffer, and tmpl holds the
        // real directory name only after this call. A failure here skips the test body, but
        // TearDown still runs, with dir_ empty.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        ASSERT_TRUE(store().openAt(file()));
    }
    void TearDown() override {
        // The store is a singleton that outlives the fixture, so its connection has to go before
        // the file under it does.
        store().close();
        std::error_code ec;
        // The error_code overload reports a failed removal through ec instead of throwing out of
        // TearDown.
        fs::remove_all(dir_, ec);
    }
    static KeyValueStore& store() { return KeyValueStore::instance(); }
    std::string file() const { return (dir_ / "save.sqlite").string(); }
    // The next start of the program: the connection is dropped and the file read afresh.
    void restart() {
        store().close();
        // A failed ASSERT returns from this helper only; the calling test goes on to its own
        // checks.
        ASSERT_TRUE(store().openAt(file()));
    }
    fs::path dir_;
};

TEST_F(PrivateUserDefaultTest, FirstStartReadsTheDefaults) {
    EXPECT_TRUE(PrivateUserDefault::getOpeningFlg());
    EXPECT_EQ(PrivateUserDefault::getPlayCount(), 0);
    EXPECT_EQ(PrivateUserDefault::getLastViewDateMoreApps(), 0);
    for (int stage = 1; stage <= 3; ++stage) {
        for (int rank = 1; rank <= 3; ++rank) {
            EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(stage, rank), 0) << stage << "/" << rank;
            EXPECT_EQ(PrivateUserDefault::getPremiumStageBestScore(stage, rank), 0) << stage << "/" << rank;
        }
    }
}

TEST_F(PrivateUserDefaultTest, KeysCarryThePrefixStageAndRank) {
    PrivateUserDefault::setNormalStageBestScore(12, 3, 777);
    PrivateUserDefault::setPremiumStageBestScore(12, 3, 888);
    PrivateUserDefault::setOpeningFlg(false);
    PrivateUserDefault::setPlayCount(4);
    PrivateUserDefault::setLastViewDateMoreApps(1378684800);
    EXPECT_EQ(store().getIntegerForKey("Quillbright_BestScore_StageNumber_12_3"), 777);
    EXPECT_EQ(store().getIntegerForKey("Quillbright_BestScore_StageNumber_Premium_12_3"), 888);
    EXPECT_TRUE(store().hasKey("Quillbright_OpeningFlag"));
    // The default passed is the opposite of the value written, so a missing entry could not pass
    // for a stored false.
    EXPECT_FALSE(store().getBoolForKey("Quillbright_OpeningFlag", true));
    EXPECT_EQ(store().getIntegerForKey("Quillbright_playCount"), 4);
    EXPECT_EQ(store().getIntegerForKey("Quillbright_LastViewDateMoreApps"), 1378684800);
    // Stage 1 rank 2 and stage 12 rank 1 stay apart from stage 11 rank 2 and stage 1 rank 21.
    PrivateUserDefault::setNormalStageBestScore(1, 21, 5);
    // The score 5 sits under a key ending in 1_21, this read uses 12_1. Without the underscore
    // between the numbers both would end in 121 and this would return 5.
    EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(12, 1), 0);
    EXPECT_EQ(PrivateUserDefault::getBestScoreKeyName(PrivateUserDefault::NORMAL_BEST_SCORE_PATTERN, 2, -1),
              "Quillbright_BestScore_StageNumber_2_-1");
}

TEST_F(PrivateUserDefaultTest, ScoresKeepOnlyTheirLow32BitsSignExtended) {
    struct Case {
        long long written, read;
    };
    // Values wrap modulo 4294967296: 3000000000 has its top low-word bit set and reads as
    // 3000000000 - 4294967296 = -1294967296, while INT64_MIN has an all-zero low word. The last
    // two rows sit either side of the sign change.
    const Case cases[] = {
        {4294967296LL + 5, 5},
        {3000000000LL, -1294967296LL},
        {10000, 10000},
        {-1, -1},
        {INT64_MIN, 0},
        {0x7fffffffLL, 0x7fffffffLL},
        {0x80000000LL, -2147483648LL},
    };
    for (const Case& c : cases) {
        PrivateUserDefault::setNormalStageBestScore(1, 1, c.written);
        EXPECT_EQ(PrivateUserDefault::getNormalStageBestScore(1, 1), c.read) << c.written;
        EXPECT_EQ(store().getIntegerForKey("Quillbright_BestScore_StageNumber_1_1"), int32_t(c.read));
    }
    // The default of a 64-bit read is cut the same way.
    EXPECT_EQ(PrivateUserDefault::getValue("Quillbright_missing", 4294967296LL + 7), 7);
    EXPECT_EQ(PrivateUserDefault::getValue("Quillbright_missing", 3000000000LL), -1294967296LL);
}

TEST_F(PrivateUserDefaultTest, EveryWriteSurvivesARestart) {
    struct Case {
        const char* what;
        std::function<void()> write;
        std::function<bool()> readBack;
    };
    // Each value written differs from its first-start default, so a lost write cannot read back as
    // a success. The cases share one file but use separate entries.
    const Case cases[] = {
        {"opening flag", [] { PrivateUserDefault::setOpeningFlg(false); },
         [] { return !PrivateUserDefault::getOpeningFlg(); }},
        {"play count", [] { PrivateUserDefault::setPlayCount(41); },
         [] { return PrivateUserDefault::getPlayCount() == 41; }},
        {"last view date", [] { PrivateUserDefault::setLastViewDateMoreApps(1400000000); },
         [] { return PrivateUserDefault::getLastViewDateMoreApps() == 1400000000; }},
        {"normal best", [] { PrivateUserDefault::setNormalStageBestScore(2, 1, 9876); },
         [] { return PrivateUserDefault::getNormalStageBestScore(2, 1) == 9876; }},
        {"premium best", [] { PrivateUserDefault::setPremiumStageBestScore(3, 2, 10000); },
         [] { return PrivateUserDefault::getPremiumStageBestScore(3, 2) == 10000; }},
    };
    for (const Case& c : cases) {
        c.write();
        restart();
        EXPECT_TRUE(c.readBack()) << c.what;
    }
}

}  // namespace
