#pragma once

#include <string>

#include "platform/ui/Graphic.h"

namespace platform {

// A picture (by name, see Resources::LoadPicture) drawn in its object's
// Widget, tinted by its colour. fillAmount is the part of it shown, for
// bars and radial timers; it stays in [0, 1] whoever sets it, the data file
// included (clamped on Awake, after --set overrides).
class Image : public Graphic {
public:
    FREEZESHOT_COMPONENT(Image)

    void DescribeFields(FieldVisitor& fields) override;
    void Awake() override;

    const std::string& Picture() const { return picture; }
    void SetPicture(std::string name) { picture = std::move(name); }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    std::string picture;

private:
    float _fillAmount = 1.0f;
};

}  // namespace platform
