/*
 * Exercises the SQLite-backed KeyValueStore against real files in a scratch folder: round trips,
 * conversions between types, awkward keys, a killed writer and damaged files. The store is a
 * process-wide singleton, so the fixture closes it after each test and a test opens it on its own
 * file. Reopening before reading makes values come through a new open of the file. Warnings from
 * the storage module are collected, so tests can check that damage is reported and that normal use
 * stays quiet.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <vector>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

namespace {

namespace fs = std::filesystem;
using engine::KeyValueStore;

// Binary mode and stream iterators keep every byte, whitespace and nuls included. A file that
// cannot be opened reads as an empty string.
std::string readAll(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// Replaces the whole file. The temporary stream is destroyed at the end of the statement, so the
// bytes are written out before the function returns.
void writeAll(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// A store file in a scratch folder; error lines from the storage module are collected.
class KeyValueStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "morvek-kv-XXXXXX").string();
        // mkdtemp replaces the X characters in place and so needs the string's own writable
        // buffer; the folder name is taken from it afterwards.
        ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
        dir_ = tmpl;
        file_ = dir_ / "store.sqlite";
        // The sink captures this fixture, so TearDown has to detach it before the object goes
        // away.
        engine::setLogSink([this](engine::LogLevel level, const std::string& tag, const std::string& line) {
            if (tag == "storage" && level >= engine::LogLevel::Warn) errors_.push_back(line);
        });
    }
    // The store is closed before its folder is deleted. The error_code form of remove_all keeps a
    // failed cleanup from throwing.
    void TearDown() override {
        kv().close();
        engine::setLogSink({});
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    static KeyValueStore& kv() { return KeyValueStore::instance(); }
    // A failed assertion here returns from this helper only; the calling test records the failure
    // and carries on.
    void reopen() { ASSERT_TRUE(kv().openAt(file_.string())); }

    fs::path dir_, file_;
    std::vector<std::string> errors_;
};

// Floats are compared exactly, not within a tolerance: the smallest denormal and 0.1f would both
// expose a store that rounds on the way to disk or back.
TEST_F(KeyValueStoreTest, EachTypeRoundTripsThroughReopen) {
    reopen();
    const float tiny = std::numeric_limits<float>::denorm_min();
    // The length is given because the text contains a nul, where construction from a plain C
    // string would stop. It counts bytes: 3 + 1 + 6 + 1 and two for the accented letter make 13.
    const std::string binaryText("nul\0inside \xc3\xa9", 13);
    ASSERT_TRUE(kv().setBoolForKey("b", true));
    ASSERT_TRUE(kv().setIntegerForKey("imax", std::numeric_limits<int32_t>::max()));
    ASSERT_TRUE(kv().setIntegerForKey("imin", std::numeric_limits<int32_t>::min()));
    ASSERT_TRUE(kv().setFloatForKey("f", 0.1f));
    ASSERT_TRUE(kv().setFloatForKey("ftiny", tiny));
    ASSERT_TRUE(kv().setDoubleForKey("d", 0.1));
    ASSERT_TRUE(kv().setStringForKey("s", binaryText));
    ASSERT_TRUE(kv().setStringForKey("empty", ""));
    reopen();
    EXPECT_TRUE(kv().getBoolForKey("b", false));
    EXPECT_EQ(kv().getIntegerForKey("imax"), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(kv().getIntegerForKey("imin"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(kv().getFloatForKey("f"), 0.1f);
    EXPECT_EQ(kv().getFloatForKey("ftiny"), tiny);
    EXPECT_EQ(kv().getDoubleForKey("d"), 0.1);
    EXPECT_EQ(kv().getStringForKey("s"), binaryText);
    EXPECT_EQ(kv().getStringForKey("empty", "default"), "");
    EXPECT_TRUE(kv().hasKey("empty"));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KeyValueStoreTest, MissingAndDeletedKeysGiveTheDefault) {
    reopen();
    EXPECT_EQ(kv().getBoolForKey("none", true), true);
    EXPECT_EQ(kv().getIntegerForKey("none", -7), -7);
    EXPECT_EQ(kv().getFloatForKey("none", 2.5f), 2.5f);
    EXPECT_EQ(kv().getStringForKey("none", "dflt"), "dflt");
    ASSERT_TRUE(kv().setIntegerForKey("gone", 5));
    // Deleting has to make the key look as if it had never been set: hasKey is false and the
    // getter returns the caller's default again.
    ASSERT_TRUE(kv().deleteValueForKey("gone"));
    EXPECT_FALSE(kv().hasKey("gone"));
    EXPECT_EQ(kv().getIntegerForKey("gone", -1), -1);
    ASSERT_TRUE(kv().setStringForKey("gone", "back as text"));  // a key may change type
    EXPECT_EQ(kv().getStringForKey("gone"), "back as text");
}

TEST_F(KeyValueStoreTest, ReadingAsAnotherTypeConverts) {
    reopen();
    using Setter = std::function<void()>;
    // One stored value and what the four getters should make of it, whatever type it was written
    // as.
    struct Case {
        const char* what;
        Setter set;
        bool asBool;
        int32_t asInt;
        double asDouble;
        const char* asString;
    };
    // To an integer, fractions are cut towards zero (-2.75 gives -2) and values out of range are
    // clamped (3e10 gives the largest int32). 0.1f keeps its float error when read as a double but
    // prints as the short "0.1". Text converts only if the whole of it is a number or a boolean
    // word, so "12abc" does not become 12.
    const Case cases[] = {
        {"bool true", [] { kv().setBoolForKey("k", true); }, true, 1, 1.0, "true"},
        {"int -3", [] { kv().setIntegerForKey("k", -3); }, true, -3, -3.0, "-3"},
        {"int 0", [] { kv().setIntegerForKey("k", 0); }, false, 0, 0.0, "0"},
        {"float -2.75", [] { kv().setFloatForKey("k", -2.75f); }, true, -2, -2.75, "-2.75"},
        {"float 0.1", [] { kv().setFloatForKey("k", 0.1f); }, true, 0, double(0.1f), "0.1"},
        {"double 3e10", [] { kv().setDoubleForKey("k", 3e10); }, true, std::numeric_limits<int32_t>::max(),
         3e10, "3e+10"},
        {"text 42", [] { kv().setStringForKey("k", "42"); }, true, 42, 42.0, "42"},
        {"text 1.5", [] { kv().setStringForKey("k", "1.5"); }, true, 1, 1.5, "1.5"},
        {"text false", [] { kv().setStringForKey("k", "false"); }, false, 0, 0.0, "false"},
        // Not a number: the defaults below (true, 99, 9.0) come back.
        {"text 12abc", [] { kv().setStringForKey("k", "12abc"); }, true, 99, 9.0, "12abc"},
    };
    // Rows share the key "k", so each set also replaces a value that may be of another type.
    for (const Case& c : cases) {
        c.set();
        // The defaults true, 99 and 9.0 differ from the converted values in most rows, so a getter
        // that gave up on a convertible value is noticed there.
        EXPECT_EQ(kv().getBoolForKey("k", true), c.asBool) << c.what;
        EXPECT_EQ(kv().getIntegerForKey("k", 99), c.asInt) << c.what;
        EXPECT_DOUBLE_EQ(kv().getDoubleForKey("k", 9.0), c.asDouble) << c.what;
        EXPECT_EQ(kv().getStringForKey("k"), c.asString) << c.what;
    }
}

TEST_F(KeyValueStoreTest, KeysAndValuesAreStoredLiterally) {
    reopen();
    // Quotes, a statement terminator, format directives and a parameter placeholder would change
    // the meaning of SQL or of a format string if keys were pasted into it.
    const std::vector<std::string> keys = {
        "it's", "\"quoted\"", "x'); DROP TABLE kv; --", "%s%n", "?1", "",
    };
    for (size_t i = 0; i < keys.size(); ++i) {
        ASSERT_TRUE(kv().setStringForKey(keys[i], keys[i] + "' OR '1'='1")) << keys[i];
    }
    reopen();
    for (const std::string& key : keys) EXPECT_EQ(kv().getStringForKey(key), key + "' OR '1'='1") << key;
    // Lookup matches the whole key: "it" is a prefix of the stored "it's" and must not be found.
    EXPECT_FALSE(kv().hasKey("it"));
}

// A set must be on disk when it returns: the writer is killed at once, with no chance to
// close, flush or run destructors.
TEST_F(KeyValueStoreTest, ValueSurvivesTheWriterBeingKilled) {
    reopen();
    // An earlier value is written first, so reading 4242 later proves that the child's overwrite
    // reached the file, not just an insert.
    ASSERT_TRUE(kv().setIntegerForKey("score", 1));
    kv().close();  // an SQLite connection must not cross fork()

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    // The child opens its own connection and uses no assertions; if a call fails there, the parent
    // sees it as a wrong value after reopening.
    if (child == 0) {
        KeyValueStore::instance().openAt(file_.string());
        KeyValueStore::instance().setIntegerForKey("score", 4242);
        KeyValueStore::instance().setStringForKey("name", "after kill");
        raise(SIGKILL);
        _exit(1);  // not reached
    }
    int status = 0;
    // Waiting ensures that the writer is gone before the file is opened again. The status check
    // rules out a child that crashed or exited in some other way.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;

    reopen();
    EXPECT_EQ(kv().getIntegerForKey("score"), 4242);
    EXPECT_EQ(kv().getStringForKey("name"), "after kill");
}

// A file that cannot be used is renamed with its bytes intact, one line is logged and an empty
// store takes its place, so opening still succeeds.
TEST_F(KeyValueStoreTest, DamagedFilesAreSetAsideAndDefaultsRead) {
    // Garbage, a real store whose pages after the first were overwritten, and a database from
    // something else with a table of the same name.
    std::string garbage;
    // The pattern is fixed, so runs are repeatable. It starts with byte 7, whereas an SQLite file
    // starts with the letter S.
    for (int i = 0; i < 3000; ++i) garbage.push_back(char((i * 131 + 7) % 251));
    auto damagedStore = [&]() {
        kv().openAt(file_.string());
        // 400 values of 100 bytes make about 40 kB, enough to spread over many pages, so there is
        // plenty to overwrite past the first 4096 bytes.
        for (int i = 0; i < 400; ++i) {
            std::string key = "k";  // appended, not `"k" + ...`: GCC 12 -O3 reports a false -Wrestrict
            key += std::to_string(i);
            kv().setStringForKey(key, std::string(100, 'v'));
        }
        kv().close();
        std::string bytes = readAll(file_);
        // The first 4096 bytes stay intact, header included, so the file still looks like a
        // database and the damage lies further in.
        for (size_t i = 4096; i < bytes.size(); ++i) bytes[i] = char(0xA5);
        return bytes;
    };
    auto foreignStore = [&]() {
        if (std::system("command -v sqlite3 >/dev/null 2>&1") != 0) return std::string();
        // damagedStore leaves its file behind, already holding a table called kv; CREATE TABLE
        // would fail on it. Braced initialisers are evaluated left to right, so that file exists
        // by the time this runs.
        fs::remove(file_);
        const std::string cmd = "sqlite3 '" + file_.string() + "' 'CREATE TABLE kv(a, b);'";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
        std::string bytes = readAll(file_);
        fs::remove(file_);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
    };
    const std::vector<Case> cases = {
        {"garbage", garbage},
        {"overwritten pages", damagedStore()},
        {"foreign schema", foreignStore()},
    };
    int n = 0;
    for (const Case& c : cases) {
        if (c.bytes.empty()) continue;  // the sqlite3 shell is not installed
        // Files set aside earlier stay in the folder, so the suffix grows with each case that
        // actually runs: .corrupt-1, then .corrupt-2.
        ++n;
        // Cleared for each case, so the count of one below refers to this file's damage alone.
        errors_.clear();
        writeAll(file_, c.bytes);
        EXPECT_TRUE(kv().openAt(file_.string())) << c.what;
        EXPECT_EQ(kv().getIntegerForKey("k1", -1), -1) << c.what;
        const fs::path aside = file_.string() + ".corrupt-" + std::to_string(n);
        ASSERT_TRUE(fs::exists(aside)) << c.what;
        EXPECT_EQ(readAll(aside), c.bytes) << c.what;
        ASSERT_EQ(errors_.size(), 1u) << c.what;
        EXPECT_NE(errors_[0].find(file_.string()), std::string::npos) << errors_[0];
        // The fresh store works and is on disk.
        EXPECT_TRUE(kv().setIntegerForKey("k1", 7));
        // Opening the replacement again must find the value just written, which shows that it is a
        // proper file and not a store held in memory.
        reopen();
        EXPECT_EQ(kv().getIntegerForKey("k1"), 7) << c.what;
        kv().close();
        fs::remove(file_);
    }
}

TEST_F(KeyValueStoreTest, EmptyFileIsAFreshStoreNotDamage) {
    writeAll(file_, "");
    reopen();
    EXPECT_TRUE(kv().setBoolForKey("ok", true));
    // .corrupt-1 is the first name used when a file is set aside, so its absence means the file
    // was opened where it stood.
    EXPECT_FALSE(fs::exists(file_.string() + ".corrupt-1"));
    EXPECT_TRUE(errors_.empty());
}

TEST_F(KeyValueStoreTest, DefaultFileLivesInTheWritableFolder) {
    engine::FileUtils::instance().setWritablePath((dir_ / "save").string());
    // With the store closed and no openAt call, the next set has to open the default file by
    // itself. The "save" folder has not been created by the test either, so finding the file there
    // shows that the folder was made on the way.
    kv().close();
    ASSERT_TRUE(kv().setIntegerForKey("x", 3));
    EXPECT_EQ(kv().getPath(), (dir_ / "save" / KeyValueStore::DEFAULT_FILE_NAME).string());
    EXPECT_TRUE(fs::exists(dir_ / "save" / KeyValueStore::DEFAULT_FILE_NAME));
    EXPECT_TRUE(kv().flush());
    kv().close();
    engine::FileUtils::instance().setWritablePath("");
}

}  // namespace
