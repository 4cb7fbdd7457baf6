#pragma once

#include "platform/core/EngineSystem.h"
#include "platform/core/Ref.h"

namespace platform {

class Button;
class Input;
class Scene;

// Turns the primary pointer into button clicks, as a finger on a touch
// screen does: a button is clicked when the pointer goes down on it and comes
// up on it again (a drag that leaves it clicks nothing). Runs in the frame's
// input step (step 2), after the snapshot, before any Start or Update. While the
// pointer is held it keeps the pressed button's Pressed() state: on while the
// pointer is over it, so a drag off it lets the pressed look go.
class UiPointerSystem : public EngineSystem {
public:
    int Order() const override { return 5; }
    void BeginFrame(Engine& engine) override;

private:
    // Clicks every shown button whose shortcut key went down this frame.
    void ClickShortcuts(Scene& scene, const Input& input);

    Ref<Button> _pressed;
};

}  // namespace platform
