#pragma once

#include <cstdint>
#include <memory>

namespace platform {

// A handler's hold on an Event: the handler is called while this lives and
// never after it is reset, moved from or destroyed. Keep it as a member of
// whatever the handler captures, so an owner that dies (a game manager
// destroyed with its scene) stops receiving events by itself. Outliving the
// event is harmless. Main thread only.
class Subscription {
public:
    // What a subscription points back to; Event implements it.
    class Source {
    public:
        virtual ~Source() = default;
        virtual void Remove(std::uint64_t token) = 0;
    };

    Subscription() = default;
    Subscription(std::weak_ptr<Source> source, std::uint64_t token);
    Subscription(const Subscription&) = delete;
    Subscription& operator=(const Subscription&) = delete;
    Subscription(Subscription&& other) noexcept;
    Subscription& operator=(Subscription&& other) noexcept;
    ~Subscription() { Reset(); }

    // Unsubscribes now; safe from inside the handler itself.
    void Reset();
    // Subscribed to an event that still exists.
    bool Active() const { return _token != 0 && !_source.expired(); }
    std::uint64_t Token() const { return _token; }

private:
    std::weak_ptr<Source> _source;
    std::uint64_t _token = 0;
};

}  // namespace platform
