#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

// A sound recipe as read and checked from its JSON (the format is described
// with ClipSynth, which renders it). Every value here is already in range.
struct ClipRecipe {
    static constexpr double kMaxLength = 30.0;
    static constexpr int kMaxLayers = 64;
    static constexpr int kMaxRepeats = 256;

    struct Envelope {
        double attack = 0.001;
        double hold = 0.0;
        double decay = 0.3;  // to -60 dB
        double sustain = 0.0;
        double duration = -1.0;  // none
        double release = 0.1;

        // The level at `t` seconds, with the decay scaled (a partial's own).
        double Level(double t, double decayScale = 1.0) const;
        // Where the level has fallen 80 dB, for that decay scale.
        double End(double decayScale) const;

    private:
        double Base(double t, double decayScale) const;
    };

    enum class FilterType { Lowpass, Highpass, Bandpass };
    struct Filter {
        FilterType type = FilterType::Lowpass;
        double freq = 1000.0;
        double freqEnd = 1000.0;
        double sweep = 0.0;
        double q = 0.7071;
    };

    struct Partial {
        double ratio = 1.0;
        double gain = 1.0;
        double decay = 1.0;
    };

    struct Repeat {
        int count = 1;
        double interval = 0.0;
        double jitter = 0.0;
        double gainJitter = 0.0;
        double pitchJitter = 0.0;
        double gainStep = 1.0;
    };

    enum class Wave { Sine, Triangle, Square, Saw };
    enum class Color { White, Pink, Brown, Crackle };

    struct Layer {
        bool tone = true;
        double start = 0.0;
        double gain = 1.0;
        double pan = 0.0;
        double drive = 0.0;
        Envelope envelope;
        Wave wave = Wave::Sine;
        double freq = 440.0;
        double freqEnd = 440.0;
        double sweep = 0.0;
        std::vector<Partial> partials;
        Color color = Color::White;
        double density = 200.0;
        std::vector<Filter> filters;
        Repeat repeat;
    };

    struct Echo {
        double delay = 0.1;
        double gain = 0.3;
        double lowpass = 0.0;  // none
        double pan = 0.0;
    };

    struct Reverb {
        bool on = false;
        double mix = 0.2;
        double room = 0.5;
        double damp = 0.5;
        double width = 1.0;
        double predelay = 0.0;
    };

    double length = 1.0;
    std::uint64_t seed = 1;
    bool stereo = false;
    bool loop = false;
    double peak = 0.9;
    double fadeOut = 0.02;
    double drive = 0.0;
    std::vector<Layer> layers;
    std::vector<Echo> echoes;
    Reverb reverb;

    // Throws DataError naming the file, the JSON path and the problem;
    // unknown keys are refused, so a misspelt setting never goes unnoticed.
    static ClipRecipe Parse(const nlohmann::json& recipe, const std::string& fileName);
};

}  // namespace platform
