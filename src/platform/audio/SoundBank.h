#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/audio/AudioClip.h"

namespace platform {

class AudioClipLibrary;
class Mixer;

// The game's clip recipes: every <Clip>.json of one folder (assets/sounds),
// by clip name. Reading them is cheap and checks each recipe whole, so a
// headless run refuses a bad recipe just as a run with sound does; only
// Render and LoadInto synthesise samples.
class SoundBank {
public:
    SoundBank() = default;
    // A missing folder is an empty bank. Throws DataError for a file that is
    // not JSON or not a good recipe.
    explicit SoundBank(const std::filesystem::path& folder);

    // In name order.
    std::vector<std::string> Names() const;
    bool Has(const std::string& clip) const { return _recipes.count(clip) != 0; }
    // Seconds; 0 for a clip the bank does not have.
    double Length(const std::string& clip) const;

    // Every clip's length from its recipe. Headless and windowed runs both
    // call this, so a one-shot ends on the same frame with or without sound.
    void FillLengths(AudioClipLibrary& clips) const;

    // Throws std::out_of_range for a clip the bank does not have.
    AudioClip Render(const std::string& clip, int sampleRate) const;
    // Renders every clip at the mixer's rate.
    void LoadInto(Mixer& mixer) const;

private:
    struct Entry {
        std::string file;
        nlohmann::json recipe;
        double length = 0.0;
    };
    std::map<std::string, Entry> _recipes;
};

}  // namespace platform
