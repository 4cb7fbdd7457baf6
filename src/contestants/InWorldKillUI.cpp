/*
 * Shows the kill label for displayTime seconds. ActivateHeadShotUI stores the raised point first,
 * because AnimateText then places both the panel and the text from _startPos before it switches
 * the object on, starts the tweens and leaves the hiding to the base class's routine.
 */
#include "contestants/InWorldKillUI.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
constexpr float kRiseToHeight = 5.0f;
// The fade goes toward half of the old 0-255 opacity scale, still above 1:
// the label stays fully opaque.
constexpr float kFadeTo = 1.0f;
}  // namespace

void InWorldKillUI::DescribeFields(platform::FieldVisitor& fields) {
    DescribeSharedFields(fields);
    fields.Field("headShotText", headShotText);
}

void InWorldKillUI::Awake() {
    BecomeInstance(Instance, this);
}

void InWorldKillUI::ActivateHeadShotUI(const platform::Vec3& startPos) {
    SetStartPos(startPos);
    AnimateText(headShotText.Get());
}

void InWorldKillUI::AnimateText(platform::Text* text) {
    _textToAnimate = text;
    SetCanvasPosition();
    if (text != nullptr) {
        text->GetTransform().SetPosition(_startPos);
    }
    ActivateCanvas();
    if (text != nullptr) {
        // The target is a height, not a distance: a start at y 2 is raised to 3 by SetStartPos,
        // which leaves a climb of 2.
        platform::Tween::MoveY(text->GetTransform(), kRiseToHeight, displayTime);
        platform::Tween::Fade(*text, kFadeTo, displayTime);
        platform::Tween::PunchScale(text->GetTransform(), platform::Vec3(1.1f), displayTime, 3, 1.0f);
    }
    // Waits the same displayTime as the tweens, and runs even without a text, so the panel is
    // still hidden.
    StartRoutine(LateDeActivateCanvas());
}

}  // namespace game
