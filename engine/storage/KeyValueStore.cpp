// Opening, checking and recovering the store's file.
#include "engine/storage/KeyValueStore.h"

#include <sqlite3.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "engine/core/FileUtils.h"
#include "engine/core/Log.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* STORE_TAG = "storage";
constexpr const char* IN_MEMORY = ":memory:";
constexpr int BUSY_TIMEOUT_MS = 2000;

// Rollback journal rather than WAL: the store is written a handful of times per stage, so the
// cost of a full sync per commit does not matter, while a rollback-journal database is one
// file at rest (no -wal/-shm beside it), which keeps setting a damaged store aside a single
// rename. synchronous=FULL syncs the journal and the database before a commit returns, so a set
// survives a crash or kill right after it returns.
constexpr const char* SETUP_SQL =
    "PRAGMA journal_mode=DELETE;"
    "PRAGMA synchronous=FULL;"
    "CREATE TABLE IF NOT EXISTS kv(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value);";

bool isDamage(int code) {
    const int primary = code & 0xff;
    return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT ||
           primary == SQLITE_READONLY;
}

// "<path>.corrupt-<n>" for the first n with no file of that name.
std::string asideName(const std::string& path) {
    for (int n = 1;; ++n) {
        std::string candidate = path + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (!fs::exists(candidate, ec) && !ec) return candidate;
    }
}

}  // namespace

KeyValueStore& KeyValueStore::instance() {
    static KeyValueStore store;
    return store;
}

KeyValueStore::~KeyValueStore() {
    closeLocked();
}

bool KeyValueStore::openAt(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
    return openLocked(path);
}

void KeyValueStore::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    closeLocked();
}

std::string KeyValueStore::getPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return path_;
}

bool KeyValueStore::flush() {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    return db_ != nullptr && path_ != IN_MEMORY;
}

void KeyValueStore::ensureOpenLocked() {
    if (db_) return;
    openLocked(FileUtils::instance().getWritablePath() + DEFAULT_FILE_NAME);
}

void KeyValueStore::closeLocked() {
    for (sqlite3_stmt** stmt : {&select_, &upsert_, &delete_}) {
        sqlite3_finalize(*stmt);
        *stmt = nullptr;
    }
    if (db_) sqlite3_close_v2(db_);
    db_ = nullptr;
    path_.clear();
}

int KeyValueStore::tryOpen(const std::string& path, std::string& fault) {
    int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK) {
        fault = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
        closeLocked();
        return rc;
    }
    sqlite3_busy_timeout(db_, BUSY_TIMEOUT_MS);
    // The first statements read the header and the schema: that is where a file that is not a
    // database, or a damaged one, shows itself.
    char* message = nullptr;
    rc = sqlite3_exec(db_, SETUP_SQL, nullptr, nullptr, &message);
    if (rc == SQLITE_OK) {
        sqlite3_free(message);
        message = nullptr;
        std::string verdict;
        // The full check, not quick_check: a key index that has lost rows passes the quick
        // check, and then every read and write of those keys fails as "malformed" for the whole
        // session. The store holds a few dozen rows, so the full check costs nothing.
        rc = sqlite3_exec(
            db_, "PRAGMA integrity_check;",
            [](void* out, int, char** values, char**) {
                auto* text = static_cast<std::string*>(out);
                if (values[0] && std::strcmp(values[0], "ok") != 0 && text->empty()) *text = values[0];
                return 0;
            },
            &verdict, &message);
        if (rc == SQLITE_OK && !verdict.empty()) {
            fault = "failed the integrity check: " + verdict;
            closeLocked();
            return SQLITE_CORRUPT;
        }
    }
    if (rc != SQLITE_OK) {
        fault = message ? message : sqlite3_errstr(rc);
        sqlite3_free(message);
        closeLocked();
        return rc;
    }
    if (!prepareStatements(fault)) {
        closeLocked();
        return SQLITE_CORRUPT;
    }
    // A file SQLite may only read (a write-format number from a newer format, or no write
    // permission) opens and reads well, and then every set fails for the whole session.
    if (sqlite3_db_readonly(db_, "main") == 1) {
        fault = "cannot be written (a read-only file, or a file format newer than this SQLite)";
        closeLocked();
        return SQLITE_READONLY;
    }
    path_ = path;
    return SQLITE_OK;
}

bool KeyValueStore::prepareStatements(std::string& fault) {
    struct Stmt {
        sqlite3_stmt** out;
        const char* sql;
    };
    const Stmt stmts[] = {
        {&select_, "SELECT type, value FROM kv WHERE key = ?1"},
        {&upsert_,
         "INSERT INTO kv(key, type, value) VALUES(?1, ?2, ?3) "
         "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value"},
        {&delete_, "DELETE FROM kv WHERE key = ?1"},
    };
    for (const Stmt& s : stmts) {
        if (sqlite3_prepare_v2(db_, s.sql, -1, s.out, nullptr) != SQLITE_OK) {
            // A kv table from something else (other columns) fails here.
            fault = std::string("has an unexpected schema: ") + sqlite3_errmsg(db_);
            return false;
        }
    }
    return true;
}

void KeyValueStore::openInMemory() {
    std::string fault;
    if (tryOpen(IN_MEMORY, fault) != SQLITE_OK) {
        logMessage(LogLevel::Error, STORE_TAG, "cannot even open an in-memory store (%s); values are lost",
                   fault.c_str());
    }
}

bool KeyValueStore::openLocked(const std::string& path) {
    std::error_code ec;
    const fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent, ec);  // a failure shows up as CANTOPEN

    std::string fault;
    const int rc = tryOpen(path, fault);
    if (rc == SQLITE_OK) return true;

    if (!isDamage(rc) || !fs::is_regular_file(path, ec)) {
        logMessage(LogLevel::Error, STORE_TAG, "cannot open %s (%s); values last this session only",
                   path.c_str(), fault.c_str());
        openInMemory();
        return false;
    }

    // Keep the damaged file (and a journal that belonged to it) for inspection; never delete.
    const std::string aside = asideName(path);
    fs::rename(path, aside, ec);
    if (ec) {
        logMessage(LogLevel::Error, STORE_TAG,
                   "%s is unusable (%s) and cannot be moved aside (%s); values last this session only",
                   path.c_str(), fault.c_str(), ec.message().c_str());
        openInMemory();
        return false;
    }
    const std::string journal = path + "-journal";
    if (fs::exists(journal, ec)) fs::rename(journal, aside + "-journal", ec);

    std::string freshFault;
    if (tryOpen(path, freshFault) != SQLITE_OK) {
        logMessage(LogLevel::Error, STORE_TAG,
                   "%s is unusable (%s), moved to %s, and a fresh store cannot be created (%s); "
                   "values last this session only",
                   path.c_str(), fault.c_str(), aside.c_str(), freshFault.c_str());
        openInMemory();
        return false;
    }
    logMessage(LogLevel::Error, STORE_TAG, "%s is unusable (%s); moved it to %s and started a fresh store",
               path.c_str(), fault.c_str(), aside.c_str());
    return true;
}

}  // namespace engine
