#pragma once

#include <functional>

#include "platform/core/FieldVisitor.h"

namespace platform {

// The outcome of the platform's dependency check; anything but Available
// means the platform's services (analytics among them) must not be used.
enum class DependencyStatus {
    Available,
    UnavailableDisabled,
    UnavailableInvalid,
    UnavailableMissing,
    UnavailablePermission,
    UnavailableUpdating,
    UnavailableUpdaterequired,
    UnavailableOther,
};

// The app platform the other services hang off.
//
// Threads: CheckAndFixDependenciesAsync runs the check on a worker thread and
// calls `callback` ON THAT WORKER THREAD, as the real platform does, so the
// callback should only store the status (an atomic flag) for the main thread
// to act on. It may also write a log line: implementations run it while the
// main thread waits for it inside Poll, because core's Log and Trace have no
// lock and must never be written from two threads at once.
class AppPlatformService {
public:
    using CheckCallback = std::function<void(DependencyStatus status)>;

    virtual ~AppPlatformService() = default;

    // Brings the default app up.
    virtual void DefaultInstance() = 0;
    virtual void CheckAndFixDependenciesAsync(CheckCallback callback) = 0;
    // Main thread, once a frame: completes the checks started before it.
    virtual void Poll() = 0;

    // "Available", "UnavailableDisabled", ...: the enumerator's own name.
    static const char* StatusName(DependencyStatus status);
    static const EnumNames& StatusNames();
};

}  // namespace platform
