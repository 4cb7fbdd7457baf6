#pragma once

#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

class ClickBinding;
class GameObject;

// A tappable widget. Its click list is the ClickBinding components of its
// own object (see ClickBinding for the data form). A tap reaches a button
// through UiPressAt: the front-most widget under the finger, or its nearest
// ancestor with an enabled Button.
class Button : public Component {
public:
    FREEZESHOT_COMPONENT(Button)

    void DescribeFields(FieldVisitor& fields) override;

    bool Interactable() const { return interactable; }
    void SetInteractable(bool value) { interactable = value; }

    // The pointer went down on this button and is still down over it: the
    // renderer's pressed look. Fed by UiPointerSystem; it decides nothing
    // (a click is still the press and release on the button).
    bool Pressed() const { return _pressed; }
    void SetPressed(bool value) { _pressed = value; }

    // Runs every binding in order, if the button is interactable, enabled and
    // shown; false (and nothing run) otherwise. A binding may hide or destroy
    // the button, or the objects of later bindings; those then run or are
    // skipped as their own state says, never on a destroyed object.
    bool Click();

    // Adds a binding to this button's object; a null target calls the
    // button's own object.
    ClickBinding* AddBinding(GameObject* target, std::string component, std::string operation,
                             std::string argument = {});
    std::vector<ClickBinding*> Bindings() const;

    bool interactable = true;
    // A key (as Input names it, "Q") that clicks the button while it is
    // shown, for a player whose pointer is busy aiming; empty for none.
    std::string shortcut;

private:
    bool _pressed = false;
};

}  // namespace platform
