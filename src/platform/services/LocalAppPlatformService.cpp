#include "platform/services/LocalAppPlatformService.h"

#include "platform/trace/Trace.h"

namespace platform {

LocalAppPlatformService::LocalAppPlatformService(Trace& trace, AppPlatformSimulation simulation)
    : _trace(trace), _simulation(std::move(simulation)) {}

LocalAppPlatformService::~LocalAppPlatformService() {
    for (auto& check : _checks) {
        {
            std::lock_guard lock(check->mutex);
            check->cancelled = true;
        }
        check->changed.notify_all();
        check->worker.join();
    }
}

void LocalAppPlatformService::DefaultInstance() {
    _instanceCreated = true;
    _trace.Emit("app", {{"op", "defaultInstance"}});
}

void LocalAppPlatformService::CheckAndFixDependenciesAsync(CheckCallback callback) {
    _trace.Emit("app", {{"op", "checkDependencies"}});
    auto check = std::make_unique<Check>();
    Check& raw = *check;
    raw.worker = std::thread(&LocalAppPlatformService::RunCheck, std::ref(raw), _simulation.dependencyStatus,
                             std::move(callback));
    _checks.push_back(std::move(check));
}

void LocalAppPlatformService::RunCheck(Check& check, DependencyStatus configured,
                                       const CheckCallback& callback) {
    std::unique_lock lock(check.mutex);
    check.status = configured;
    check.checked = true;
    check.changed.notify_all();
    check.changed.wait(lock, [&] { return check.released || check.cancelled; });
    if (check.cancelled) {
        return;
    }
    const DependencyStatus status = check.status;
    lock.unlock();
    if (callback) {
        callback(status);
    }
}

void LocalAppPlatformService::Poll() {
    // Taken out first: a callback may start another check, which then waits
    // for the next Poll.
    std::vector<std::unique_ptr<Check>> due;
    due.swap(_checks);
    for (auto& check : due) {
        {
            std::unique_lock lock(check->mutex);
            check->changed.wait(lock, [&] { return check->checked; });
            _trace.Emit("app", {{"event", "dependencies"}, {"status", StatusName(check->status)}});
            check->released = true;
        }
        check->changed.notify_all();
        check->worker.join();
    }
}

}  // namespace platform
