#include "platform/audio/SdlAudioBackend.h"

#include <algorithm>

#include <SDL.h>

#include "platform/audio/Mixer.h"
#include "platform/audio/SoundBank.h"
#include "platform/core/Log.h"

namespace platform {
namespace {

void SDLCALL MixInto(void* userdata, Uint8* stream, int bytes) {
    const int frames = bytes / static_cast<int>(sizeof(float) * Mixer::kChannels);
    static_cast<Mixer*>(userdata)->Mix(reinterpret_cast<float*>(stream), frames);
}

std::string SdlError(const char* fallback) {
    const char* error = SDL_GetError();
    return error != nullptr && *error != '\0' ? error : fallback;
}

}  // namespace

SdlAudioBackend::SdlAudioBackend(int sampleRate, int bufferFrames)
    : _mixer(std::make_unique<Mixer>(sampleRate)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        _failure = SdlError("SDL audio did not start");
        return;
    }
    _subsystem = true;
    if (const char* driver = SDL_GetCurrentAudioDriver()) {
        _driver = driver;
    }
    SDL_AudioSpec want{};
    want.freq = _mixer->SampleRate();
    want.format = AUDIO_F32SYS;
    want.channels = Mixer::kChannels;
    want.samples = static_cast<Uint16>(std::clamp(bufferFrames, 64, 8192));
    want.callback = MixInto;
    want.userdata = _mixer.get();
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to whatever the device wants, so the
    // callback always gets float stereo at the mixer's rate.
    _device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (_device == 0) {
        _failure = SdlError("no output device opened");
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        _subsystem = false;
        return;
    }
    SDL_PauseAudioDevice(_device, 0);
}

SdlAudioBackend::~SdlAudioBackend() {
    if (_device != 0) {
        // Waits for a running callback, which still uses the mixer.
        SDL_CloseAudioDevice(_device);
    }
    if (_subsystem) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
}

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Create(Log& log, const SoundBank& bank, int sampleRate) {
    auto backend = std::make_unique<SdlAudioBackend>(sampleRate);
    if (!backend->IsOpen()) {
        log.Warning("Audio: no sound device (" + backend->Failure() + "); the game goes on silent");
        return backend;
    }
    backend->LoadClips(bank);
    log.Info("Audio: " + std::to_string(backend->SampleRate()) + " Hz stereo through '" + backend->Driver() +
             "', " + std::to_string(bank.Names().size()) + " clips");
    return backend;
}

int SdlAudioBackend::SampleRate() const {
    return _mixer->SampleRate();
}

void SdlAudioBackend::LoadClips(const SoundBank& bank) {
    if (IsOpen()) {
        bank.LoadInto(*_mixer);
    }
}

VoiceId SdlAudioBackend::Play(const std::string& clip, float volume, float pitch, bool loop) {
    return IsOpen() ? _mixer->Play(clip, volume, pitch, loop) : 0;
}

void SdlAudioBackend::Stop(VoiceId voice) {
    _mixer->Stop(voice);
}

void SdlAudioBackend::SetVolume(VoiceId voice, float volume) {
    _mixer->SetVolume(voice, volume);
}

void SdlAudioBackend::SetPitch(VoiceId voice, float pitch) {
    _mixer->SetPitch(voice, pitch);
}

void SdlAudioBackend::StopAll() {
    _mixer->StopAll();
}

void SdlAudioBackend::SetMasterVolume(float volume) {
    _mixer->SetMasterVolume(volume);
}

void SdlAudioBackend::SetPaused(bool paused) {
    // A paused device calls back no more, so every voice keeps its place.
    if (_device != 0) {
        SDL_PauseAudioDevice(_device, paused ? 1 : 0);
    }
}

}  // namespace platform
