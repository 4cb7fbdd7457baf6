#pragma once

#include "level/LevelManagerBase.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"
#include "presentation/TutorialEndUI.h"

namespace game {

class NpcTutorial;

// The level manager of the tutorial level: the game's light cycle and
// counting (shared in LevelManagerBase) without a map, a boss phase,
// statistics, advertising or analytics. It differs from GeneralManager in
// that every light change also pulses the haptics, the start leaves the
// session keys alone, and the level ends only by a wrong shot or the escape
// allowance running out; with nobody left in the race the light runs on.
//
// Each ending shows the tutorial's end panel (endUI, set in the scene), which
// says what happened and offers to play: RestartGame goes to the loading
// scene. The panel also opens, with the level still running and the light
// changing on, once nobody is left in the race.
//
// One live manager (Instance); a second one destroys its own object on
// creation. ExecutionOrder -100, as the game's manager: it is set up before
// anything that starts the level.
class GameManagerTutorial : public LevelManagerBase<NpcTutorial> {
public:
    FREEZESHOT_COMPONENT(GameManagerTutorial)

    static inline platform::Ref<GameManagerTutorial> Instance;

    int ExecutionOrder() const override { return -100; }
    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;

    // Play, every contestant running, touch on. Called by the tutorial overlay.
    void GameStart();
    // An unmarked contestant was shot.
    void LevelFailed();
    // The end panel's control: back to the loading scene.
    void RestartGame();

    // Set in the scene.
    platform::Ref<TutorialEndUI> endUI;

protected:
    void AfterLightChange() override;
    void OnEscapeCounted() override;

private:
    // The panel shows a moment after the ending.
    void ShowEnding(TutorialEndUI::Ending ending);
    platform::Routine LateShowEnding(TutorialEndUI::Ending ending);
    // Every contestant has finished, died or escaped (none runs any more).
    bool NobodyLeftRunning();

    bool _nobodyLeftShown = false;
};

}  // namespace game
