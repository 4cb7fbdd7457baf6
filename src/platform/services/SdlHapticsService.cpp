#include "platform/services/SdlHapticsService.h"

#include <SDL.h>

namespace platform {

SdlHapticsService::SdlHapticsService(std::unique_ptr<HapticsService> inner) : _inner(std::move(inner)) {}

SdlHapticsService::~SdlHapticsService() {
    if (_controller != nullptr) {
        SDL_GameControllerClose(_controller);
    }
}

bool SdlHapticsService::DeviceAvailable() {
    if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        return false;
    }
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_IsGameController(i) == SDL_FALSE) {
            continue;
        }
        SDL_GameController* controller = SDL_GameControllerOpen(i);
        const bool rumbles = controller != nullptr && SDL_GameControllerHasRumble(controller) == SDL_TRUE;
        if (controller != nullptr) {
            SDL_GameControllerClose(controller);
        }
        if (rumbles) {
            return true;
        }
    }
    return false;
}

void SdlHapticsService::Light() {
    _inner->Light();
    Rumble(0.15f, 0.35f, 40);
}

void SdlHapticsService::Soft() {
    _inner->Soft();
    Rumble(0.3f, 0.2f, 60);
}

void SdlHapticsService::Warning() {
    _inner->Warning();
    Rumble(0.8f, 0.6f, 250);
}

void SdlHapticsService::Rumble(float low, float high, int milliseconds) {
    if (!_enabled || SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) {
        return;
    }
    if (_controller != nullptr && SDL_GameControllerGetAttached(_controller) == SDL_FALSE) {
        SDL_GameControllerClose(_controller);
        _controller = nullptr;
    }
    if (_controller == nullptr) {
        for (int i = 0; i < SDL_NumJoysticks(); ++i) {
            if (SDL_IsGameController(i) == SDL_TRUE) {
                _controller = SDL_GameControllerOpen(i);
                break;
            }
        }
    }
    if (_controller != nullptr) {
        SDL_GameControllerRumble(_controller, static_cast<Uint16>(low * 0xFFFF),
                                 static_cast<Uint16>(high * 0xFFFF), static_cast<Uint32>(milliseconds));
    }
}

}  // namespace platform
