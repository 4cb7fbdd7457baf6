#include "platform/ui/ClickBinding.h"

#include "platform/core/Fields.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/ui/OperationRegistry.h"

namespace platform {

void ClickBinding::DescribeFields(FieldVisitor& fields) {
    fields.Field("target", target);
    fields.Field("component", component);
    fields.Field("operation", operation);
    fields.Field("argument", argument);
}

bool ClickBinding::Invoke() {
    const std::string where = "Click binding on '" + Name() + "' (" + component + "." + operation + ")";
    GameObject* object = &GetGameObject();
    if (target.GetHandle() != Handle{}) {
        object = target.Get();
        if (object == nullptr || object->DestroyPending()) {
            GetLog().Warning(where + ": its target is gone");
            return false;
        }
    }
    Component* receiver = nullptr;
    for (const auto& candidate : object->Components()) {
        if (!candidate->DestroyPending() && component == candidate->TypeName()) {
            receiver = candidate.get();
            break;
        }
    }
    if (receiver == nullptr) {
        GetLog().Warning(where + ": '" + object->Name() + "' has no " + component);
        return false;
    }
    const auto* op = OperationRegistry::Instance().Find(component, operation);
    if (op == nullptr) {
        GetLog().Warning(where + ": no such operation is registered");
        return false;
    }
    (*op)(*receiver, OperationArgument(argument));
    return true;
}

}  // namespace platform
