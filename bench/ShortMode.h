#pragma once

// The benchmarks' short mode, FREEZESHOT_BENCH_SHORT=1, which ctest sets:
// each benchmark runs once (one iteration, one repetition) so that one that
// no longer works fails the tests, and nothing of its timing is judged.
// Wrap every explicit count in these, as the mode cannot be given from
// outside to a benchmark that names its own.

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string_view>

namespace bench {

inline bool Short() {
    const char* value = std::getenv("FREEZESHOT_BENCH_SHORT");
    return value != nullptr && *value != '\0' && std::string_view(value) != "0";
}

inline benchmark::IterationCount Iterations(benchmark::IterationCount full) {
    return Short() ? 1 : full;
}

inline int Repetitions(int full) {
    return Short() ? 1 : full;
}

// Google Benchmark wants a minimum time above zero; the shortest one runs
// a single iteration.
inline double MinTime(double full) {
    return Short() ? 1e-9 : full;
}

}  // namespace bench
