#pragma once

#include <string>

#include "platform/core/FieldVisitor.h"
#include "platform/ui/Graphic.h"

namespace platform {

// A picture (by name, see Resources::LoadPicture) drawn in its object's
// Widget, tinted by its colour; no name draws a plain rectangle of the
// colour. fillAmount is the part of it shown, for bars and radial timers; it
// stays in [0, 1] whoever sets it, the data file included (clamped on Awake,
// after --set overrides). The fill fields change only what is drawn, never
// the widget's rectangle or what it takes rays for.
class Image : public Graphic {
public:
    FREEZESHOT_COMPONENT(Image)

    enum class FillMethod { Horizontal, Vertical, Radial };
    static const EnumNames& FillMethodNames();

    void DescribeFields(FieldVisitor& fields) override;
    void Awake() override;

    const std::string& Picture() const { return picture; }
    void SetPicture(std::string name) { picture = std::move(name); }
    float FillAmount() const { return _fillAmount; }
    void SetFillAmount(float amount);

    std::string picture;
    FillMethod fillMethod = FillMethod::Horizontal;
    // Where the shown part starts: Horizontal 0 left, 1 right; Vertical 0
    // bottom, 1 top; Radial 0 bottom, 1 right, 2 top, 3 left.
    int fillOrigin = 0;
    // Radial fills sweep clockwise from their origin unless this is off.
    bool fillClockwise = true;

private:
    float _fillAmount = 1.0f;
};

}  // namespace platform
