#include "platform/audio/AudioComponents.h"

#include "platform/audio/AudioSource.h"
#include "platform/data/ComponentRegistry.h"

namespace platform {

void RegisterAudioComponents() {
    ComponentRegistry::Instance().Register<AudioSource>();
}

}  // namespace platform
