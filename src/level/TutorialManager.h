#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class LevelState;
class UIManager;

// The teaching overlay of a level: it starts the level by itself before its
// first frame and shows the main tutorial panel during the first red light
// that follows a green one (a level begins on red, so the panel never shows
// before the race has run), hides it at the next green, and never shows it
// again.
//
// It serves either level manager: over the game's level it starts the
// countdown as the start control would; over the tutorial level (which has no
// countdown) it opens the in-game screen and starts the race at once.
//
// ExecutionOrder 10: it starts the level after the contestants' own Start has
// entered them in the race.
class TutorialManager final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(TutorialManager)

    int ExecutionOrder() const override { return 10; }
    void DescribeFields(platform::FieldVisitor& fields) override;
    void Start() override;
    void Update() override;

    bool Opened() const { return _opened; }

    bool lightChangedToRed = false;

private:
    void OpenTutorialUI();
    void CloseTutorialUI();

    bool _startChecking = false;
    bool _opened = false;
    platform::Ref<LevelState> _generalManager;
    platform::Ref<UIManager> _uiManager;
};

}  // namespace game
