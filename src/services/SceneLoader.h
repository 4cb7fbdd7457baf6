#pragma once

#include "platform/core/Component.h"
#include "platform/core/Routine.h"

namespace game {

// Loads scene `scene` once, `delaySeconds` of game time after its own Start
// (at the end of that frame when the delay is 0 or less). It stands in for
// the loading scene's manager until the service start-up arrives; the real
// LoadingManager replaces it then, and this component can go.
//
// An unknown scene number is the scene manager's to report (it logs and
// ignores it). Main thread only.
class SceneLoader : public platform::Component {
public:
    FREEZESHOT_COMPONENT(SceneLoader)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;

    // Set in the scene.
    int scene = 1;
    float delaySeconds = 0.0f;

private:
    platform::Routine LoadAfterDelay();
    void Load();
};

}  // namespace game
