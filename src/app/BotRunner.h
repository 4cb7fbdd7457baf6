#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "app/BotPlayer.h"
#include "app/CommandLine.h"
#include "level/EnvironmentManager.h"

namespace app {

// One stretch of play by the bot from a fresh save: a first map, a gun, a
// seed, and levels one after another through the screens. Sessions are the
// unit the jobs share out, so the report never depends on how many jobs ran.
struct BotSession {
    int skillIndex = 0;
    double skill = 1.0;
    int index = 0;  // within its skill
    std::uint64_t seed = 1;
    int firstMap = 0;
    std::string gun;  // the secondary gun, which fights the boss
    int levels = 0;
};

struct BotLevelResult {
    BotSession session;
    int levelIndex = 0;  // within its session
    BotLevelRecord record;
};

// Levels a session plays at most: one pass over the maps when all is won.
inline constexpr int kBotSessionLevels = 6;
// The maps the game ships, which sessions start on in turn.
inline constexpr int kBotMapCount = game::EnvironmentManager::kMapCount;

// The sessions of a run: --levels for each skill, in sessions of up to
// kBotSessionLevels; session i starts on map i (mod the maps) with the i-th
// gun of the catalogue, and its seed is --seed + i.
std::vector<BotSession> PlanBotSessions(const Options& options);

// Plays one session in this process; `onLevel` hears each level as it ends.
// `trace` receives the trace's events when set (--trace, --story).
void PlayBotSession(const Options& options, const char* argv0, const BotSession& session,
                    const std::function<void(const BotLevelResult&)>& onLevel);

// `freezeshot sim --bot`: plays the sessions (in --jobs processes), writes
// the report, prints a short account on standard output. The exit status.
int RunBot(const Options& options, const char* argv0, std::ostream& err);

}  // namespace app
