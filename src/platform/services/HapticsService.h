#pragma once

namespace platform {

// Short vibration pulses for hits and warnings.
class HapticsService {
public:
    virtual ~HapticsService() = default;
    virtual void Light() = 0;
    virtual void Soft() = 0;
    virtual void Warning() = 0;
    // The player's choice: off, a pulse is still traced as asked for but
    // moves no device.
    virtual void SetEnabled(bool enabled) { (void)enabled; }
};

}  // namespace platform
