#include "platform/ui/UiPointerSystem.h"

#include "platform/core/Engine.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRaycast.h"

namespace platform {

void UiPointerSystem::BeginFrame(Engine& engine) {
    const Input* input = engine.GetSystem<Input>();
    if (input == nullptr) {
        return;
    }
    Scene& scene = engine.ActiveScene();
    if (input->GetMouseButtonDown(0)) {
        if (Button* previous = _pressed.Get()) {
            previous->SetPressed(false);
        }
        _pressed = UiTargetAt(scene, input->MousePosition()).button;
    }
    if (input->GetMouseButtonUp(0)) {
        Button* pressed = _pressed.Get();
        _pressed.Reset();
        if (pressed != nullptr) {
            pressed->SetPressed(false);
            if (UiTargetAt(scene, input->MousePosition()).button == pressed) {
                pressed->Click();
            }
        }
    } else if (Button* pressed = _pressed.Get()) {
        // Only a press that began on a button looks again, so holding the
        // pointer down on the view costs nothing here.
        pressed->SetPressed(input->GetMouseButton(0) &&
                            UiTargetAt(scene, input->MousePosition()).button == pressed);
    }
}

}  // namespace platform
