#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/BotRunner.h"

namespace {

// Resident memory of this process, in MB.
double ResidentMb() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind("VmRSS:", 0) == 0) {
            return std::atof(line.c_str() + 6) / 1024.0;
        }
    }
    return 0.0;
}

// The soak: the bot plays 1,000 levels one after another in this process
// (a new game scene for each, as in play), and resident memory is sampled
// after each. Once the first 50 levels have warmed the caches and pools it
// must stay flat: more than 5 % above the level-50 figure fails the run.
// Reports levels per second on this one core.
void BM_BotSoak(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    constexpr int kWarmLevels = 50;
    app::Options options;
    options.assetsDir = FREEZESHOT_BENCH_ASSETS;
    options.logLevel = "off";
    options.levels = levels;
    app::BotSession session;
    session.skill = 1.0;
    session.seed = 11;
    session.gun = "Little Guy";
    session.levels = levels;
    for (auto _ : state) {
        int played = 0;
        double warmMb = 0.0;
        double peakMb = 0.0;
        app::PlayBotSession(options, nullptr, session, [&](const app::BotLevelResult&) {
            ++played;
            const double mb = ResidentMb();
            if (played == kWarmLevels) {
                warmMb = mb;
            }
            if (played > kWarmLevels) {
                peakMb = std::max(peakMb, mb);
            }
        });
        state.counters["levels"] = played;
        state.counters["rss_mb_at_50"] = warmMb;
        state.counters["rss_mb_peak_after"] = peakMb;
        state.counters["growth_pct"] = warmMb > 0.0 ? 100.0 * (peakMb - warmMb) / warmMb : 0.0;
        state.counters["levels_per_s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
        if (played < levels) {
            state.SkipWithError("the bot stopped before it had played every level (stuck on a screen)");
        } else if (peakMb > warmMb * 1.05) {
            state.SkipWithError("resident memory grew by more than 5 % after the first 50 levels");
        }
    }
}
BENCHMARK(BM_BotSoak)->Arg(1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
