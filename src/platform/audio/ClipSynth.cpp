#include "platform/audio/ClipSynth.h"

#include "platform/audio/ClipRecipe.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/core/JsonFields.h"

namespace platform {
namespace {

using Recipe = ClipRecipe;
using Layer = ClipRecipe::Layer;
using Partial = ClipRecipe::Partial;
using Filter = ClipRecipe::Filter;
using FilterType = ClipRecipe::FilterType;
using Wave = ClipRecipe::Wave;
using Color = ClipRecipe::Color;
using Echo = ClipRecipe::Echo;
using Repeat = ClipRecipe::Repeat;
using ReverbSettings = ClipRecipe::Reverb;

constexpr double kPi = 3.14159265358979323846;

// The synth's own noise source (splitmix64): tiny, fast and the same on
// every platform, and apart from the engine's Random so rendering a clip
// never moves the game's random sequence.
class SynthRandom {
public:
    explicit SynthRandom(std::uint64_t seed) : _state(seed) {}

    std::uint64_t Next() {
        std::uint64_t z = (_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // [0, 1)
    double Unit() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }
    // [-1, 1)
    double Bipolar() { return Unit() * 2.0 - 1.0; }

private:
    std::uint64_t _state;
};

// From `from` toward `to` with time constant `sweep`: fast at first, as a
// drum's pitch or a shot's brightness falls.
double Glide(double from, double to, double sweep, double t) {
    return sweep > 0.0 ? to + (from - to) * std::exp(-t / sweep) : from;
}

// Rounds off the step of a band-unlimited wave so saw and square do not
// alias into whistles at high pitches.
double PolyBlep(double phase, double dt) {
    if (phase < dt) {
        const double t = phase / dt;
        return t + t - t * t - 1.0;
    }
    if (phase > 1.0 - dt) {
        const double t = (phase - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

double WaveAt(Wave wave, double phase, double dt) {
    switch (wave) {
        case Wave::Sine:
            return std::sin(2.0 * kPi * phase);
        case Wave::Triangle:
            return 4.0 * std::abs(phase - 0.5) - 1.0;
        case Wave::Square: {
            double half = phase + 0.5;
            half -= std::floor(half);
            return (phase < 0.5 ? 1.0 : -1.0) + PolyBlep(phase, dt) - PolyBlep(half, dt);
        }
        case Wave::Saw:
            return 2.0 * phase - 1.0 - PolyBlep(phase, dt);
    }
    return 0.0;
}

// A second-order filter (the usual audio cookbook forms, transposed direct
// form II), its cutoff re-tuned while it runs for sweeps.
class Biquad {
public:
    void Tune(FilterType type, double freq, double q, int rate) {
        const double w = 2.0 * kPi * std::clamp(freq, 10.0, 0.45 * rate) / rate;
        const double cosw = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * q);
        double b0 = 0.0, b1 = 0.0, b2 = 0.0;
        switch (type) {
            case FilterType::Lowpass:
                b0 = b2 = (1.0 - cosw) / 2.0;
                b1 = 1.0 - cosw;
                break;
            case FilterType::Highpass:
                b0 = b2 = (1.0 + cosw) / 2.0;
                b1 = -(1.0 + cosw);
                break;
            case FilterType::Bandpass:
                b0 = alpha;
                b2 = -alpha;
                break;
        }
        const double a0 = 1.0 + alpha;
        _b0 = b0 / a0;
        _b1 = b1 / a0;
        _b2 = b2 / a0;
        _a1 = -2.0 * cosw / a0;
        _a2 = (1.0 - alpha) / a0;
    }
    double Process(double x) {
        const double y = _b0 * x + _z1;
        _z1 = _b1 * x - _a1 * y + _z2;
        _z2 = _b2 * x - _a2 * y;
        return y;
    }

private:
    double _b0 = 1.0, _b1 = 0.0, _b2 = 0.0, _a1 = 0.0, _a2 = 0.0;
    double _z1 = 0.0, _z2 = 0.0;
};

// Shapes white noise into the layer's colour.
class NoiseSource {
public:
    NoiseSource(Color color, double density, int rate, std::uint64_t seed)
        : _color(color), _chance(density / rate), _random(seed) {}

    double Next() {
        if (_color == Color::Crackle) {
            if (_random.Unit() >= _chance) {
                return 0.0;
            }
            const double size = 0.3 + 0.7 * _random.Unit();
            return _random.Unit() < 0.5 ? -size : size;
        }
        const double white = _random.Bipolar();
        switch (_color) {
            case Color::Pink:
                // Three first-order stages approximate the -3 dB per octave slope.
                _p0 = 0.99765 * _p0 + white * 0.0990460;
                _p1 = 0.96300 * _p1 + white * 0.2965164;
                _p2 = 0.57000 * _p2 + white * 1.0526913;
                return (_p0 + _p1 + _p2 + white * 0.1848) * 0.25;
            case Color::Brown:
                _p0 = (_p0 + 0.02 * white) / 1.02;
                return _p0 * 3.5;
            default:
                return white;
        }
    }

private:
    Color _color;
    double _chance;
    SynthRandom _random;
    double _p0 = 0.0, _p1 = 0.0, _p2 = 0.0;
};

// Equal-power pan; both sides get full level in the middle.
void PanGains(double pan, double& left, double& right) {
    const double angle = (pan + 1.0) * kPi / 4.0;
    left = std::cos(angle) * std::sqrt(2.0);
    right = std::sin(angle) * std::sqrt(2.0);
}

// Interleaved frames in double precision while a clip is built.
struct Signal {
    int channels = 1;
    std::size_t frames = 0;
    std::vector<double> samples;

    Signal(int channelCount, std::size_t frameCount)
        : channels(channelCount), frames(frameCount), samples(frameCount * channelCount, 0.0) {}
    double Mono(std::size_t frame) const {
        return channels == 1 ? samples[frame] : 0.5 * (samples[2 * frame] + samples[2 * frame + 1]);
    }
    void Add(std::size_t frame, double value, double left, double right) {
        if (channels == 1) {
            samples[frame] += value;
        } else {
            samples[2 * frame] += value * left;
            samples[2 * frame + 1] += value * right;
        }
    }
};

struct Instance {
    double start = 0.0;
    double gain = 1.0;
    double pitch = 1.0;
    std::uint64_t seed = 0;
};

void RenderInstance(const Recipe& recipe, const Layer& layer, const Instance& instance, int rate,
                    Signal& dry) {
    double maxDecay = 1.0;
    for (const Partial& p : layer.partials) {
        maxDecay = std::max(maxDecay, p.decay);
    }
    const auto startFrame = static_cast<std::size_t>(std::llround(instance.start * rate));
    double seconds = layer.envelope.End(layer.tone ? maxDecay : 1.0);
    // A loop's tails wrap round, but never for more than a few turns.
    seconds = std::min(seconds, recipe.loop ? 8.0 * recipe.length : recipe.length);
    const auto frames = static_cast<std::size_t>(std::ceil(seconds * rate));
    if (!recipe.loop && startFrame >= dry.frames) {
        return;
    }

    std::vector<Biquad> filters(layer.filters.size());
    std::vector<double> phases(layer.partials.size(), 0.0);
    NoiseSource noise(layer.color, layer.density, rate, instance.seed);
    double left = 1.0, right = 1.0;
    PanGains(layer.pan, left, right);
    const double nyquist = 0.5 * rate;
    const double driveNorm = layer.drive > 0.0 ? std::tanh(layer.drive) : 1.0;

    for (std::size_t k = 0; k < frames; ++k) {
        std::size_t at = startFrame + k;
        if (recipe.loop) {
            at %= dry.frames;
        } else if (at >= dry.frames) {
            break;
        }
        const double t = static_cast<double>(k) / rate;
        double s = 0.0;
        if (layer.tone) {
            const double freq = Glide(layer.freq, layer.freqEnd, layer.sweep, t) * instance.pitch;
            for (std::size_t p = 0; p < layer.partials.size(); ++p) {
                const Partial& partial = layer.partials[p];
                const double f = freq * partial.ratio;
                const double dt = f / rate;
                phases[p] += dt;
                phases[p] -= std::floor(phases[p]);
                if (f < nyquist) {
                    s += partial.gain * WaveAt(layer.wave, phases[p], dt) *
                         layer.envelope.Level(t, partial.decay);
                }
            }
        } else {
            s = noise.Next() * layer.envelope.Level(t);
        }
        for (std::size_t i = 0; i < filters.size(); ++i) {
            const Filter& f = layer.filters[i];
            // Re-tuning every 16 frames is smooth enough for any sweep here.
            if (k == 0 || (f.sweep > 0.0 && k % 16 == 0)) {
                filters[i].Tune(f.type, Glide(f.freq, f.freqEnd, f.sweep, t) * instance.pitch, f.q, rate);
            }
            s = filters[i].Process(s);
        }
        if (layer.drive > 0.0) {
            s = std::tanh(layer.drive * s) / driveNorm;
        }
        dry.Add(at, s * layer.gain * instance.gain, left, right);
    }
}

void RenderLayers(const Recipe& recipe, int rate, Signal& dry) {
    for (std::size_t i = 0; i < recipe.layers.size(); ++i) {
        const Layer& layer = recipe.layers[i];
        SynthRandom random(recipe.seed * 0x100000001B3ull + (i + 1) * 0x9E3779B97F4A7C15ull);
        const Repeat& r = layer.repeat;
        for (int n = 0; n < r.count; ++n) {
            Instance instance;
            instance.start = layer.start + n * r.interval + r.jitter * random.Bipolar();
            instance.start = std::max(instance.start, 0.0);
            instance.gain = std::pow(r.gainStep, n) * (1.0 + r.gainJitter * random.Bipolar());
            instance.pitch = 1.0 + r.pitchJitter * random.Bipolar();
            instance.seed = random.Next();
            RenderInstance(recipe, layer, instance, rate, dry);
        }
    }
}

// A small room: eight damped feedback combs in parallel, then four
// allpasses, per side, the right side's delays a little longer for width.
class Reverb {
public:
    Reverb(const ReverbSettings& settings, int rate) : _settings(settings) {
        static constexpr std::array<int, 8> kCombs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
        static constexpr std::array<int, 4> kAllpasses{556, 441, 341, 225};
        constexpr int kSpread = 23;
        const double scale = rate / 44100.0;
        for (std::size_t i = 0; i < kCombs.size(); ++i) {
            _combs[0][i].line.assign(Scaled(kCombs[i], scale), 0.0);
            _combs[1][i].line.assign(Scaled(kCombs[i] + kSpread, scale), 0.0);
        }
        for (std::size_t i = 0; i < kAllpasses.size(); ++i) {
            _allpasses[0][i].line.assign(Scaled(kAllpasses[i], scale), 0.0);
            _allpasses[1][i].line.assign(Scaled(kAllpasses[i] + kSpread, scale), 0.0);
        }
        _feedback = 0.7 + 0.28 * settings.room;
        _damp = 0.4 * settings.damp;
    }

    // Seconds until the longest comb has fallen 60 dB.
    static double Tail(const ReverbSettings& settings) {
        const double feedback = 0.7 + 0.28 * settings.room;
        return settings.predelay + 3.0 * (1617.0 / 44100.0) / -std::log10(feedback);
    }

    void Process(double in, double& left, double& right) {
        const double input = in * 0.015;
        double wet[2] = {0.0, 0.0};
        for (int side = 0; side < 2; ++side) {
            for (Comb& comb : _combs[side]) {
                const double out = comb.line[comb.at];
                comb.store = out * (1.0 - _damp) + comb.store * _damp;
                comb.line[comb.at] = input + comb.store * _feedback;
                if (++comb.at == comb.line.size()) {
                    comb.at = 0;
                }
                wet[side] += out;
            }
            for (Allpass& pass : _allpasses[side]) {
                const double held = pass.line[pass.at];
                pass.line[pass.at] = wet[side] + held * 0.5;
                if (++pass.at == pass.line.size()) {
                    pass.at = 0;
                }
                wet[side] = held - wet[side];
            }
        }
        const double mix = 3.0 * _settings.mix;
        const double same = mix * (0.5 + 0.5 * _settings.width);
        const double cross = mix * (0.5 - 0.5 * _settings.width);
        left = wet[0] * same + wet[1] * cross;
        right = wet[1] * same + wet[0] * cross;
    }

private:
    struct Comb {
        std::vector<double> line;
        std::size_t at = 0;
        double store = 0.0;
    };
    struct Allpass {
        std::vector<double> line;
        std::size_t at = 0;
    };
    static std::size_t Scaled(int frames, double scale) {
        return std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(frames * scale)));
    }

    ReverbSettings _settings;
    std::array<std::array<Comb, 8>, 2> _combs;
    std::array<std::array<Allpass, 4>, 2> _allpasses;
    double _feedback = 0.8;
    double _damp = 0.2;
};

// Echoes, reverb, the mix's drive and a DC blocker, in place.
void ApplyEffects(const Recipe& recipe, int rate, Signal& signal) {
    const std::size_t frames = signal.frames;
    std::vector<double> dryMono(frames);
    for (std::size_t f = 0; f < frames; ++f) {
        dryMono[f] = signal.Mono(f);
    }
    Signal wet(signal.channels, frames);
    for (const Echo& echo : recipe.echoes) {
        const auto delay = static_cast<std::size_t>(std::llround(echo.delay * rate));
        const double a = echo.lowpass > 0.0 ? 1.0 - std::exp(-2.0 * kPi * echo.lowpass / rate) : 1.0;
        double left = 1.0, right = 1.0;
        PanGains(echo.pan, left, right);
        // Two poles: air and distance take the top off an echo steeply.
        double first = 0.0, second = 0.0;
        for (std::size_t f = delay; f < frames; ++f) {
            first += a * (dryMono[f - delay] - first);
            second += a * (first - second);
            wet.Add(f, second * echo.gain, left, right);
        }
    }
    if (recipe.reverb.on) {
        // The room hears the layers and their echoes, never its own output.
        std::vector<double> roomInput(frames);
        for (std::size_t f = 0; f < frames; ++f) {
            roomInput[f] = dryMono[f] + wet.Mono(f);
        }
        Reverb reverb(recipe.reverb, rate);
        const auto predelay = static_cast<std::size_t>(std::llround(recipe.reverb.predelay * rate));
        for (std::size_t f = 0; f < frames; ++f) {
            double left = 0.0, right = 0.0;
            reverb.Process(f >= predelay ? roomInput[f - predelay] : 0.0, left, right);
            if (signal.channels == 1) {
                wet.samples[f] += 0.5 * (left + right);
            } else {
                wet.samples[2 * f] += left;
                wet.samples[2 * f + 1] += right;
            }
        }
    }
    for (std::size_t i = 0; i < signal.samples.size(); ++i) {
        signal.samples[i] += wet.samples[i];
    }
    if (recipe.drive > 0.0) {
        const double norm = std::tanh(recipe.drive);
        for (double& s : signal.samples) {
            s = std::tanh(recipe.drive * s) / norm;
        }
    }
    // Pitch sweeps and saturation leave a little DC; a speaker should not get it.
    const double pole = 1.0 - 2.0 * kPi * 20.0 / rate;
    for (int c = 0; c < signal.channels; ++c) {
        double lastIn = 0.0, lastOut = 0.0;
        for (std::size_t f = 0; f < frames; ++f) {
            double& s = signal.samples[f * signal.channels + c];
            const double out = s - lastIn + pole * lastOut;
            lastIn = s;
            lastOut = out;
            s = out;
        }
    }
}

}  // namespace

void ClipSynth::Check(const nlohmann::json& recipe, const std::string& fileName) {
    ClipRecipe::Parse(recipe, fileName);
}

double ClipSynth::Length(const nlohmann::json& recipe, const std::string& fileName) {
    return ClipRecipe::Parse(recipe, fileName).length;
}

AudioClip ClipSynth::Render(const nlohmann::json& value, int sampleRate, const std::string& fileName) {
    const ClipRecipe recipe = ClipRecipe::Parse(value, fileName);
    const int rate = std::clamp(sampleRate, 8000, 192000);
    const int channels = recipe.stereo ? 2 : 1;
    const auto frames =
        std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(recipe.length * rate)));

