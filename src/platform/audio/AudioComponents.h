#pragma once

namespace platform {

// Registers AudioSource with the component registry.
void RegisterAudioComponents();

}  // namespace platform
