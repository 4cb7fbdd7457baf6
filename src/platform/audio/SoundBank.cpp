#include "platform/audio/SoundBank.h"

#include <fstream>
#include <stdexcept>

#include "platform/audio/AudioClipLibrary.h"
#include "platform/audio/ClipSynth.h"
#include "platform/audio/Mixer.h"
#include "platform/core/JsonFields.h"

namespace platform {

SoundBank::SoundBank(const std::filesystem::path& folder) {
    std::error_code error;
    if (!std::filesystem::is_directory(folder, error)) {
        return;
    }
    for (const auto& item : std::filesystem::directory_iterator(folder)) {
        const std::filesystem::path& path = item.path();
        if (!item.is_regular_file() || path.extension() != ".json") {
            continue;
        }
        std::ifstream in(path);
        Entry entry;
        entry.file = path.string();
        entry.recipe = nlohmann::json::parse(in, nullptr, false);
        if (entry.recipe.is_discarded()) {
            throw DataError(entry.file, "", "not valid JSON");
        }
        entry.length = ClipSynth::Length(entry.recipe, entry.file);
        // Kept in a map, so the folder's listing order never shows.
        _recipes[path.stem().string()] = std::move(entry);
    }
}

std::vector<std::string> SoundBank::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, entry] : _recipes) {
        names.push_back(name);
    }
    return names;
}

double SoundBank::Length(const std::string& clip) const {
    auto it = _recipes.find(clip);
    return it != _recipes.end() ? it->second.length : 0.0;
}

void SoundBank::FillLengths(AudioClipLibrary& clips) const {
    for (const auto& [name, entry] : _recipes) {
        clips.SetLength(name, static_cast<float>(entry.length));
    }
}

AudioClip SoundBank::Render(const std::string& clip, int sampleRate) const {
    auto it = _recipes.find(clip);
    if (it == _recipes.end()) {
        throw std::out_of_range("no sound recipe for clip '" + clip + "'");
    }
    return ClipSynth::Render(it->second.recipe, sampleRate, it->second.file);
}

void SoundBank::LoadInto(Mixer& mixer) const {
    for (const auto& [name, entry] : _recipes) {
        mixer.AddClip(name, ClipSynth::Render(entry.recipe, mixer.SampleRate(), entry.file));
    }
}

}  // namespace platform
