/*
 * Holds the show and hide steps that the labels build on: place the panel at _startPos, switch the
 * object on, then let a routine switch it off after displayTime.
 */
#include "contestants/InWorldLabel.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/ui/Text.h"

namespace game {

namespace {
// A hidden label is left fully opaque.
constexpr float kOpaque = 1.0f;
}  // namespace

void InWorldLabel::DescribeSharedFields(platform::FieldVisitor& fields) {
    fields.Field("canvas", canvas);
    fields.Field("displayTime", displayTime);
}

void InWorldLabel::RemoveOwnObject() {
    GetScene().Destroy(&GetGameObject());
}

void InWorldLabel::SetCanvasPosition() {
    if (platform::GameObject* panel = canvas.Get()) {
        panel->GetTransform().SetPosition(_startPos);
    }
}

void InWorldLabel::ActivateCanvas() {
    // This switches the component's own object; the panel in `canvas` is only moved.
    GetGameObject().SetActive(true);
    _active = true;
}

void InWorldLabel::DeActivateCanvas() {
    GetGameObject().SetActive(false);
    if (platform::Text* text = _textToAnimate.Get()) {
        text->SetAlpha(kOpaque);
    }
}

platform::Routine InWorldLabel::LateDeActivateCanvas() {
    co_await platform::WaitForSeconds{displayTime};
    // DeActivateCanvas leaves _active alone, so the routine clears it before hiding.
    _active = false;
    DeActivateCanvas();
}

}  // namespace game
