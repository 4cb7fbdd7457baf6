#pragma once

#include <string>

namespace platform {
class Log;
class PrefsStore;
}  // namespace platform

namespace game {

// Reads the saved rank state for the screens that show or change it (the
// start screen's rank block, the info panel, the score screen). A save that
// was edited by hand can hold a rank number out of range, or a progress that
// is negative, not a number, infinite or of another type: each read says so
// in one warning naming the key and answers a value the screens can use
// (rank clamped into 1..4, progress 0, requirement its first-run value), so
// a bad save never stops the count or the next level. Nothing is written
// back here; the next store of that rank's progress replaces the bad value.
class RankState {
public:
    static constexpr int kRankCount = 4;

    // "Rank_" + rank + suffix: RankKey(2, "_progress") is "Rank_2_progress".
    static std::string RankKey(int rank, const char* suffix = "");
    static int CurrentRank(const platform::PrefsStore& prefs, platform::Log& log);
    static float Progress(const platform::PrefsStore& prefs, platform::Log& log, int rank);
    static float Required(const platform::PrefsStore& prefs, platform::Log& log, int rank);
    // The rank's saved name ("THE CIRCLES"), as every screen that names the
    // rank shows it.
    static std::string Name(const platform::PrefsStore& prefs, int rank);
    // The bar's fill for progress p of requirement q; the image clamps it.
    static float Fill(float progress, float required) { return progress * 100.0f / required / 100.0f; }
};

}  // namespace game
