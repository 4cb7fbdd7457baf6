#include "platform/ui/Button.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/ui/ClickBinding.h"

namespace platform {

void Button::DescribeFields(FieldVisitor& fields) {
    fields.Field("interactable", interactable);
    fields.Field("shortcut", shortcut);
}

bool Button::Click() {
    if (!interactable || !IsActiveAndEnabled() || DestroyPending()) {
        return false;
    }
    // Refs, not pointers: an operation may destroy a later binding (or this
    // whole object) before the loop reaches it.
    std::vector<Ref<ClickBinding>> bindings;
    for (ClickBinding* binding : Bindings()) {
        bindings.emplace_back(binding);
    }
    for (const auto& ref : bindings) {
        ClickBinding* binding = ref.Get();
        if (binding != nullptr && binding->Enabled() && !binding->DestroyPending()) {
            binding->Invoke();
        }
    }
    return true;
}

ClickBinding* Button::AddBinding(GameObject* target, std::string component, std::string operation,
                                 std::string argument) {
    auto* binding = GetGameObject().AddComponent<ClickBinding>();
    binding->target = target;
    binding->component = std::move(component);
    binding->operation = std::move(operation);
    binding->argument = std::move(argument);
    return binding;
}

std::vector<ClickBinding*> Button::Bindings() const {
    return GetGameObject().GetComponents<ClickBinding>();
}

}  // namespace platform
