#pragma once

#include <cstdint>
#include <functional>

#include "platform/core/Ref.h"
#include "platform/tween/Ease.h"

namespace platform {

class TweenRunner;

// A running tween, as its starter sees it. Copyable and safe to keep: once
// the tween has ended (finished, killed, or its target destroyed) every call
// does nothing and IsActive answers false. An empty handle (a tween that
// could not start) behaves the same.
class TweenHandle {
public:
    TweenHandle() = default;
    TweenHandle(Ref<TweenRunner> runner, std::uint64_t id) : _runner(runner), _id(id) {}

    bool IsActive() const;
    // Stops it where it is; with `complete`, first jumps to its end value and
    // runs the completion callback.
    void Kill(bool complete = false);
    // Only moves, fades, rotations and values take an ease; a punch or a
    // shake keeps its own shape.
    TweenHandle& SetEase(Ease ease);
    // Runs once, when the tween reaches its end (or is killed with complete),
    // never when it is killed plainly or its target goes away.
    TweenHandle& OnComplete(std::function<void()> callback);

private:
    Ref<TweenRunner> _runner;
    std::uint64_t _id = 0;
};

}  // namespace platform
