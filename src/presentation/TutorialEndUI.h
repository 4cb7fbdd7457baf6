#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

namespace game {

// The panel that closes the tutorial level: it says how the level ended and
// carries the control that leaves for the game (bound in the scene to
// GameManagerTutorial.RestartGame). Each ending has its own message widget,
// worded in the scene; showing one hides the others, so a later ending of the
// same frame (the last escape also leaves nobody in the race) has the last
// word. The panel is hidden in the scene until an ending shows it. Every
// widget is optional.
class TutorialEndUI final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(TutorialEndUI)

    enum class Ending { WrongShot, Escapes, NobodyLeft };

    // Set in the scene.
    platform::Ref<platform::GameObject> panel;
    platform::Ref<platform::GameObject> wrongShotMessage;
    platform::Ref<platform::GameObject> escapesMessage;
    platform::Ref<platform::GameObject> nobodyLeftMessage;

    void DescribeFields(platform::FieldVisitor& fields) override;

    void Show(Ending ending);

private:
    void ShowMessage(const platform::Ref<platform::GameObject>& message, bool shown);
};

}  // namespace game
