// What a set and a get cost against the real file. A set is a full committed
// transaction; the game may set a handful of keys on a frame, so it has to
// stay in the tens of microseconds.

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "ShortMode.h"
#include "platform/prefs/SqlitePrefsStore.h"

namespace platform {
namespace {

// A store in a folder of its own under the temp directory, removed afterwards.
class BenchStore {
public:
    BenchStore()
        : _dir(std::filesystem::temp_directory_path() /
               ("freezeshot-prefs-bench-" + std::to_string(getpid()))) {
        std::filesystem::remove_all(_dir);
        _store = SqlitePrefsStore::Open(
            _dir / "prefs.sqlite", [](const std::string&) {}, [] { return std::tm{}; });
        // A save file's worth of keys, so look-ups walk a real index.
        for (int i = 0; i < 200; ++i) {
            _store->SetInt(Key(i), i);
        }
    }
    ~BenchStore() {
        _store.reset();
        std::filesystem::remove_all(_dir);
    }
    BenchStore(const BenchStore&) = delete;
    BenchStore& operator=(const BenchStore&) = delete;

    static std::string Key(int i) { return "progress.level." + std::to_string(i); }
    SqlitePrefsStore* operator->() const { return _store.get(); }
    explicit operator bool() const { return _store != nullptr; }

private:
    std::filesystem::path _dir;
    std::unique_ptr<SqlitePrefsStore> _store;
};

std::vector<std::string> Keys() {
    std::vector<std::string> keys;
    keys.reserve(200);
    for (int i = 0; i < 200; ++i) {
        keys.push_back(BenchStore::Key(i));
    }
    return keys;
}

void BM_SqliteSetInt(benchmark::State& state) {
    BenchStore store;
    if (!store) {
        state.SkipWithError("could not open the store");
        return;
    }
    const std::vector<std::string> keys = Keys();
    int value = 0;
    for (auto _ : state) {
        store->SetInt(keys[static_cast<size_t>(value) % keys.size()], value);
        ++value;
    }
}
BENCHMARK(BM_SqliteSetInt)->Repetitions(bench::Repetitions(5))->ReportAggregatesOnly(true);

void BM_SqliteSetString(benchmark::State& state) {
    BenchStore store;
    if (!store) {
        state.SkipWithError("could not open the store");
        return;
    }
    const std::vector<std::string> keys = Keys();
    // The value changes every time: SQLite skips writing a page when the new
    // row is byte for byte the old one, which would flatter the number.
    std::string value(64, 's');
    size_t i = 0;
    for (auto _ : state) {
        const std::string counter = std::to_string(i);
        value.replace(0, counter.size(), counter);
        store->SetString(keys[i++ % keys.size()], value);
    }
}
BENCHMARK(BM_SqliteSetString)->Repetitions(bench::Repetitions(5))->ReportAggregatesOnly(true);

void BM_SqliteGetInt(benchmark::State& state) {
    BenchStore store;
    if (!store) {
        state.SkipWithError("could not open the store");
        return;
    }
    const std::vector<std::string> keys = Keys();
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(store->GetInt(keys[i++ % keys.size()], -1));
    }
}
BENCHMARK(BM_SqliteGetInt)->Repetitions(bench::Repetitions(5))->ReportAggregatesOnly(true);

}  // namespace
}  // namespace platform

BENCHMARK_MAIN();
