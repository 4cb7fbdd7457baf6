#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBank.h"

using namespace platform;

namespace {

const SoundBank& GameBank() {
    static const SoundBank bank(std::string(FREEZESHOT_BENCH_ASSETS) + "/sounds");
    return bank;
}

// One device buffer (512 frames, about 11 ms at 48 kHz) with the given
// number of voices sounding: the audio callback's whole cost.
void BM_MixBuffer(benchmark::State& state) {
    Mixer mixer(48000);
    GameBank().LoadInto(mixer);
    const std::vector<std::string> names = GameBank().Names();
    for (int i = 0; i < state.range(0); ++i) {
        // Looping at assorted pitches, so every voice reads between frames for the whole run.
        mixer.Play(names[i % names.size()], 0.8f, 0.9f + 0.01f * i, true);
    }
    std::vector<float> out(512 * Mixer::kChannels);
    for (auto _ : state) {
        mixer.Mix(out.data(), 512);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * 512);
}
BENCHMARK(BM_MixBuffer)->Arg(1)->Arg(8)->Arg(Mixer::kMaxVoices);

// Synthesising every clip of the game's bank, as a windowed start does.
void BM_RenderBank(benchmark::State& state) {
    for (auto _ : state) {
        Mixer mixer(48000);
        GameBank().LoadInto(mixer);
        bool loaded = mixer.HasClip("Explosion");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_RenderBank)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
