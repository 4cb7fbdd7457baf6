#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Image;
}

namespace game {

class Gradient;
class Slider;

// The boss's health bar: the slider shows the health within its range, and
// the fill takes the gradient's colour at the slider's normalised value.
class HealthBar final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(HealthBar)

    platform::Ref<Slider> slider;
    platform::Ref<Gradient> gradient;
    platform::Ref<platform::Image> fill;

    void DescribeFields(platform::FieldVisitor& fields) override;

    // Maximum and value become `health`; the fill shows the full colour.
    void SetMaxHealth(float health);
    void SetHealth(float health);
};

}  // namespace game
