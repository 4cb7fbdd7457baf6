/*
 * Carries coroutines across frames. Start takes over a routine's frame, stamps the scheduler and
 * id into its promise and runs it to its first wait; the awaiters read those two back and call
 * ScheduleWait, which parks the suspended frame. ResumeDue later picks the waits that have run out
 * and passes them to Run, which also ends finished or cancelled routines. A nested routine carries
 * its parent's id, so the whole chain shares one entry in _routines.
 */
#include "platform/core/RoutineScheduler.h"

#include <algorithm>
#include <cassert>

namespace platform {
namespace {

// Game time is a sum of float steps; a wait of 3 s at 1/60 s must not slip
// a frame because 180 steps add up to 2.9999999.
constexpr double kTimeSlack = 1e-6;

}  // namespace

void WaitForSeconds::await_suspend(std::coroutine_handle<Routine::promise_type> routine) const {
    auto& promise = routine.promise();
    assert(promise.scheduler != nullptr && "a routine waited before StartRoutine took it");
    promise.scheduler->ScheduleWait(routine, promise.id, seconds);
}

void NextFrame::await_suspend(std::coroutine_handle<Routine::promise_type> routine) const {
    auto& promise = routine.promise();
    assert(promise.scheduler != nullptr && "a routine waited before StartRoutine took it");
    promise.scheduler->ScheduleWait(routine, promise.id, 0.0);
}

RoutineScheduler::~RoutineScheduler() {
    for (auto& [id, owned] : _routines) {
        owned.top.destroy();
    }
}

RoutineId RoutineScheduler::Start(Handle owner, Routine routine) {
    // The empty id returned here has the value 0; real ids start at 1, so Stop and IsRunning find
    // nothing for it.
    if (!routine.Valid() || routine.Done()) {
        return {};
    }
    const std::uint64_t id = _nextId++;
    Routine::Handle top = routine.Release();
    top.promise().scheduler = this;
    top.promise().id = id;
    // The entry must exist before the first run, because Run looks it up afterwards. A routine
    // that ends without waiting is already gone when Start returns.
    _routines.emplace(id, Owned{owner, top, false});
    Run(id, top);
    return RoutineId{id};
}

void RoutineScheduler::Run(std::uint64_t id, std::coroutine_handle<> frame) {
    _runningStack.push_back(id);
    frame.resume();
    _runningStack.pop_back();
    auto it = _routines.find(id);
    if (it == _routines.end()) {
        return;
    }
    Owned& owned = it->second;
    // The resumed frame may be a nested one, so the top frame decides whether the routine is over.
    if (owned.top.done() || owned.cancelled) {
        if (owned.top.done() && owned.top.promise().exception && _onError) {
            _onError(owned.owner, owned.top.promise().exception);
        }
        Finish(id);
    }
}

void RoutineScheduler::Finish(std::uint64_t id) {
    auto it = _routines.find(id);
    if (it == _routines.end()) {
        return;
    }
    // Waits go first, as they hold handles to frames that are about to be freed. Destroying the
    // top frame also destroys the Routine objects living in it, and their frames with them.
    _waiting.erase(
        std::remove_if(_waiting.begin(), _waiting.end(), [id](const Waiting& w) { return w.id == id; }),
        _waiting.end());
    Routine::Handle top = it->second.top;
    _routines.erase(it);
    top.destroy();
}

void RoutineScheduler::Stop(RoutineId id) {
    auto it = _routines.find(id.value);
    if (it == _routines.end()) {
        return;
    }
    if (std::find(_runningStack.begin(), _runningStack.end(), id.value) != _runningStack.end()) {
        it->second.cancelled = true;  // Run() destroys it when it hands control back
        return;
    }
    Finish(id.value);
}

void RoutineScheduler::StopAll(Handle owner) {
    // The ids are collected first because Stop may erase from the map being walked.
    std::vector<std::uint64_t> ids;
    for (const auto& [id, owned] : _routines) {
        if (owned.owner == owner) {
            ids.push_back(id);
        }
    }
    for (auto id : ids) {
        Stop(RoutineId{id});
    }
}

bool RoutineScheduler::IsRunning(RoutineId id) const {
    auto it = _routines.find(id.value);
    return it != _routines.end() && !it->second.cancelled;
}

int RoutineScheduler::CountOwnedBy(Handle owner) const {
    return static_cast<int>(std::count_if(_routines.begin(), _routines.end(), [owner](const auto& entry) {
        return entry.second.owner == owner && !entry.second.cancelled;
    }));
}

void RoutineScheduler::ScheduleWait(std::coroutine_handle<> frame, std::uint64_t id, double seconds) {
    // At game time 10.0, a wait of 0.5 gives due 10.5; a wait of 0 gives -1, which ResumeDue
    // accepts in a later frame whatever the game time.
    const double due = seconds > 0.0 ? _gameTime + seconds : -1.0;
    _waiting.push_back(Waiting{id, _nextSequence++, due, _frame, frame});
}

void RoutineScheduler::ResumeDue() {
    // A wait never ends in the frame it began in.
    std::vector<Waiting> due;
    auto ready = [this](const Waiting& w) {
        return w.startFrame < _frame && (w.due < 0.0 || w.due <= _gameTime + kTimeSlack);
    };
    for (const Waiting& w : _waiting) {
        if (ready(w)) {
            due.push_back(w);
        }
    }
    if (due.empty()) {
        return;
    }
    // The due waits leave the list before any routine runs, so a resumed routine can append its
    // next wait without disturbing this pass.
    _waiting.erase(std::remove_if(_waiting.begin(), _waiting.end(), ready), _waiting.end());
    // _waiting is kept in sequence order, so `due` is already in the order the waits began.
    for (const Waiting& w : due) {
        auto it = _routines.find(w.id);
        // A routine stopped by one resumed earlier in this pass is gone by now.
        if (it == _routines.end() || it->second.cancelled) {
            continue;
        }
        if (Object::Resolve(it->second.owner) == nullptr) {
            Finish(w.id);
            continue;
        }
        Run(w.id, w.frame);
    }
}

}  // namespace platform
