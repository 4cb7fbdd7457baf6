#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioSource.h"
#include "platform/audio/NullAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"

namespace platform {

AudioSystem::AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend)
    : _engine(engine), _backend(backend ? std::move(backend) : std::make_unique<NullAudioBackend>()) {}

void AudioSystem::StopAll() {
    for (AudioSource* source : _engine.ActiveScene().FindObjectsOfType<AudioSource>(true)) {
        source->Halt();
    }
    _backend->StopAll();
    _engine.GetTrace().Emit("sound", TraceEvent{{"op", "stopall"}});
}

}  // namespace platform
