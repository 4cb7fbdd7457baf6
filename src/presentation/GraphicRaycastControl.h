#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class LevelState;
class Scope;

// The touch filter over the play-time controls. For every press during play
// it decides whether the gun in hand may act on it: a press that begins on a
// widget tagged "SwitchButton" only switches guns, so it clears the loadout's
// waitRaycast; any other press over a widget sets it. A release clears it
// and stops "MachinegunMid". It also closes the level's first-touch hint in
// the first frame of play with touch enabled.
//
// It runs in Update; the loadout reads waitRaycast in LateUpdate of the same
// frame, so a press and its release in one frame leave the flag false and
// the gun never sees that press. The widget ray cast is the platform's
// UiRaycast over this scene (the front-most widget that takes rays), so no
// ray caster or event dispatcher component is needed on this object.
class GraphicRaycastControl : public platform::Component {
public:
    FREEZESHOT_COMPONENT(GraphicRaycastControl)

    void DescribeFields(platform::FieldVisitor& fields) override;
    void Start() override;
    void Update() override;

    bool TutorialUIClosed() const { return _tutorialUI; }

private:
    void OnPointerDown();
    void OnPointerUp();

    platform::Ref<LevelState> _generalManager;
    platform::Ref<Scope> _scope;
    bool _tutorialUI = false;
};

}  // namespace game
