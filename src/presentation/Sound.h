#pragma once

#include <string>

#include "platform/core/Ref.h"

namespace platform {
class AudioSource;
}

namespace game {

// One entry of the sound bank. Everything but `source` is set in the scene;
// the manager gives each entry a source of its own on creation.
struct Sound {
    std::string name;
    std::string Clip;  // the clip's resource name
    float Volume = 1.0f;
    float Pitch = 1.0f;
    bool loop = false;
    platform::Ref<platform::AudioSource> source;
};

}  // namespace game
