#pragma once

#include "platform/services/HapticsService.h"

namespace platform {

class Trace;

// Headless: nothing to vibrate, so each pulse is only traced,
// {"k":"haptic","pulse":"soft"|"light"|"warning"}.
class LocalHapticsService final : public HapticsService {
public:
    explicit LocalHapticsService(Trace& trace) : _trace(trace) {}
    void Light() override { Pulse("light"); }
    void Soft() override { Pulse("soft"); }
    void Warning() override { Pulse("warning"); }

private:
    void Pulse(const char* kind);
    Trace& _trace;
};

}  // namespace platform
