#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class Animator;

// Spins its object about its local forward axis (+z) while a named bool of
// the nearest Animator on it or above it is true (a gun's barrels while the
// trigger is held): the speed rises to `speed` degrees a second over
// spinUpSeconds and coasts back to rest over the same time once the bool is
// false. Purely a look: nothing reads the angle.
class BoolSpin final : public Component {
public:
    FREEZESHOT_COMPONENT(BoolSpin)

    void DescribeFields(FieldVisitor& fields) override;
    void Awake() override;
    void Update() override;

    float CurrentSpeed() const { return _currentSpeed; }

    std::string parameter = "Scoped";
    float speed = 1440.0f;
    float spinUpSeconds = 1.5f;

private:
    Ref<Animator> _animator;
    float _currentSpeed = 0.0f;
};

}  // namespace platform
