/*
 * Each Update moves the current speed toward full or zero by an Animator bool, then turns the
 * transform by that speed times the frame time.
 */
#include "platform/animation/BoolSpin.h"

#include <algorithm>

#include "platform/animation/Animator.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace platform {

void BoolSpin::DescribeFields(FieldVisitor& fields) {
    fields.Field("parameter", parameter);
    fields.Field("speed", speed);
    fields.Field("spinUpSeconds", spinUpSeconds);
}

void BoolSpin::Awake() {
    _animator = GetGameObject().GetComponentInParent<Animator>();
}

void BoolSpin::Update() {
    const float dt = GetTime().DeltaTime();
    const Animator* animator = _animator.Get();
    const bool on = animator != nullptr && animator->GetBool(parameter);
    // At 1440 over 1.5 s the rate is 960, so a 0.1 s frame adds 96. Without a spin-up time, one
    // frame covers the whole speed; the floor avoids dividing by zero.
    const float rate = spinUpSeconds > 0.0f ? speed / spinUpSeconds : speed / std::max(dt, 1e-6f);
    _currentSpeed =
        on ? std::min(speed, _currentSpeed + rate * dt) : std::max(0.0f, _currentSpeed - rate * dt);
    if (_currentSpeed > 0.0f) {
        GetTransform().Rotate(kForward, _currentSpeed * dt);
    }
}

}  // namespace platform
