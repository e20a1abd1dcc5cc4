// Typed key-value storage (settings, progress, scores) in one SQLite file.
//
// Life cycle: instance() opens nothing; the first get or set opens
// FileUtils::getWritablePath() + DEFAULT_FILE_NAME (created when missing). openAt() switches to
// another file at once (tests, --save-dir); close() drops the connection and the next use opens
// the default file again.
//
// Durability: every set or delete is its own transaction, committed with synchronous=FULL
// before the call returns, so a value survives the process being killed right afterwards.
// flush() therefore has nothing left to write; it exists for callers that batch their intent.
//
// Damage: a file that is not a database, fails SQLite's integrity check, lacks our table or
// cannot be written is renamed to "<file>.corrupt-<n>" (the first free n; never deleted), a
// fresh store is created in its place, and one error line names the file and the fault. If even that fails the store
// lives in memory for the session. Every get returns its default when the key is missing.
//
// Types: each entry remembers the type it was set with. Reading it as another type converts:
// numbers to bool are "non-zero", bool to numbers 0/1, real to integer truncates toward zero
// (clamped to 32 bits), numbers to text are the shortest text that reads back the same, and text
// to a number or bool parses the whole text ("true"/"false" too) or gives the default.
// Thread-safe (one mutex), though the game uses it from the main thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

class KeyValueStore {
public:
    static constexpr const char* DEFAULT_FILE_NAME = "morvek.sqlite";

    static KeyValueStore& instance();

    // Closes the current store and opens (or creates) `path`, setting a damaged file aside.
    // False when the file could not be used and the store fell back to memory.
    bool openAt(const std::string& path);
    void close();
    // The file in use, or empty before the first use / after close().
    std::string getPath() const;

    bool getBoolForKey(const std::string& key, bool defaultValue = false);
    int32_t getIntegerForKey(const std::string& key, int32_t defaultValue = 0);
    float getFloatForKey(const std::string& key, float defaultValue = 0.0f);
    double getDoubleForKey(const std::string& key, double defaultValue = 0.0);
    std::string getStringForKey(const std::string& key, const std::string& defaultValue = {});
    bool hasKey(const std::string& key);

    // Each returns once the value is committed to disk (or, after a fallback, to memory);
    // false, after one warning line, when it could not be stored.
    bool setBoolForKey(const std::string& key, bool value);
    bool setIntegerForKey(const std::string& key, int32_t value);
    bool setFloatForKey(const std::string& key, float value);
    bool setDoubleForKey(const std::string& key, double value);
    bool setStringForKey(const std::string& key, const std::string& value);
    bool deleteValueForKey(const std::string& key);
    // Every set is already committed; true while the store is usable.
    bool flush();

    KeyValueStore(const KeyValueStore&) = delete;
    KeyValueStore& operator=(const KeyValueStore&) = delete;

private:
    // Stored in the `type` column; values never change once files exist.
    enum class Type : int { Bool = 1, Integer = 2, Float = 3, Double = 4, String = 5 };
    // One stored value: `integer` for Bool/Integer, `real` for Float/Double, `text` for String.
    struct Entry {
        Type type = Type::String;
        int64_t integer = 0;
        double real = 0.0;
        std::string text;
    };

    KeyValueStore() = default;
    ~KeyValueStore();

    void ensureOpenLocked();
    bool openLocked(const std::string& path);
    void closeLocked();
    // Opens `path` and checks it. Returns an SQLite result code; on failure fills `fault` and
    // leaves db_ closed. Damage (not a database, corrupt, foreign schema) is SQLITE_NOTADB or
    // SQLITE_CORRUPT.
    int tryOpen(const std::string& path, std::string& fault);
    bool prepareStatements(std::string& fault);
    void openInMemory();
    bool readLocked(const std::string& key, Entry& out);
    bool writeLocked(const std::string& key, Type type, const Entry& value);

    mutable std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* delete_ = nullptr;
    std::string path_;  // empty while closed; ":memory:" after a fallback
};

}  // namespace engine
