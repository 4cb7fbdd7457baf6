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
    // Aiming drags the view as a finger would, through the game's own aim control.
    hooks.aimStep = [](platform::Engine& engine, const std::string& name) {
        platform::Scene& scene = engine.ActiveScene();
        platform::GameObject* target = scene.Find(name);
        if (target == nullptr) {
            return ScriptHooks::AimState::NoSuchObject;
        }
        auto* look = scene.FindObjectOfType<game::MouseLook>();
        if (look == nullptr) {
            return ScriptHooks::AimState::NoAimControl;
        }
        return look->AimStepToward(*target) ? ScriptHooks::AimState::OnTarget
                                            : ScriptHooks::AimState::Turning;
    };
    return hooks;
}

}  // namespace app