    Signal dry(channels, frames);
    RenderLayers(recipe, rate, dry);

    Signal out(channels, frames);
    if (recipe.loop) {
        // The effects run over the loop played several times in a row and
        // the last turn is kept: by then every echo and the reverb carry
        // over from the turn before, as they will when the clip loops.
        double tail = 0.05;
        for (const Echo& echo : recipe.echoes) {
            tail = std::max(tail, echo.delay);
        }
        if (recipe.reverb.on) {
            tail += Reverb::Tail(recipe.reverb);
        }
        const int turns = std::min(16, 1 + static_cast<int>(std::ceil(tail / recipe.length)));
        Signal tiled(channels, frames * turns);
        for (int n = 0; n < turns; ++n) {
            std::copy(dry.samples.begin(), dry.samples.end(), tiled.samples.begin() + n * dry.samples.size());
        }
        ApplyEffects(recipe, rate, tiled);
        std::copy(tiled.samples.end() - static_cast<std::ptrdiff_t>(dry.samples.size()), tiled.samples.end(),
                  out.samples.begin());
    } else {
        out = std::move(dry);
        ApplyEffects(recipe, rate, out);
        const auto fade = std::min(frames, static_cast<std::size_t>(std::llround(recipe.fadeOut * rate)));
        for (std::size_t k = 0; k < fade; ++k) {
            const double x = static_cast<double>(k + 1) / fade;
            const double gain = 0.5 * (1.0 + std::cos(kPi * x));
            for (int c = 0; c < channels; ++c) {
                out.samples[(frames - fade + k) * channels + c] *= gain;
            }
        }
    }

    double peak = 0.0;
    for (double s : out.samples) {
        peak = std::max(peak, std::abs(s));
    }
    if (!(peak > 1e-9) || !std::isfinite(peak)) {
        throw DataError(fileName, "", "the recipe renders silence");
    }
    const double scale = recipe.peak / peak;
    AudioClip clip;
    clip.sampleRate = rate;
    clip.channels = channels;
    // Straight to PCM, without a float copy of the whole clip on the way.
    clip.pcm.reserve(out.samples.size());
    for (double s : out.samples) {
        clip.pcm.push_back(AudioClip::ToPcm(static_cast<float>(s * scale)));
    }
    return clip;
}

}  // namespace platform
