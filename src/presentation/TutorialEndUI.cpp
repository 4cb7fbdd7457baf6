/*
 * Switches the end panel's widgets to match one ending. Show sets every message and control on
 * each call, so nothing from an earlier ending stays visible.
 */
#include "presentation/TutorialEndUI.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"

namespace game {

void TutorialEndUI::DescribeFields(platform::FieldVisitor& fields) {
    fields.Field("panel", panel);
    fields.Field("passedMessage", passedMessage);
    fields.Field("wrongShotMessage", wrongShotMessage);
    fields.Field("escapedMessage", escapedMessage);
    fields.Field("raceOverMessage", raceOverMessage);
    fields.Field("playControl", playControl);
    fields.Field("retryControls", retryControls);
}

// An unset widget is skipped, which is what makes each one optional.
void TutorialEndUI::SetShown(const platform::Ref<platform::GameObject>& widget, bool shown) {
    if (platform::GameObject* object = widget.Get()) {
        object->SetActive(shown);
    }
}

void TutorialEndUI::Show(Ending ending) {
    SetShown(passedMessage, ending == Ending::Passed);
    SetShown(wrongShotMessage, ending == Ending::WrongShot);
    SetShown(escapedMessage, ending == Ending::Escaped);
    SetShown(raceOverMessage, ending == Ending::RaceOver);
    SetShown(playControl, ending == Ending::Passed);
    SetShown(retryControls, ending != Ending::Passed);
    // Comes last, so the panel is switched on with its contents already chosen.
    SetShown(panel, true);
}

}  // namespace game
