// The game's saved settings and records, over the engine's key-value store.
//
// Every key is "Quillbright_" + name; numbered keys fill a name pattern with one integer;
// best-score keys append "_" + rank. Every write is flushed to disk before the setter returns.
// 64-bit values are kept in the store's 32-bit integer entries: only the low 32 bits are
// written, and a read sign-extends them (the default given for a read is cut the same way).
// Main thread only; the class has no state of its own.
#pragma once

#include <string>

namespace morvek {

class PrivateUserDefault {
public:
    static constexpr const char* KEY_PREFIX = "Quillbright";

    static constexpr const char* OPENING_FLAG = "OpeningFlag";
    static constexpr const char* PLAY_COUNT = "playCount";
    static constexpr const char* LAST_VIEW_DATE_MORE_APPS = "LastViewDateMoreApps";
    static constexpr const char* NORMAL_BEST_SCORE_PATTERN = "BestScore_StageNumber_%d";
    static constexpr const char* PREMIUM_BEST_SCORE_PATTERN = "BestScore_StageNumber_Premium_%d";

    static constexpr float PLAYER_SPEED = 240.f;
    static constexpr float PLAYER_JUMP_INIT_ACCELL = 150.f;
    static constexpr float PLAYER_JUMP_FACTOR = 3.f;

    // ---- keys ------------------------------------------------------------------------------
    // "Quillbright_" + name.
    static std::string getKeyName(const std::string& name);
    // "Quillbright_" + pattern filled with number.
    static std::string getKeyName(const std::string& pattern, int number);
    // getKeyName(pattern, stage) + "_" + rank.
    static std::string getBestScoreKeyName(const std::string& pattern, int stage, int rank);

    // ---- generic access (complete keys) ----------------------------------------------------
    static bool getValue(const std::string& key, bool defaultValue);
    static int getValue(const std::string& key, int defaultValue);
    static long long getValue(const std::string& key, long long defaultValue);
    static void setValue(const std::string& key, bool value);
    static void setValue(const std::string& key, int value);
    static void setValue(const std::string& key, long long value);

    // ---- settings --------------------------------------------------------------------------
    static bool getOpeningFlg();  // default true
    static void setOpeningFlg(bool flag);
    static int getPlayCount();  // default 0
    static void setPlayCount(int count);
    // Calendar time (seconds since the epoch) the maker's app page was last opened; default 0.
    static int getLastViewDateMoreApps();
    static void setLastViewDateMoreApps(int time);

    // ---- records: rank 1 is the best; default 0 -------------------------------------------
    static long long getNormalStageBestScore(int stage, int rank);
    static void setNormalStageBestScore(int stage, int rank, long long score);
    static long long getPremiumStageBestScore(int stage, int rank);
    static void setPremiumStageBestScore(int stage, int rank, long long score);

    // ---- fixed tuning, not stored ----------------------------------------------------------
    static float getPlayerSpeed() { return PLAYER_SPEED; }
    static float getPlayerJumpInitAccell() { return PLAYER_JUMP_INIT_ACCELL; }
    static float getPlayerJumpFactor() { return PLAYER_JUMP_FACTOR; }
};

}  // namespace morvek
