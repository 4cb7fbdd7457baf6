#pragma once

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class LevelState;
class UIManager;

// The teaching overlay of a level: it starts the level by itself before its
// first frame and shows the main tutorial panel during the first red light
// that follows a green one (a level begins on red, so the panel never shows
// before the race has run), and never shows it again.
//
// While the panel is up the game stands still, as behind the pause panel
// (game time stops: the light, the crowd and every timer wait), so nothing
// happens behind it that the player cannot see. The panel's control
// (Continue) closes it and the game goes on; Esc, which resumes a paused
// game, closes it too. The gun in hand is put away and taken out again as
// the game goes on, so a scope raised when the panel came up does not fire
// on the release that closed it.
//
// It serves either level manager: over the game's level it starts the
// countdown as the start control would; over the tutorial level (which has no
// countdown) it opens the in-game screen and starts the race at once.
//
// ExecutionOrder 10: it starts the level after the contestants' own Start has
// entered them in the race. It runs while the game is paused (it sees the
// pause that it asked for ended by another hand).
class TutorialManager final : public platform::Component {
public:
    FREEZESHOT_COMPONENT(TutorialManager)

    int ExecutionOrder() const override { return 10; }
    bool RunsWhilePaused() const override { return true; }
    void DescribeFields(platform::FieldVisitor& fields) override;
    void Start() override;
    void Update() override;

    // The panel's control: the panel closes and the game goes on.
    void Continue();

    bool Opened() const { return _opened; }
    bool PanelUp() const { return _panelUp; }

    bool lightChangedToRed = false;

private:
    void OpenTutorialUI();
    void CloseTutorialUI();
    void PutAwayRaisedGun();

    bool _startChecking = false;
    bool _opened = false;
    bool _panelUp = false;
    platform::Ref<LevelState> _generalManager;
    platform::Ref<UIManager> _uiManager;
};

}  // namespace game
