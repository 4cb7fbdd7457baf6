#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <numeric>
#include <string>
#include <vector>

#include "ShortMode.h"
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

// Least-squares slope of `mb` over its index, in KB per step.
double SlopeKbPerStep(const std::vector<double>& mb) {
    const double n = static_cast<double>(mb.size());
    if (mb.size() < 2) {
        return 0.0;
    }
    const double meanX = (n - 1.0) / 2.0;
    const double meanY = std::accumulate(mb.begin(), mb.end(), 0.0) / n;
    double cov = 0.0;
    double var = 0.0;
    for (size_t i = 0; i < mb.size(); ++i) {
        const double dx = static_cast<double>(i) - meanX;
        cov += dx * (mb[i] - meanY);
        var += dx * dx;
    }
    return cov / var * 1024.0;
}

// The soak: the bot plays 1,000 levels one after another in this process
// (a new game scene for each, as in play), and resident memory is sampled
// after each. Once the first 100 levels have warmed the caches and pools it
// must not trend upwards: the least-squares slope over the last 900 levels
// must stay under 5 KB a level. Resident memory swings by some 0.7 MB on a
// 14 MB base with no trend, which no single sample against another can tell
// from growth; a step of that size halfway through tilts the slope by about
// 1 KB a level, and a leak of 20 KB a level reads as 20. Reports levels per
// second on this one core. In the short mode (FREEZESHOT_BENCH_SHORT) it
// plays a few levels and judges only that the bot got through them.
void BM_BotSoak(benchmark::State& state) {
    const int levels = static_cast<int>(state.range(0));
    constexpr int kWarmLevels = 100;
    constexpr double kLimitKbPerLevel = 5.0;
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
        std::vector<double> samples;
        app::PlayBotSession(options, nullptr, session, [&](const app::BotLevelResult&) {
            ++played;
            const double mb = ResidentMb();
            if (played > kWarmLevels) {
                samples.push_back(mb);
            }
        });
        const bool judged = samples.size() >= 100;
        const double slope = SlopeKbPerStep(samples);
        state.counters["levels"] = played;
        if (!samples.empty()) {
            state.counters["rss_mb_first"] = samples.front();
            state.counters["rss_mb_last"] = samples.back();
            state.counters["rss_mb_max"] = *std::max_element(samples.begin(), samples.end());
        }
        state.counters["slope_kb_per_level"] = slope;
        state.counters["levels_per_s"] = benchmark::Counter(played, benchmark::Counter::kIsRate);
        if (played < levels) {
            state.SkipWithError("the bot stopped before it had played every level (stuck on a screen)");
        } else if (judged && slope > kLimitKbPerLevel) {
            state.SkipWithError(
                "resident memory trends upwards by more than 5 KB a level after the first 100");
        }
    }
}
BENCHMARK(BM_BotSoak)->Arg(bench::Short() ? 4 : 1000)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
