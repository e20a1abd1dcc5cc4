// Reading and writing typed entries, and converting between the types.
#include <sqlite3.h>

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/storage/KeyValueStore.h"

namespace engine {

namespace {

// Typed getters and setters meet here in one Entry record. A setter fills the Entry field that
// suits its type and passes it to writeLocked, which upserts one row; a getter has readLocked load
// the row, then switches on the stored type to convert it to the one asked for. The prepared
// statements and the connection are shared state, so the mutex is held from before a statement is
// bound until it has been reset. The helpers below do the conversions and report text or numbers
// that have no sensible value, which lets the getters fall back to the caller's default.
constexpr const char* STORE_TAG = "storage";

// Succeeds only when the number spans the whole text: "42" gives 42, while "42x", " 42" and "+42"
// give nothing. A value beyond 64 bits also gives nothing, through the error code.
std::optional<int64_t> parseInteger(std::string_view text) {
    int64_t v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// Follows the same whole-text rule as parseInteger, but takes fractions and exponents too, so
// "1e3" gives 1000. std::from_chars ignores the locale, so the decimal separator is a point on
// every device.
std::optional<double> parseReal(std::string_view text) {
    double v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return v;
}

// Saturates instead of wrapping: 3000000000 becomes 2147483647, where a plain cast would turn it
// negative.
int32_t clampToInt32(int64_t v) {
    if (v > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
    if (v < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// Truncation toward zero, clamped; NaN has no integer value.
std::optional<int32_t> realToInt32(double v) {
    // Must come before the range tests: NaN fails both comparisons and would reach the cast, which
    // is undefined for it.
    if (std::isnan(v)) return std::nullopt;
    // Both limits are exact as doubles, so whatever passes these two tests fits the cast.
    // 2147483647.5 stops here, while -3.9 goes on and becomes -3.
    if (v >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (v <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

// T selects the precision: std::to_chars writes the fewest digits that read back to the same T, so
// callers must pass the type the value was set with. The shortest form of a double needs about 24
// characters, well within the buffer.
template <typename T>
std::string shortestText(T v) {
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string();
}

}  // namespace

// The caller must hold mutex_. True means `out` holds a value; a missing key, a failed read and an
// unusable store all come back as false.
bool KeyValueStore::readLocked(const std::string& key, Entry& out) {
    ensureOpenLocked();
    // Still null after ensureOpenLocked only if the in-memory fallback failed to open as well.
    if (!select_) return false;
    sqlite3_bind_text(select_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    bool found = false;
    // One step is enough, because key is the primary key and at most one row can match.
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        // The number is cast unchecked, so it may match no enumerator; the getters handle that
        // with the return after their switch.
        out.type = Type(sqlite3_column_int(select_, 0));
        switch (sqlite3_column_type(select_, 1)) {
            case SQLITE_INTEGER:
                out.integer = sqlite3_column_int64(select_, 1);
                // Lets a Float or Double row whose value is held as an integer still read
                // correctly: a stored 3 is returned as 3.0.
                out.real = double(out.integer);
                found = true;
                break;
            case SQLITE_FLOAT:
                out.real = sqlite3_column_double(select_, 1);
                found = true;
                break;
            case SQLITE_TEXT: {
                const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(select_, 1));
                // The byte count is asked for after the text, as SQLite advises, and keeps any
                // embedded NUL characters. The copy is needed because SQLite's buffer dies at the
                // reset below.
                out.text.assign(text ? text : "", size_t(sqlite3_column_bytes(select_, 1)));
                found = true;
                break;
            }
            default:  // NULL or BLOB: not something a set wrote; the caller's default stands
                break;
        }
    } else if (rc != SQLITE_DONE) {
        logMessage(LogLevel::Warn, STORE_TAG, "reading \"%s\" from %s failed: %s", key.c_str(), path_.c_str(),
                   sqlite3_errmsg(db_));
    }
    // Reset ends the read and makes the statement ready for the next key. It keeps the bindings,
    // hence the separate clear. Both come after the log call, which needs the error text of the
    // failed step.
    sqlite3_reset(select_);
    sqlite3_clear_bindings(select_);
    return found;
}

// The caller must hold mutex_. `type` decides which single field of `value` is stored; the others
// are ignored.
bool KeyValueStore::writeLocked(const std::string& key, Type type, const Entry& value) {
    ensureOpenLocked();
    if (!upsert_) return false;
    sqlite3_bind_text(upsert_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    sqlite3_bind_int(upsert_, 2, int(type));
    switch (type) {
        case Type::Bool:
        case Type::Integer:
            sqlite3_bind_int64(upsert_, 3, value.integer);
            break;
        case Type::Float:
        case Type::Double:
            sqlite3_bind_double(upsert_, 3, value.real);
            break;
        case Type::String:
            sqlite3_bind_text(upsert_, 3, value.text.data(), int(value.text.size()), SQLITE_TRANSIENT);
            break;
    }
    // Autocommit: this one statement is a whole transaction, synced before step returns.
    const int rc = sqlite3_step(upsert_);
    if (rc != SQLITE_DONE) {
        logMessage(LogLevel::Warn, STORE_TAG, "storing \"%s\" in %s failed: %s", key.c_str(), path_.c_str(),
                   sqlite3_errmsg(db_));
    }
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    return rc == SQLITE_DONE;
}

bool KeyValueStore::getBoolForKey(const std::string& key, bool defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e;
    if (!readLocked(key, e)) return defaultValue;
    switch (e.type) {
        case Type::Bool:
        case Type::Integer:
            return e.integer != 0;
        case Type::Float:
        case Type::Double:
            return e.real != 0.0;
        case Type::String:
            // The words are tried first, since parseReal rejects them. Otherwise "0" and "0.0" are
            // false, "2" is true, and "yes" gives the default.
            if (e.text == "true") return true;
            if (e.text == "false") return false;
            if (auto v = parseReal(e.text)) return *v != 0.0;
            return defaultValue;
    }
    // Reached when the stored type number matches no enumerator.
    return defaultValue;
}

int32_t KeyValueStore::getIntegerForKey(const std::string& key, int32_t defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e;
    if (!readLocked(key, e)) return defaultValue;
    switch (e.type) {
        case Type::Bool:
        case Type::Integer:
            return clampToInt32(e.integer);
        case Type::Float:
        case Type::Double:
            return realToInt32(e.real).value_or(defaultValue);
        case Type::String:
            // Integer parsing goes first to stay exact. "2.7" fails it at the point and becomes 2
            // through parseReal; a 20-digit number overflows 64 bits, also falls through to
            // parseReal, and is clamped.
            if (auto v = parseInteger(e.text)) return clampToInt32(*v);
            if (auto v = parseReal(e.text)) return realToInt32(*v).value_or(defaultValue);
            if (e.text == "true") return 1;
            if (e.text == "false") return 0;
            return defaultValue;
    }
    return defaultValue;
}

double KeyValueStore::getDoubleForKey(const std::string& key, double defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e;
    if (!readLocked(key, e)) return defaultValue;
    switch (e.type) {
        case Type::Bool:
        case Type::Integer:
            return double(e.integer);
        case Type::Float:
        case Type::Double:
            return e.real;
        case Type::String:
            if (auto v = parseReal(e.text)) return *v;
            if (e.text == "true") return 1.0;
            if (e.text == "false") return 0.0;
            return defaultValue;
    }
    return defaultValue;
}

float KeyValueStore::getFloatForKey(const std::string& key, float defaultValue) {
    // Takes no lock itself: getDoubleForKey locks mutex_, which is not recursive, so locking here
    // too would deadlock. Widening the default to double and back leaves it unchanged.
    return float(getDoubleForKey(key, double(defaultValue)));
}

std::string KeyValueStore::getStringForKey(const std::string& key, const std::string& defaultValue) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e;
    if (!readLocked(key, e)) return defaultValue;
    switch (e.type) {
        case Type::Bool:
            return e.integer != 0 ? "true" : "false";
        case Type::Integer:
            return std::to_string(e.integer);
        case Type::Float:
            // Narrowing first matters: 0.1f held as a double would print as 0.10000000149011612,
            // but as a float it prints as "0.1".
            return shortestText(float(e.real));
        case Type::Double:
            return shortestText(e.real);
        case Type::String:
            return e.text;
    }
    return defaultValue;
}

bool KeyValueStore::hasKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e;
    // Ignores the stored type, so a key can exist here while a getter still returns its default,
    // for instance for the text "abc" read as a number.
    return readLocked(key, e);
}

bool KeyValueStore::setBoolForKey(const std::string& key, bool value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e;
    e.integer = value ? 1 : 0;
    return writeLocked(key, Type::Bool, e);
}

bool KeyValueStore::setIntegerForKey(const std::string& key, int32_t value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e;
    e.integer = value;
    return writeLocked(key, Type::Integer, e);
}

bool KeyValueStore::setFloatForKey(const std::string& key, float value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e;
    e.real = double(value);  // exact: every float is a double
    return writeLocked(key, Type::Float, e);
}

bool KeyValueStore::setDoubleForKey(const std::string& key, double value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e;
    e.real = value;
    return writeLocked(key, Type::Double, e);
}

bool KeyValueStore::setStringForKey(const std::string& key, const std::string& value) {
    std::lock_guard<std::mutex> lock(mutex_);
    Entry e;
    e.text = value;
    return writeLocked(key, Type::String, e);
}

// Deleting a key that does not exist also returns true, because the statement completes normally
// with no row removed.
bool KeyValueStore::deleteValueForKey(const std::string& key) {
    std::lock_guard<std::mutex> lock(mutex_);
    ensureOpenLocked();
    if (!delete_) return false;
    sqlite3_bind_text(delete_, 1, key.data(), int(key.size()), SQLITE_TRANSIENT);
    const int rc = sqlite3_step(delete_);
    if (rc != SQLITE_DONE) {
        logMessage(LogLevel::Warn, STORE_TAG, "deleting \"%s\" from %s failed: %s", key.c_str(),
                   path_.c_str(), sqlite3_errmsg(db_));
    }
    sqlite3_reset(delete_);
    sqlite3_clear_bindings(delete_);
    return rc == SQLITE_DONE;
}

}  // namespace engine
