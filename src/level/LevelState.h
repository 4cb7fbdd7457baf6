#pragma once

#include "level/GameTypes.h"
#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace game {

class UIManager;

// What the guns, the aim control, the touch filter and the labels read of the
// level in play, whichever manager runs it: the game's GeneralManager or the
// tutorial's GameManagerTutorial. Both level managers derive from it.
class LevelState : public platform::Component {
public:
    GameState CurrentState() const { return _gameState; }
    LightState CurrentLight() const { return _lightState; }
    TouchState CurrentTouchState() const { return _touchState; }
    // The guns disable touch while a shot is under way.
    void EnableTouch() { _touchState = TouchState::TouchEnabled; }
    void DisableTouch() { _touchState = TouchState::TouchDisabled; }

    // The live level manager: the game's when there is one, else the
    // tutorial's; null in a scene with neither (the loading scene).
    static LevelState* Current();

    // Set in the scene.
    platform::Ref<UIManager> _uiManager;

protected:
    GameState _gameState = GameState::Pause;
    LightState _lightState = LightState::Red;
    TouchState _touchState = TouchState::TouchDisabled;
};

}  // namespace game
