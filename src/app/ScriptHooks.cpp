#include "app/ScriptHooks.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/ui/Widget.h"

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
    return hooks;
}

}  // namespace app
