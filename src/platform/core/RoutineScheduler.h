#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Routine.h"

namespace platform {

// Keeps every pending routine of one scene under its owner. Routines whose
// wait has run out resume in the order they started waiting. Stopping an
// owner's routines (destroyed, removed, or its object hidden) destroys their
// frames; a routine that is running at that moment is destroyed as soon as it
// returns control, never under its own feet.
class RoutineScheduler {
public:
    using ErrorHandler = std::function<void(Handle owner, std::exception_ptr error)>;

    RoutineScheduler(const double& gameTime, const std::int64_t& frame)
        : _gameTime(gameTime), _frame(frame) {}
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Runs the routine up to its first wait; the owner takes it along when it goes.
    RoutineId Start(Handle owner, Routine routine);
    void Stop(RoutineId id);
    void StopAll(Handle owner);
    bool IsRunning(RoutineId id) const;
    int CountOwnedBy(Handle owner) const;

    // Step 5 of the frame.
    void ResumeDue();

    // Called from the awaiters.
    void ScheduleWait(std::coroutine_handle<> frame, std::uint64_t id, double seconds);

    void SetErrorHandler(ErrorHandler handler) { _onError = std::move(handler); }

private:
    struct Owned {
        Handle owner;
        Routine::Handle top;
        bool cancelled = false;
    };
    struct Waiting {
        std::uint64_t id;
        std::uint64_t sequence;
        double due;               // negative: the next frame
        std::int64_t startFrame;  // the frame in which the wait began
        std::coroutine_handle<> frame;
    };

    void Run(std::uint64_t id, std::coroutine_handle<> frame);
    void Finish(std::uint64_t id);

    const double& _gameTime;
    const std::int64_t& _frame;
    std::uint64_t _nextId = 1;
    std::uint64_t _nextSequence = 1;
    std::map<std::uint64_t, Owned> _routines;  // ordered by start, never hashed
    std::vector<Waiting> _waiting;
    std::vector<std::uint64_t> _runningStack;
    ErrorHandler _onError;
};

}  // namespace platform
