#include "platform/tween/TweenHandle.h"

#include "platform/tween/TweenRunner.h"

namespace platform {

bool TweenHandle::IsActive() const {
    TweenRunner* runner = _runner.Get();
    return runner != nullptr && runner->IsActive(_id);
}

void TweenHandle::Kill(bool complete) {
    if (TweenRunner* runner = _runner.Get()) {
        runner->Kill(_id, complete);
    }
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    if (TweenRunner* runner = _runner.Get()) {
        runner->SetEase(_id, ease);
    }
    return *this;
}

TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    if (TweenRunner* runner = _runner.Get()) {
        runner->SetOnComplete(_id, std::move(callback));
    }
    return *this;
}

}  // namespace platform
