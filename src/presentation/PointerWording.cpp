#include "presentation/PointerWording.h"

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace game {

void PointerWording::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("mouseText", mouseText);
}

void PointerWording::Awake() {
    if (GetEngine().GetDevices().touchScreen || mouseText.empty()) {
        return;
    }
    if (auto* text = GetGameObject().GetComponent<platform::Text>()) {
        text->SetText(mouseText);
    }
}

}  // namespace game
