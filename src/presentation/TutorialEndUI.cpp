#include "presentation/TutorialEndUI.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

namespace game {

void TutorialEndUI::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("panel", panel);
    fields.Field("wrongShotMessage", wrongShotMessage);
    fields.Field("escapesMessage", escapesMessage);
    fields.Field("nobodyLeftMessage", nobodyLeftMessage);
}

void TutorialEndUI::ShowMessage(const platform::Ref<platform::GameObject>& message, bool shown) {
    if (platform::GameObject* widget = message.Get()) {
        widget->SetActive(shown);
    }
}

void TutorialEndUI::Show(Ending ending) {
    ShowMessage(wrongShotMessage, ending == Ending::WrongShot);
    ShowMessage(escapesMessage, ending == Ending::Escapes);
    ShowMessage(nobodyLeftMessage, ending == Ending::NobodyLeft);
    if (platform::GameObject* widget = panel.Get()) {
        widget->SetActive(true);
    }
}

}  // namespace game
