#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class Gradient;
class Image;
class Slider;
}  // namespace platform

namespace game {

// The boss's health bar: the slider shows the health within its range, and
// the fill takes the gradient's colour at the slider's normalised value.
class HealthBar final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(HealthBar)

    platform::Ref<platform::Slider> slider;
    platform::Ref<platform::Gradient> gradient;
    platform::Ref<platform::Image> fill;

    void DescribeFields(platform::FieldVisitor& fields) override;

    // Maximum and value become `health`; the fill shows the full colour.
    void SetMaxHealth(float health);
    void SetHealth(float health);
};

}  // namespace game
