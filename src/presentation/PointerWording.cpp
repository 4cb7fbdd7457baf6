/*
 * Swaps an object's text and picture for their mouse versions, once in Awake, when the machine has
 * no touch screen; the two swaps are independent, so the object may carry either component, both
 * or neither.
 */
#include "presentation/PointerWording.h"

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

void PointerWording::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("mouseText", mouseText);
    fields.Field("mousePicture", mousePicture);
}

void PointerWording::Awake() {
    if (GetEngine().GetDevices().touchScreen) {
        return;
    }
    if (auto* text = GetGameObject().GetComponent<platform::Text>(); text != nullptr && !mouseText.empty()) {
        text->SetText(mouseText);
    }
    if (auto* image = GetGameObject().GetComponent<platform::Image>();
        image != nullptr && !mousePicture.empty()) {
        image->SetPicture(mousePicture);
    }
}

}  // namespace game
