#include "app/ScriptHooks.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"
#include "weapons/MouseLook.h"

namespace app {

ScriptHooks MakeScriptHooks() {
    ScriptHooks hooks;
    // The centre of the first active widget of that name, as a finger would aim for it.
    hooks.widgetCentre = [](platform::Engine& engine,
                            const std::string& name) -> std::optional<platform::Vec2> {
        for (const auto& object : engine.ActiveScene().Objects()) {
            if (object->Name() == name && object->ActiveInHierarchy() && !object->DestroyPending()) {
                if (const auto* widget = object->GetComponent<platform::Widget>()) {
                    return widget->ScreenRect().Center();
                }
            }
        }
        return std::nullopt;
    };
    // Aiming drags the view as a finger or a mouse would, through the game's own aim control.
    hooks.aimStep = [](platform::Engine& engine, const ScriptEvent& aim) {
        using AimState = ScriptHooks::AimState;
        platform::Scene& scene = engine.ActiveScene();
        platform::GameObject* target = scene.Find(aim.name);
        if (target == nullptr) {
            return ScriptHooks::AimResult{AimState::NoSuchObject, false, std::nullopt};
        }
        if (!aim.part.empty()) {
            platform::Transform* part = target->GetTransform().Find(aim.part);
            if (part == nullptr) {
                return ScriptHooks::AimResult{AimState::NoSuchPart, false, std::nullopt};
            }
            target = &part->GetGameObject();
        }
        auto* look = scene.FindObjectOfType<game::MouseLook>();
        if (look == nullptr) {
            return ScriptHooks::AimResult{AimState::NoAimControl, false, std::nullopt};
        }
        const game::MouseLook::AimStep step =
            look->AimStepToward(*target, aim.device.value_or(platform::PointerKind::Finger));
        return ScriptHooks::AimResult{step.onTarget ? AimState::OnTarget : AimState::Turning, step.press,
                                      step.pointerTo};
    };
    return hooks;
}

}  // namespace app
