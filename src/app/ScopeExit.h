#pragma once

#include <utility>

namespace app {

// Runs an action when the scope it was made in ends, however it ends. For
// taking back a hook handed to a longer-lived object (the engine's trace, a
// system the engine owns) that captures locals by reference: declared after
// those locals, it unhooks before they go, even while an exception unwinds.
template <typename Action>
class ScopeExit {
public:
    explicit ScopeExit(Action action) : _action(std::move(action)) {}
    ~ScopeExit() { _action(); }
    ScopeExit(const ScopeExit&) = delete;
    ScopeExit& operator=(const ScopeExit&) = delete;

private:
    Action _action;
};

}  // namespace app
