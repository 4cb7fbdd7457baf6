/*
 * Shows the head-shot panel once: a call places it, switches the canvas on and starts the routine
 * that follows.
 */
#include "contestants/InWorldHeadPopUp.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/Text.h"

namespace game {

void InWorldHeadPopUp::DescribeFields(platform::FieldVisitor& fields) {
    DescribeSharedFields(fields);
    fields.Field("_textToAnimate", _textToAnimate);
    fields.Field("used", used);
}

void InWorldHeadPopUp::Awake() {
    BecomeInstance(Instance, this);
}

void InWorldHeadPopUp::ActivateHeadShotUI(const platform::Vec3& startPos) {
    // A second head shot returns before SetStartPos, so it cannot move a panel already showing.
    if (used) {
        return;
    }
    used = true;
    SetStartPos(startPos);
    AnimateText();
}

void InWorldHeadPopUp::AnimateText() {
    SetCanvasPosition();
    ActivateCanvas();
    StartRoutine(LateDeActivateCanvas());
}

}  // namespace game
