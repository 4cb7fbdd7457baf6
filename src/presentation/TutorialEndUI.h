#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
}

namespace game {

// The panel that closes the tutorial level: it says how the level ended and
// carries the ways on. Each ending has its own message widget, worded in the
// scene; showing one hides the others. A pass shows playControl (bound in
// the scene to GameManagerTutorial.PlayGame); every other ending shows
// retryControls instead (TRY AGAIN, and a way on to the game). The panel is
// hidden in the scene until an ending shows it. Every widget is optional.
class TutorialEndUI final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(TutorialEndUI)

    enum class Ending { Passed, WrongShot, Escaped, RaceOver };

    // Set in the scene.
    platform::Ref<platform::GameObject> panel;
    platform::Ref<platform::GameObject> passedMessage;
    platform::Ref<platform::GameObject> wrongShotMessage;
    platform::Ref<platform::GameObject> escapedMessage;
    platform::Ref<platform::GameObject> raceOverMessage;
    platform::Ref<platform::GameObject> playControl;
    platform::Ref<platform::GameObject> retryControls;

    void DescribeFields(platform::FieldVisitor& fields) override;

    void Show(Ending ending);

private:
    static void SetShown(const platform::Ref<platform::GameObject>& widget, bool shown);
};

}  // namespace game
