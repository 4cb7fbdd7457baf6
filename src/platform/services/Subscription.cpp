#include "platform/services/Subscription.h"

#include <utility>

namespace platform {

Subscription::Subscription(std::weak_ptr<Source> source, std::uint64_t token)
    : _source(std::move(source)), _token(token) {}

Subscription::Subscription(Subscription&& other) noexcept
    : _source(std::move(other._source)), _token(std::exchange(other._token, 0)) {}

Subscription& Subscription::operator=(Subscription&& other) noexcept {
    if (this != &other) {
        Reset();
        _source = std::move(other._source);
        _token = std::exchange(other._token, 0);
    }
    return *this;
}

void Subscription::Reset() {
    if (_token == 0) {
        return;
    }
    if (auto source = _source.lock()) {
        source->Remove(_token);
    }
    _source.reset();
    _token = 0;
}

}  // namespace platform
