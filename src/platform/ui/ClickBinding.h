#pragma once

#include <string>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {

class GameObject;

// One entry of a button's click list: calls the operation named `operation`
// of the component of type `component` on `target`, with `argument` (empty
// for none). The bindings of a button are the enabled ClickBinding
// components of its object, in component order; in data:
//   {"type": "ClickBinding", "fields": {"target": "Canvas/Managers",
//    "component": "GeneralManager", "operation": "ManualGameStart"}}
// A binding without a target calls its own object. A target that was set and
// has since been destroyed, a missing component or an unknown operation is
// logged as a warning and skipped, so one stale binding cannot block the rest.
// The component is matched by its registered type name and is called whether
// or not it is enabled (as a click in the editor-made original would be).
class ClickBinding : public Component {
public:
    FREEZESHOT_COMPONENT(ClickBinding)

    void DescribeFields(FieldVisitor& fields) override;

    // False when it could not call anything.
    bool Invoke();

    Ref<GameObject> target;
    std::string component;
    std::string operation;
    std::string argument;
};

}  // namespace platform
