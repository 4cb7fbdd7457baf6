#pragma once

#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

// How long each clip lasts, which is how a source knows headless when a
// one-shot has finished. A clip nobody listed lasts kDefaultLength seconds;
// a device backend may fill in the real lengths when it loads the sounds.
class AudioClipLibrary {
public:
    static constexpr float kDefaultLength = 1.0f;

    // Lengths of zero or less are refused (a clip that never ends must loop).
    void SetLength(const std::string& clip, float seconds);
    float Length(const std::string& clip) const;
    bool Has(const std::string& clip) const { return _lengths.count(clip) != 0; }

    // {"Light": 0.8, "Shot": 1.6}: seconds by clip name, added to what is
    // there. Throws DataError naming the file and the entry for anything else.
    void Load(const nlohmann::json& lengths, const std::string& fileName);

private:
    std::map<std::string, float> _lengths;
};

}  // namespace platform
