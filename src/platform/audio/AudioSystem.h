#pragma once

#include <memory>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioClipLibrary.h"
#include "platform/core/EngineSystem.h"

namespace platform {

class Engine;

// The engine's sound service: the backend chosen at start-up (the null one
// unless told otherwise) and the clip lengths. Sources find it through the
// engine; without one they still keep their state and trace, with default
// clip lengths and no backend.
class AudioSystem : public EngineSystem {
public:
    explicit AudioSystem(Engine& engine, std::unique_ptr<AudioBackend> backend = nullptr);

    AudioBackend& Backend() { return *_backend; }
    AudioClipLibrary& Clips() { return _clips; }
    const AudioClipLibrary& Clips() const { return _clips; }

    // Silences every source of the active scene and every voice of the
    // backend, with one "stopall" trace event (no "stop" per source).
    void StopAll();

    // The player's volume over every sound, 0 to 1 (0 silences; sources keep
    // playing and tracing as before, so a trace never depends on it).
    float MasterVolume() const { return _masterVolume; }
    void SetMasterVolume(float volume);

    // While the game is paused every voice holds where it is.
    void PauseChanged(Engine& engine, bool paused) override;

private:
    Engine& _engine;
    std::unique_ptr<AudioBackend> _backend;
    AudioClipLibrary _clips;
    float _masterVolume = 1.0f;
};

}  // namespace platform
