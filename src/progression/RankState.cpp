/*
 * Turns the saved preferences into rank values that callers can calculate with. A caller gets the
 * rank from CurrentRank first and passes it to the other reads, which build their keys from it
 * through RankKey. Nothing is kept between calls, so a bad value warns again at each read. Name
 * passes on what the store answers, without a check.
 */
#include "progression/RankState.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/Log.h"
#include "platform/prefs/PrefsStore.h"
#include "progression/NumberText.h"

namespace game {

namespace {

constexpr float kFirstRunRequired[RankState::kRankCount] = {1000.0f, 1000.0f, 1500.0f, 1500.0f};

// The float at `key`, or NaN when the key is there with another type (a get
// of the wrong type answers the fallback).
float StoredFloat(const platform::PrefsStore& prefs, const std::string& key) {
    return prefs.GetFloat(key, std::numeric_limits<float>::quiet_NaN());
}

}  // namespace

std::string RankState::RankKey(int rank, const char* suffix) {
    return "Rank_" + NumberText::Decimal(rank) + suffix;
}

std::string RankState::Name(const platform::PrefsStore& prefs, int rank) {
    return prefs.GetString(RankKey(rank, "_Name"));
}

int RankState::CurrentRank(const platform::PrefsStore& prefs, platform::Log& log) {
    // A missing key and a value of another type both read as 0, which becomes rank 1 with the
    // warning; a saved 9 becomes 4.
    const int rank = prefs.GetInt("currentRank", 0);
    if (rank >= 1 && rank <= kRankCount) {
        return rank;
    }
    const int used = std::clamp(rank, 1, kRankCount);
    log.Warning("Saved \"currentRank\" is " + NumberText::Decimal(rank) +
                ", not a rank from 1 to 4 (or not an int); rank " + NumberText::Decimal(used) + " is used");
    return used;
}

float RankState::Progress(const platform::PrefsStore& prefs, platform::Log& log, int rank) {
    const std::string key = RankKey(rank, "_progress");
    // A rank without stored progress counts as 0 without a warning; past this check the missing
    // key would read as NaN and be reported as a bad value.
    if (!prefs.HasKey(key)) {
        return 0.0f;
    }
    const float progress = StoredFloat(prefs, key);
    // The finite test is needed for infinity, which would pass the comparison with 0.
    if (std::isfinite(progress) && progress >= 0.0f) {
        return progress;
    }
    log.Warning("Saved \"" + key + "\" is " +
                (std::isfinite(progress) ? NumberText::Shortest(progress)
                 : std::isnan(progress)  ? std::string("not a number (or not a float)")
                                         : std::string("infinite")) +
                ", not a progress of 0 or more; 0 is used");
    return 0.0f;
}

float RankState::Required(const platform::PrefsStore& prefs, platform::Log& log, int rank) {
    const std::string key = RankKey(rank, "_progress_required");
    // The clamp keeps the index inside the table whatever rank is passed: rank 3 reads index 2,
    // which is 1500.
    const float fallback = kFirstRunRequired[std::clamp(rank, 1, kRankCount) - 1];
    const float required = StoredFloat(prefs, key);
    // Zero is refused because Fill divides by this value. A missing key arrives here as NaN, so
    // unlike in Progress it does warn.
    if (std::isfinite(required) && required > 0.0f) {
        return required;
    }
    log.Warning("Saved \"" + key + "\" is not a requirement above 0 (or not a float); " +
                NumberText::Shortest(fallback) + " is used");
    return fallback;
}

}  // namespace game
