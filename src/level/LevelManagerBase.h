#pragma once

#include <vector>

#include "level/GameTypes.h"
#include "level/LevelState.h"
#include "platform/core/Ref.h"

namespace game {

class Fire;
class MouseLook;
class Scope;
class SoundManager;
class UIManager;

// The steps the two level managers share (the game's GeneralManager and the
// tutorial's twin): the three level states, the light cycle with its all-fail
// red lights, and the counting of failed, living and escaped contestants.
// `Npc` is the twin's contestant type; it offers SetRunning(bool) and
// NpcFailForAll(). A twin supplies only where it differs, through the hooks
// below; everything else is here.
//
// Member definitions live in LevelManagerBase.cpp, which instantiates the
// template for each contestant type.
template <class Npc>
class LevelManagerBase : public LevelState {
public:
    // Reports from contestants; counted in any state, even after GameEnd.
    // A contestant may be reported failed by more than one routine (an
    // all-fail red light on one that had just failed to stop); each report
    // shows the kill indicator, but only its first (`newlyPending`) makes it
    // one more that the light waits for: one shot ends its wait.
    void IncrementNumberOfFailed(bool newlyPending = true);
    void KillFailedPlayer();
    // A marked contestant reached a "Finish" volume. It has left playerList
    // already and calls PlayerLeftDecrement() right after, so one escape
    // lowers numOfAlive twice. Ignored once the escape latch is set.
    void PlayerEscaped();
    void PlayerLeftDecrement();
    void UpdatePlayerCountText();

    // Read-only views for the summary, dumps and tests.
    int NumOfFailed() const { return _numOfFailed; }
    int EscapedPlayerAllowance() const { return _escapedPlayerAllowance; }
    int AllFailCounter() const { return _allFailCounter; }
    bool PlayerEscapedLatched() const { return _playerEscaped; }
    float LightCounter() const { return _counter; }
    float LightChangeRate() const { return _lightChangeRate; }
    // The scene's loadout, aim control and hit resolution, taken at its start.
    const platform::Ref<Scope>& SceneScope() const { return _scope; }
    const platform::Ref<MouseLook>& SceneMouseLook() const { return _mouseLook; }
    const platform::Ref<Fire>& SceneFire() const { return _fire; }

    // Set in the scene (with _uiManager).
    // Percent: an eligible red light is an all-fail one when this is at least
    // an integer drawn from 0 to 100 (so 0 still hits 1 time in 101).
    float allFailChance = 0.0f;

    // Contestants add themselves before their first frame and remove
    // themselves when they die or escape; finished ones stay.
    std::vector<platform::Ref<Npc>> playerList;
    int numOfAlive = 0;

protected:
    // The light cycle stands still while this holds (the boss phase).
    virtual bool LightCycleHeld() const { return false; }
    // After the "Light" sound of every light change.
    virtual void AfterLightChange() {}
    // numOfAlive fell to 0 or less through a finish, a kill or an escape.
    virtual void OnNoneAlive() {}
    // PlayerEscaped() has counted the escape and marked the escape panel.
    virtual void OnEscapeCounted() = 0;

    void DescribeSharedFields(platform::FieldVisitor& fields);
    // On creation: the ad network and 60 frames a second (the tweening
    // facility needs no set-up: its default settings are built in).
    void StartServices();
    // Sound manager, loadout, aim control and hit resolution of the scene.
    void TakeSceneReferences();
    // Pause, Red, TouchDisabled, _counter 0: the level waits for its start.
    void Initialize();
    // The per-frame step: runs TickTock unless the cycle is held or failed
    // contestants are pending.
    void LightCycleUpdate();
    void TickTock();
    void ChangeLight();
    // Walks a copy of the list, so a contestant leaving during the pass
    // cannot skip another.
    void ControlNpc(bool set, bool allFail);
    // GameEnd and every sound stopped.
    void GameOver();

    void SetGameState(GameState state);
    void SetLightState(LightState light);
    void StartGame() { SetGameState(GameState::Play); }
    void PauseGame() { SetGameState(GameState::Pause); }
    void BossTime() { SetGameState(GameState::Boss); }
    void GreenLight() { SetLightState(LightState::Green); }
    void RedLight() { SetLightState(LightState::Red); }
    void UpdateMouseLookSensitivity();
    int PlayersLeftToFinish() const { return numOfAlive; }
    void SetPlayersLeftToFinish(int value);
    // Live entries of playerList (dead handles are dropped first).
    int PlayerCount();

    platform::Ref<SoundManager> _soundManager;
    platform::Ref<Scope> _scope;
    platform::Ref<MouseLook> _mouseLook;
    platform::Ref<Fire> _fire;
    float _lightChangeRate = 0.0f;
    float _counter = 0.0f;
    int _numOfFailed = 0;
    int _escapedPlayerAllowance = 3;
    int _minFailChanceCounter = 2;
    int _maxFailChanceCounter = 6;
    int _allFailCounter = 0;
    bool _instantStart = false;
    bool _playerEscaped = false;
};

}  // namespace game
