#include "platform/audio/AudioSystem.h"

#include <cmath>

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

void AudioSystem::SetMasterVolume(float volume) {
    _masterVolume = std::isnan(volume) ? 1.0f : Clamp01(volume);
    _backend->SetMasterVolume(_masterVolume);
}

void AudioSystem::PauseChanged(Engine&, bool paused) {
    _backend->SetPaused(paused);
}

}  // namespace platform
