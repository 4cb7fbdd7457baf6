#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "platform/services/Subscription.h"

namespace platform {

// A list of handlers called in the order they subscribed. Raise is re-entrant
// in the ways handlers need: a handler may unsubscribe itself or another one
// (that one is then skipped) and may subscribe new handlers (called from the
// next Raise on). Main thread only: services queue what their SDKs report and
// raise it from the frame.
template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;

    Event() : _list(std::make_shared<List>()) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    // The handler stays subscribed while the returned Subscription lives.
    [[nodiscard]] Subscription Subscribe(Handler handler) {
        const std::uint64_t token = _list->nextToken++;
        _list->handlers.emplace(token, std::make_shared<Handler>(std::move(handler)));
        return Subscription(std::weak_ptr<Subscription::Source>(_list), token);
    }

    void Raise(Args... args) const {
        std::vector<std::uint64_t> tokens;
        tokens.reserve(_list->handlers.size());
        for (const auto& entry : _list->handlers) {
            tokens.push_back(entry.first);
        }
        // The list itself may go if a handler destroys the service's owner;
        // holding it keeps the loop valid until it ends.
        const std::shared_ptr<List> list = _list;
        for (std::uint64_t token : tokens) {
            auto it = list->handlers.find(token);
            if (it == list->handlers.end()) {
                continue;
            }
            // Held, so a handler that unsubscribes itself is not destroyed mid-call.
            const std::shared_ptr<Handler> handler = it->second;
            (*handler)(args...);
        }
    }

    std::size_t HandlerCount() const { return _list->handlers.size(); }

private:
    struct List : Subscription::Source {
        std::uint64_t nextToken = 1;
        std::map<std::uint64_t, std::shared_ptr<Handler>> handlers;
        void Remove(std::uint64_t token) override { handlers.erase(token); }
    };
    std::shared_ptr<List> _list;
};

}  // namespace platform
