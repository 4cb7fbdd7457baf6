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
        _pressed = UiTargetAt(scene, input->MousePosition()).button;
    }
    if (input->GetMouseButtonUp(0)) {
        Button* pressed = _pressed.Get();
        _pressed.Reset();
        if (pressed != nullptr && UiTargetAt(scene, input->MousePosition()).button == pressed) {
            pressed->Click();
        }
    }
}

}  // namespace platform
