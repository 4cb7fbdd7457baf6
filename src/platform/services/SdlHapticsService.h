#pragma once

#include <SDL_gamecontroller.h>

#include <memory>

#include "platform/services/HapticsService.h"

namespace platform {

// Pulses the rumble of the first connected game controller, after the pulse
// has gone to `inner` (the traced local service), so a windowed run traces
// exactly what a headless one does. Without a controller, or with one that
// cannot rumble, a pulse only reaches `inner`. Controllers plugged in later
// are picked up on the next pulse.
class SdlHapticsService final : public HapticsService {
public:
    explicit SdlHapticsService(std::unique_ptr<HapticsService> inner);
    ~SdlHapticsService() override;
    SdlHapticsService(const SdlHapticsService&) = delete;
    SdlHapticsService& operator=(const SdlHapticsService&) = delete;

    void Light() override;
    void Soft() override;
    void Warning() override;
    void SetEnabled(bool enabled) override { _enabled = enabled; }

    // Whether a connected game controller can rumble now (the game
    // controller subsystem started).
    static bool DeviceAvailable();

private:
    void Rumble(float low, float high, int milliseconds);

    std::unique_ptr<HapticsService> _inner;
    SDL_GameController* _controller = nullptr;
    bool _enabled = true;
};

}  // namespace platform
