/*
 * Renders sounds from JSON recipes and measures the samples instead of comparing them with stored
 * audio. Levels are judged by peak and root mean square, pitch by counting sign changes, and
 * filters by the power found near chosen frequencies. Most checks are ratios within one clip,
 * because rendering scales the result to the recipe's peak and absolute levels say little about a
 * single layer. The last test turns to recipes that must be refused, either by the check alone or,
 * when they are well formed but silent, by the render.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/ClipSynth.h"
#include "platform/core/JsonFields.h"

using nlohmann::json;
using platform::AudioClip;
using platform::ClipSynth;
using platform::DataError;

namespace {

constexpr int kRate = 48000;

AudioClip Render(const std::string& text, int rate = kRate) {
    // The name given here is what error messages start with, which the refusal test relies on.
    return ClipSynth::Render(json::parse(text), rate, "test.json");
}

double Peak(const AudioClip& clip) {
    double peak = 0.0;
    // Walks the raw samples rather than frames, so both sides of a stereo clip count.
    for (std::size_t i = 0; i < clip.pcm.size(); ++i) {
        peak = std::max(peak, static_cast<double>(std::abs(clip.Sample(i))));
    }
    return peak;
}

// The loudest sample in 16-bit steps, full scale either way counting as 32767.
long PeakPcm(const AudioClip& clip) {
    long peak = 0;
    for (std::int16_t s : clip.pcm) {
        // Widened to long before taking the absolute value, as 32768 does not fit 16 bits. A
        // sample of -32768 becomes 32768 and is then capped to 32767, the same as the loudest
        // positive one.
        peak = std::max(peak, std::min(std::abs(static_cast<long>(s)), 32767L));
    }
    return peak;
}

// Root mean square of mono frames [from, from + count).
double Rms(const AudioClip& clip, double fromSeconds, double seconds) {
    // Seconds become plain sample indexes, which equal frames only in a mono clip. The window has
    // to end inside the clip: 0.1 s for 0.05 s at 48000 covers about samples 4800 to 7200.
    const auto from = static_cast<std::size_t>(fromSeconds * clip.sampleRate);
    const auto count = static_cast<std::size_t>(seconds * clip.sampleRate);
    double sum = 0.0;
    for (std::size_t i = from; i < from + count; ++i) {
        sum += static_cast<double>(clip.Sample(i)) * clip.Sample(i);
    }
    return std::sqrt(sum / count);
}

// Sign changes per second over a window: twice the frequency of a tone.
double Crossings(const AudioClip& clip, double fromSeconds, double seconds) {
    const auto from = static_cast<std::size_t>(fromSeconds * clip.sampleRate);
    const auto count = static_cast<std::size_t>(seconds * clip.sampleRate);
    int changes = 0;
    for (std::size_t i = from + 1; i < from + count; ++i) {
        // Zero counts as positive, so a wave touching zero from above adds no change. The
        // comparison yields 0 or 1; a 250 Hz tone gives about 500 a second.
        changes += (clip.Sample(i - 1) < 0.0f) != (clip.Sample(i) < 0.0f);
    }
    return changes / seconds;
}

// Spectral power near `freq` (sixteen bins across +-5 %, averaged so one
// noisy bin cannot decide), over the clip's middle.
double Power(const AudioClip& clip, double freq) {
    // Leaves out the first and last quarter, and with them attacks and the closing fade. A 0.3 s
    // clip at 48000 is read from frame 3600 to 10800.
    const std::size_t from = clip.Frames() / 4, count = clip.Frames() / 2;
    double total = 0.0;
    for (int k = 0; k < 16; ++k) {
        // For 100 Hz the bins run from 95 at k = 0 to 105 at k = 15.
        const double f = freq * (0.95 + 0.1 * k / 15.0);
        const double w = 2.0 * 3.14159265358979323846 * f / clip.sampleRate;
        double re = 0.0, im = 0.0;
        for (std::size_t i = 0; i < count; ++i) {
            // Steps by whole frames, so a stereo clip is judged by its first channel.
            const double s = clip.Sample((from + i) * clip.channels);
            re += s * std::cos(w * i);
            im -= s * std::sin(w * i);
        }
        // Adding both squares makes the result independent of phase. It is not divided by the
        // window's length, so only values from clips of equal length compare.
        total += re * re + im * im;
    }
    return total / 16.0;
}

// Everything the synth has, in one recipe.
const char* kBusy = R"({"length": 0.5, "seed": 5, "stereo": true, "drive": 1.0, "layers": [
    {"type": "noise", "color": "pink", "pan": -0.5, "filter": {"type": "lowpass", "freq": 5000, "freqEnd": 300, "sweep": 0.05},
     "envelope": {"attack": 0.001, "decay": 0.2}, "repeat": {"count": 3, "interval": 0.1, "jitter": 0.01, "gainJitter": 0.2, "pitchJitter": 0.1}},
    {"type": "noise", "color": "crackle", "density": 300, "filter": {"type": "bandpass", "freq": 3000, "q": 3}},
    {"type": "noise", "color": "brown", "drive": 2, "envelope": {"sustain": 0.5, "duration": 0.2, "release": 0.1}},
    {"type": "tone", "wave": "saw", "freq": 200, "freqEnd": 90, "sweep": 0.05,
     "partials": [{"ratio": 1}, {"ratio": 2.7, "gain": 0.3, "decay": 0.5}]},
    {"type": "tone", "wave": "square", "freq": 300, "gain": 0.2, "start": 0.1},
    {"type": "tone", "wave": "triangle", "freq": 500, "gain": 0.2, "start": 0.2}],
  "echoes": [{"delay": 0.1, "gain": 0.3, "lowpass": 2000, "pan": 0.7}],
  "reverb": {"mix": 0.3, "room": 0.7, "damp": 0.5, "predelay": 0.01}})";

TEST(ClipSynthTest, TheSameRecipeAlwaysRendersTheSameSamples) {
    const AudioClip first = Render(kBusy);
    const AudioClip second = Render(kBusy);
    EXPECT_EQ(first.pcm, second.pcm);

    // Guards against the opposite mistake: noise that repeats only because the seed is ignored.
    json reseeded = json::parse(kBusy);
    reseeded["seed"] = 6;
    EXPECT_NE(ClipSynth::Render(reseeded, kRate, "test.json").pcm, first.pcm);
}

TEST(ClipSynthTest, LengthChannelsAndPeakAreTheRecipes) {
    struct Case {
        const char* recipe;
        int rate;
        std::size_t frames;
        int channels;
        double peak;
    };
    // The busy recipe names no peak, so its 0.9 is the default. Half a second gives 24000 frames
    // at 48000 and 22050 at 44100. The gain of 9 in the last recipe must not survive levelling:
    // its peak still comes out as 1.
    const Case cases[] = {
        {kBusy, kRate, 24000, 2, 0.9},
        {kBusy, 44100, 22050, 2, 0.9},
        {R"({"length": 0.25, "peak": 0.4, "layers": [{"type": "tone", "freq": 440}]})", kRate, 12000, 1, 0.4},
        {R"({"length": 0.1, "loop": true, "peak": 1, "layers": [{"type": "noise", "gain": 9}]})", kRate, 4800,
         1, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        const AudioClip clip = Render(c.recipe, c.rate);
        EXPECT_EQ(clip.sampleRate, c.rate);
        EXPECT_EQ(clip.channels, c.channels);
        EXPECT_EQ(clip.Frames(), c.frames);
        EXPECT_NEAR(Peak(clip), c.peak, 1.0 / AudioClip::kPcmScale);
        // Levelled first, then rounded: the loudest sample is the recipe's
        // peak to the nearest 16-bit step, not a step short or clipped.
        EXPECT_EQ(PeakPcm(clip), std::min(std::lround(c.peak * AudioClip::kPcmScale), 32767L));
        // The length is read from the recipe without rendering, and must agree with the frames a
        // render delivers.
        EXPECT_NEAR(ClipSynth::Length(json::parse(c.recipe), "test.json"), c.frames / double(c.rate), 1e-9);
    }
}

TEST(ClipSynthTest, AOneShotFadesToSilenceAtItsEnd) {
    // Noise that would run far past the end is faded out, not cut.
    const AudioClip clip = Render(R"({"length": 0.2, "fadeOut": 0.05,
        "layers": [{"type": "noise", "envelope": {"sustain": 1, "duration": 5}}]})");
    EXPECT_EQ(clip.pcm.back(), 0);
    // Compares the last 0.01 s with a stretch before the fade begins at 0.15 s. A straight-line
    // fade would leave about 0.2 / sqrt(3) = 0.115 there, so the level has to drop faster than
    // that near the end.
    EXPECT_LT(Rms(clip, 0.19, 0.01), 0.1 * Rms(clip, 0.1, 0.05));
}

TEST(ClipSynthTest, TheEnvelopeShapesTheLevel) {
    // Attack 0.1 s, hold 0.1 s, then down 60 dB in 0.2 s.
    const AudioClip decaying = Render(R"({"length": 0.6, "fadeOut": 0, "peak": 1, "layers": [
        {"type": "tone", "freq": 1000, "envelope": {"attack": 0.1, "hold": 0.1, "decay": 0.2}}]})");
    // The hold lasts from 0.1 to 0.2 s; this window keeps clear of both edges and serves as the
    // reference for the ratios below.
    const double full = Rms(decaying, 0.12, 0.06);
    EXPECT_NEAR(Rms(decaying, 0.04, 0.02) / full, 0.5, 0.05);                   // halfway up the attack
    EXPECT_NEAR(Rms(decaying, 0.29, 0.02) / full, std::pow(10.0, -1.5), 0.01);  // 30 dB down at 0.3 s
    // An absolute level this time. Being 60 dB down at 0.4 s still leaves a thousandth, so the
    // decay must carry on below that instead of levelling off.
    EXPECT_LT(Rms(decaying, 0.45, 0.1), 1e-4);

    // Sustained for 0.3 s, then released 60 dB over 0.1 s.
    const AudioClip sustained = Render(R"({"length": 0.6, "fadeOut": 0, "peak": 1, "layers": [
        {"type": "tone", "freq": 1000, "envelope": {"attack": 0, "decay": 0.05, "sustain": 0.5, "duration": 0.3, "release": 0.1}}]})");
    // Computed, not measured: with no attack and a 0.05 s decay, the full level lasts too short a
    // time for a window.
    const double top = 1.0 / std::sqrt(2.0);  // a full-scale sine: the level at the start
    // After the decay and before the release at 0.3 s, so only the sustain level of 0.5 is heard;
    // the next window starts after the release ends at 0.4 s.
    EXPECT_NEAR(Rms(sustained, 0.2, 0.05) / top, 0.5, 0.03);
    EXPECT_LT(Rms(sustained, 0.42, 0.05) / top, 1e-3);
}

TEST(ClipSynthTest, TonesGlideAndFiltersShapeTheSpectrum) {
    // 1000 Hz gliding to 250 Hz with a 0.02 s time constant.
    const AudioClip glide = Render(R"({"length": 0.5, "layers": [
        {"type": "tone", "freq": 1000, "freqEnd": 250, "sweep": 0.02, "envelope": {"attack": 0, "decay": 5}}]})");
    // The tone has already begun to fall within these 5 ms, hence a bound of 800 Hz and not 1000.
    EXPECT_GT(Crossings(glide, 0.0, 0.005), 2.0 * 800);
    // Fifteen time constants in, the glide has settled. One crossing more or less in 0.1 s moves
    // the result by 10, so the tolerance allows two.
    EXPECT_NEAR(Crossings(glide, 0.3, 0.1), 2.0 * 250, 20);

    // The sustain outlasts the clip at full level, so the differences in power come from the
    // filter and not from an envelope.
    auto noise = [](const char* filter) {
        return Render(std::string(R"({"length": 0.3, "layers": [{"type": "noise",
            "envelope": {"attack": 0, "sustain": 1, "duration": 1}, "filter": )") +
                      filter + "}]}");
    };
    const AudioClip low = noise(R"({"type": "lowpass", "freq": 300})");
    EXPECT_GT(Power(low, 100), 100 * Power(low, 3000));
    const AudioClip band = noise(R"({"type": "bandpass", "freq": 2000, "q": 4})");
    // The two comparison points lie two octaves below and above the centre, so a filter that cuts
    // only one side fails one of the checks.
    EXPECT_GT(Power(band, 2000), 10 * Power(band, 500));
    EXPECT_GT(Power(band, 2000), 10 * Power(band, 8000));
    const AudioClip high = noise(R"({"type": "highpass", "freq": 8000})");
    EXPECT_GT(Power(high, 12000), 100 * Power(high, 1000));
    // A chain applies every filter.
    const AudioClip chain =
        noise(R"([{"type": "highpass", "freq": 1500}, {"type": "lowpass", "freq": 3000}])");
    // 2200 Hz lies between the two cutoffs. Losing the highpass would let 300 Hz through and
    // losing the lowpass 12000 Hz, so each line vouches for one filter.
    EXPECT_GT(Power(chain, 2200), 10 * Power(chain, 300));
    EXPECT_GT(Power(chain, 2200), 10 * Power(chain, 12000));
}

TEST(ClipSynthTest, ALoopCarriesItsTailsRoundToTheStart) {
    // A ringing tone struck near the end of a loop, and a reverb: both must
    // carry on into the loop's start, or the seam jumps.
    const char* recipe = R"({"length": 0.3, "loop": true, "layers": [
        {"type": "tone", "start": 0.25, "freq": 200, "envelope": {"attack": 0.001, "decay": 0.3}}],
        "reverb": {"mix": 0.4, "room": 0.6}})";
    // The tone is struck 0.05 s before the end but takes 0.3 s to fall 60 dB, so most of its ring
    // belongs after the seam.
    const AudioClip loop = Render(recipe);
    const std::size_t n = loop.Frames();
    float largestStep = 0.0f;
    for (std::size_t i = 1; i < n; ++i) {
        largestStep = std::max(largestStep, std::abs(loop.Sample(i) - loop.Sample(i - 1)));
    }
    // Playback goes from the last sample straight to the first, so that step may be no larger than
    // the largest one inside the clip.
    EXPECT_LE(std::abs(loop.Sample(0) - loop.Sample(n - 1)), largestStep);
    EXPECT_GT(Rms(loop, 0.0, 0.01), 0.1 * Rms(loop, 0.26, 0.01));  // the tail came round

    // The one-shot of the same recipe starts from silence.
    json oneShot = json::parse(recipe);
    oneShot["loop"] = false;
    // Without the loop nothing sounds before the tone's start at 0.25 s, which shows that the
    // level at the loop's start was carried over.
    EXPECT_LT(Rms(ClipSynth::Render(oneShot, kRate, "test.json"), 0.0, 0.01), 1e-6);
}

TEST(ClipSynthTest, RefusesBadRecipesNamingTheFileAndThePlace) {
    struct Case {
        const char* recipe;
        const char* message;
    };
    // Each message is the file, the path to the offending value and the reason. The path is empty
    // when the root itself is wrong, and a missing key is reported at the place where it would
    // stand.
    const Case cases[] = {
        {R"([1])", "test.json: : expected an object"},
        {R"({"layers": [{"type": "noise"}]})", "test.json: /length: missing"},
        {R"({"length": 0, "layers": [{"type": "noise"}]})",
         "test.json: /length: expected a number from 0.001 to 30"},
        {R"({"length": 1, "layers": []})", "test.json: /layers: expected a list of 1 to 64 layers"},
        {R"({"length": 1, "volume": 1, "layers": [{"type": "noise"}]})", "test.json: /volume: unknown key"},
        {R"({"length": 1, "layers": [{"type": "drum"}]})",
         "test.json: /layers/0/type: expected one of tone, noise"},
        {R"({"length": 1, "layers": [{"type": "tone"}]})", "test.json: /layers/0/freq: missing"},
        {R"({"length": 1, "layers": [{"type": "noise", "freq": 100}]})",
         "test.json: /layers/0/freq: unknown key"},
        {R"({"length": 1, "layers": [{"type": "noise", "envelope": {"sustain": 0.5}}]})",
         "test.json: /layers/0/envelope/duration: a sustained envelope needs a duration"},
        {R"({"length": 1, "layers": [{"type": "noise", "filter": [{"type": "notch", "freq": 100}]}]})",
         "test.json: /layers/0/filter/0/type: expected one of lowpass, highpass, bandpass"},
        {R"({"length": 1, "layers": [{"type": "tone", "freq": 100, "partials": [{"gain": 1}]}]})",
         "test.json: /layers/0/partials/0/ratio: missing"},
        {R"({"length": 1, "echoes": [{"delay": "late"}], "layers": [{"type": "noise"}]})",
         "test.json: /echoes/0/delay: expected a number"},
        {R"({"length": 1, "about": 3, "layers": [{"type": "noise"}]})",
         "test.json: /about: expected a string"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.recipe);
        try {
            // Only checks the recipe, so these refusals need no rendering; the whole message is
            // compared, wording included.
            ClipSynth::Check(json::parse(c.recipe), "test.json");
            ADD_FAILURE() << "accepted";
        } catch (const DataError& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
    }
    // Well formed but silent: caught when rendered.
    EXPECT_THROW(Render(R"({"length": 0.1, "layers": [{"type": "noise", "gain": 0}]})"), DataError);
    // The layer would start at 0.5 s in a clip of 0.1 s, so nothing of it is heard and there is no
    // peak to level.
    EXPECT_THROW(Render(R"({"length": 0.1, "layers": [{"type": "noise", "start": 0.5}]})"), DataError);
}

}  // namespace
