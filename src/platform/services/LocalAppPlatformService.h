#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/services/AppPlatformService.h"
#include "platform/services/AppPlatformSimulation.h"

namespace platform {

class Trace;

// The check runs on its own std::thread and reports the configured status.
// The worker then waits for the next Poll, where the main thread traces
// {"k":"app","event":"dependencies","status":...}, lets the worker run the
// callback and joins it. So the callback is on the worker thread, yet never
// concurrent with the frame, and it lands on the frame after the call on
// every run, which keeps the trace reproducible. A check still waiting when
// the service is destroyed is dropped without its callback, as when the app
// quits mid-check; nothing outlives the service.
//
// Trace: {"k":"app","op":"defaultInstance"}, {"k":"app","op":"checkDependencies"}.
class LocalAppPlatformService final : public AppPlatformService {
public:
    LocalAppPlatformService(Trace& trace, AppPlatformSimulation simulation);
    ~LocalAppPlatformService() override;

    void DefaultInstance() override;
    void CheckAndFixDependenciesAsync(CheckCallback callback) override;
    void Poll() override;

    // Applies to checks started from then on.
    AppPlatformSimulation& Simulation() { return _simulation; }
    bool InstanceCreated() const { return _instanceCreated; }
    bool CheckPending() const { return !_checks.empty(); }

private:
    struct Check {
        std::thread worker;
        std::mutex mutex;
        std::condition_variable changed;
        bool checked = false;  // the worker has a status
        bool released = false;
        bool cancelled = false;
        DependencyStatus status = DependencyStatus::UnavailableOther;
    };
    static void RunCheck(Check& check, DependencyStatus configured, const CheckCallback& callback);

    Trace& _trace;
    AppPlatformSimulation _simulation;
    bool _instanceCreated = false;
    std::vector<std::unique_ptr<Check>> _checks;
};

}  // namespace platform
