/*
 * Shows a health value on a slider and tints its fill to match; each reference is optional, and a
 * missing one skips its part.
 */
#include "contestants/HealthBar.h"

#include "platform/core/Fields.h"
#include "platform/ui/Gradient.h"
#include "platform/ui/Image.h"
#include "platform/ui/Slider.h"

namespace game {

void HealthBar::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("slider", slider);
    fields.Field("gradient", gradient);
    fields.Field("fill", fill);
}

void HealthBar::SetMaxHealth(float health) {
    if (platform::Slider* bar = slider.Get()) {
        // The maximum goes first, so the new value lies within the range when set.
        bar->SetMaxValue(health);
        bar->SetValue(health);
    }
    if (fill && gradient) {
        fill->SetColor(gradient->Evaluate(1.0f));
    }
}

void HealthBar::SetHealth(float health) {
    platform::Slider* bar = slider.Get();
    if (bar == nullptr) {
        return;
    }
    bar->SetValue(health);
    if (fill && gradient) {
        // On a range of 0 to 200, a health of 50 takes the colour at 0.25.
        fill->SetColor(gradient->Evaluate(bar->NormalizedValue()));
    }
}

}  // namespace game
