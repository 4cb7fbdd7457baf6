#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"

namespace platform {

// Makes a clip from a small recipe, so the game ships no recorded sound.
// The same recipe and rate give the same samples on every run: the noise
// comes from the synth's own generator, seeded by the recipe.
//
// A recipe (assets/sounds/<Clip>.json):
//   "about":   why the clip sounds as it does (ignored)
//   "length":  seconds, exactly the clip's length (the tail is faded out)
//   "seed":    noise seed (default 1)
//   "stereo":  two channels (default false); layers and echoes may then pan
//   "loop":    made to loop: every sound that runs past the end comes back
//              in at the start and the effects reach their steady state, so
//              the end joins the start without a seam (no fade out)
//   "peak":    the loudest sample after rendering (default 0.9)
//   "fadeOut": seconds faded at the end of a one-shot (default 0.02)
//   "drive":   saturation of the whole mix before levelling (default 0)
//   "layers":  [layer, ...], summed
//   "echoes":  [{"delay" s, "gain", "lowpass" Hz, "pan" -1..1}, ...]: late
//              copies of the layers, as off a distant wall
//   "reverb":  {"mix", "room" 0..1, "damp" 0..1, "width" 0..1, "predelay" s}
// A layer:
//   "type": "tone" or "noise"; "start" s; "gain"; "pan"; "drive";
//   "envelope": {"attack" s, "hold" s, "decay" s to -60 dB, "sustain" level,
//                "duration" s before "release" s to -60 dB}; a sustained
//                envelope needs a duration
//   tone: "wave" sine|triangle|square|saw, "freq" Hz, "freqEnd" Hz, "sweep" s
//         (the time constant of the glide from freq to freqEnd),
//         "partials": [{"ratio", "gain", "decay" (scales the decay)}, ...]
//   noise: "color" white|pink|brown|crackle, "density" (crackles per second)
//   "filter": one {"type" lowpass|highpass|bandpass, "freq", "freqEnd",
//             "sweep", "q"} or a list of them, applied in order
//   "repeat": {"count", "interval" s, "jitter" s, "gainJitter",
//              "pitchJitter", "gainStep" (gain factor per repeat)}: the
//             layer again and again, as a burst of fire or a run of clicks
// Anything else, or a value out of range, is refused.
class ClipSynth {
public:
    // Throws DataError naming the file, the JSON path and the problem.
    static void Check(const nlohmann::json& recipe, const std::string& fileName);
    // The recipe's length in seconds, after checking the whole recipe.
    static double Length(const nlohmann::json& recipe, const std::string& fileName);
    // Throws DataError as Check does, and for a recipe that renders silence.
    static AudioClip Render(const nlohmann::json& recipe, int sampleRate, const std::string& fileName);
};

}  // namespace platform
