#include "platform/ui/UiPointerSystem.h"

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/ui/Button.h"
#include "platform/ui/UiRaycast.h"

namespace platform {

void UiPointerSystem::ClickShortcuts(Scene& scene, const Input& input) {
    // Keys go down a few times a minute: a scan then costs nothing. Behind
    // a pause the game's buttons wait with the game.
    if (input.KeysDownThisFrame().empty() || scene.GetEngine().GetTime().Paused()) {
        return;
    }
    // The buttons shown when the key went down, gathered first: a click may
    // show, hide or destroy others, and a button it shows waits for the next
    // press (a switch and its way back would otherwise undo each other).
    std::vector<Ref<Button>> hit;
    for (Button* button : scene.FindObjectsOfType<Button>()) {
        if (!button->shortcut.empty() && input.GetKeyDown(button->shortcut)) {
            hit.emplace_back(button);
        }
    }
    for (const Ref<Button>& ref : hit) {
        if (Button* button = ref.Get()) {
            button->Click();
        }
    }
}

void UiPointerSystem::BeginFrame(Engine& engine) {
    const Input* input = engine.GetSystem<Input>();
    if (input == nullptr) {
        return;
    }
    Scene& scene = engine.ActiveScene();
    ClickShortcuts(scene, *input);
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
