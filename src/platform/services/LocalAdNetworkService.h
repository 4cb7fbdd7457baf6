#pragma once

#include "platform/services/AdNetworkService.h"

namespace platform {

class Trace;

// Trace: {"k":"adNetwork","op":"init"}.
class LocalAdNetworkService final : public AdNetworkService {
public:
    explicit LocalAdNetworkService(Trace& trace) : _trace(trace) {}
    void Initialize() override;
    bool Initialized() const { return _initialized; }

private:
    Trace& _trace;
    bool _initialized = false;
};

}  // namespace platform
