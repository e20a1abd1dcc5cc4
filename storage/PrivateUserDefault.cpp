/*
 * Reads and writes the saved settings and scores through one shared key-value store. A named
 * getter or setter builds the full key first, then calls the getValue or setValue overload chosen
 * by the type of its second argument, and that overload makes the store call. The generic
 * overloads add no prefix, so a key built elsewhere has to go through getKeyName first.
 */
#include "storage/PrivateUserDefault.h"

#include <cstdint>

#include "common/NumberPattern.h"
#include "engine/storage/KeyValueStore.h"

namespace morvek {

namespace {

engine::KeyValueStore& store() { return engine::KeyValueStore::instance(); }

// The low 32 bits, read as a signed value: what the store's integer entry can hold.
int low32(long long value) { return static_cast<int>(static_cast<std::uint32_t>(static_cast<std::uint64_t>(value))); }

}  // namespace

std::string PrivateUserDefault::getKeyName(const std::string& name) { return std::string(KEY_PREFIX) + "_" + name; }

std::string PrivateUserDefault::getKeyName(const std::string& pattern, int number) {
    return getKeyName(formatNumberPattern(pattern, number));
}

std::string PrivateUserDefault::getBestScoreKeyName(const std::string& pattern, int stage, int rank) {
    // For the normal pattern, stage 3 and rank 1 give "Quillbright_BestScore_StageNumber_3_1".
    // Changing this layout would make scores already saved unreachable.
    return getKeyName(pattern, stage) + "_" + std::to_string(rank);
}

bool PrivateUserDefault::getValue(const std::string& key, bool defaultValue) {
    return store().getBoolForKey(key, defaultValue);
}

int PrivateUserDefault::getValue(const std::string& key, int defaultValue) {
    return store().getIntegerForKey(key, defaultValue);
}

long long PrivateUserDefault::getValue(const std::string& key, long long defaultValue) {
    // int → long long widens with the sign.
    return store().getIntegerForKey(key, low32(defaultValue));
}

void PrivateUserDefault::setValue(const std::string& key, bool value) {
    store().setBoolForKey(key, value);
    store().flush();
}

void PrivateUserDefault::setValue(const std::string& key, int value) {
    store().setIntegerForKey(key, value);
    store().flush();
}

void PrivateUserDefault::setValue(const std::string& key, long long value) {
    // Values from -2147483648 to 2147483647 read back unchanged. Beyond that the upper bits are
    // dropped: 4294967301 is stored as 5.
    store().setIntegerForKey(key, low32(value));
    store().flush();
}

// The literal true selects the bool overload, and the flag reads true until setOpeningFlg has
// stored a value.
bool PrivateUserDefault::getOpeningFlg() { return getValue(getKeyName(OPENING_FLAG), true); }
void PrivateUserDefault::setOpeningFlg(bool flag) { setValue(getKeyName(OPENING_FLAG), flag); }

int PrivateUserDefault::getPlayCount() { return getValue(getKeyName(PLAY_COUNT), 0); }
void PrivateUserDefault::setPlayCount(int count) { setValue(getKeyName(PLAY_COUNT), count); }

int PrivateUserDefault::getLastViewDateMoreApps() { return getValue(getKeyName(LAST_VIEW_DATE_MORE_APPS), 0); }
void PrivateUserDefault::setLastViewDateMoreApps(int time) { setValue(getKeyName(LAST_VIEW_DATE_MORE_APPS), time); }

long long PrivateUserDefault::getNormalStageBestScore(int stage, int rank) {
    // The LL suffix selects the long long overload, matching the one the setter uses for its
    // score.
    return getValue(getBestScoreKeyName(NORMAL_BEST_SCORE_PATTERN, stage, rank), 0LL);
}

void PrivateUserDefault::setNormalStageBestScore(int stage, int rank, long long score) {
    setValue(getBestScoreKeyName(NORMAL_BEST_SCORE_PATTERN, stage, rank), score);
}

long long PrivateUserDefault::getPremiumStageBestScore(int stage, int rank) {
    return getValue(getBestScoreKeyName(PREMIUM_BEST_SCORE_PATTERN, stage, rank), 0LL);
}

void PrivateUserDefault::setPremiumStageBestScore(int stage, int rank, long long score) {
    setValue(getBestScoreKeyName(PREMIUM_BEST_SCORE_PATTERN, stage, rank), score);
}

}  // namespace morvek
