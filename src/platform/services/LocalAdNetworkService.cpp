#include "platform/services/LocalAdNetworkService.h"

#include "platform/trace/Trace.h"

namespace platform {

void LocalAdNetworkService::Initialize() {
    _initialized = true;
    _trace.Emit("adNetwork", {{"op", "init"}});
}

}  // namespace platform
