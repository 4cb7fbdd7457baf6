#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

namespace platform {

class RoutineScheduler;

// A delayed routine: a C++20 coroutine owned by the component that started
// it. It is lazy: nothing runs until Component::StartRoutine takes it, runs it
// at once up to its first wait, and hands it to the scene's scheduler. A
// routine may co_await another Routine, which then runs as part of it.
class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        std::uint64_t id = 0;                  // the top-level routine this frame belongs to
        std::coroutine_handle<> continuation;  // the awaiting parent, for nested routines
        std::exception_ptr exception;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct FinalAwaiter {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> self) noexcept {
                    auto next = self.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return FinalAwaiter{};
        }
        void return_void() {}
        void unhandled_exception() { exception = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle handle) : _handle(handle) {}
    Routine(Routine&& other) noexcept : _handle(std::exchange(other._handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            _handle = std::exchange(other._handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    bool Valid() const { return static_cast<bool>(_handle); }
    bool Done() const { return !_handle || _handle.done(); }
    Handle Release() { return std::exchange(_handle, {}); }

    // co_await on a nested routine: it joins the parent's scheduler and
    // lifetime, runs at once, and the parent goes on when it finishes.
    bool await_ready() const noexcept { return !_handle || _handle.done(); }
    template <class Promise>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<Promise> parent) noexcept {
        auto& child = _handle.promise();
        child.scheduler = parent.promise().scheduler;
        child.id = parent.promise().id;
        child.continuation = parent;
        return _handle;
    }
    void await_resume() {
        if (_handle && _handle.promise().exception) {
            std::rethrow_exception(_handle.promise().exception);
        }
    }

private:
    void Reset() {
        if (_handle) {
            _handle.destroy();
            _handle = {};
        }
    }
    Handle _handle;
};

// co_await WaitForSeconds{0.5f}: resumes at the first frame whose game time
// has reached the moment of the wait plus the seconds (so the time scale
// stretches it). Zero or less waits for the next frame. May be reused.
struct WaitForSeconds {
    double seconds = 0.0;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> routine) const;
    void await_resume() const noexcept {}
};

// co_await NextFrame{}: resumes at step 5 of the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Routine::promise_type> routine) const;
    void await_resume() const noexcept {}
};

// A started routine, for StopRoutine; stays harmless after the routine ended.
struct RoutineId {
    std::uint64_t value = 0;
    bool operator==(const RoutineId&) const = default;
};

}  // namespace platform
