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
// session keys alone, and the level has one lesson to pass: shooting a
// runner who moved on red.
//
// The first of these ends it: a marked runner shot (passed), an unmarked one
// shot, a marked runner escaped, or every runner across the line with none
// shot. Every runner then stops, and the tutorial's end panel (endUI, set in
// the scene) says what happened: PLAY after a pass, TRY AGAIN or the way on
// to the game otherwise. Both ways on go straight into the game's level.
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
    // A marked contestant was shot: the lesson is learnt.
    void MarkedRunnerShot();
    // The end panel's controls: the game scene with its level begun, or this
    // tutorial from its start.
    void PlayGame();
    void TryAgain();

    // How the level ended; none while it runs.
    bool Ended() const { return _ended; }
    TutorialEndUI::Ending Ending() const { return _ending; }

    // Set in the scene.
    platform::Ref<TutorialEndUI> endUI;

protected:
    void AfterLightChange() override;
    void OnEscapeCounted() override;

private:
    // The first ending wins; the panel shows a moment later.
    void End(TutorialEndUI::Ending ending);
    platform::Routine LateShowEnding(TutorialEndUI::Ending ending);
    // Every contestant has finished, died or escaped (none runs any more).
    bool NobodyLeftRunning();

    bool _ended = false;
    TutorialEndUI::Ending _ending = TutorialEndUI::Ending::Passed;
};

}  // namespace game
