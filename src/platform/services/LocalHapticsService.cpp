#include "platform/services/LocalHapticsService.h"

#include "platform/trace/Trace.h"

namespace platform {

void LocalHapticsService::Pulse(const char* kind) {
    _trace.Emit("haptic", {{"pulse", kind}});
}

}  // namespace platform
