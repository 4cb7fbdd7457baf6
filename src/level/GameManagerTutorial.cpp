#include "level/GameManagerTutorial.h"

#include <algorithm>

#include "contestants/NpcTutorial.h"
#include "level/GeneralManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/services/Services.h"
#include "presentation/UIManager.h"

namespace game {

namespace {
constexpr int kGameScene = 1;
constexpr int kTutorialScene = 2;
// The player first sees the shot figure fall (and its label) or the runner
// get away, as the game's own end screens wait a moment too.
constexpr double kEndPanelDelay = 1.5;
}  // namespace

void GameManagerTutorial::DescribeFields(platform::FieldVisitor& fields) {
    DescribeSharedFields(fields);
    fields.Field("endUI", endUI);
}

void GameManagerTutorial::Awake() {
    // No advertising handlers here: the tutorial shows no advertisements.
    StartServices();
    if (!platform::ClaimInstance(Instance, this)) {
        GetScene().Destroy(&GetGameObject());
        return;
    }
}

void GameManagerTutorial::Start() {
    _escapedPlayerAllowance = 3;
    TakeSceneReferences();
    Initialize();
}

void GameManagerTutorial::Update() {
    LightCycleUpdate();
    // numOfAlive cannot tell: an escape lowers it twice. The race is over
    // when every contestant still listed has crossed the finish line.
    if (_gameState == GameState::Play && NobodyLeftRunning()) {
        End(TutorialEndUI::Ending::RaceOver);
    }
}

bool GameManagerTutorial::NobodyLeftRunning() {
    PlayerCount();  // drops the dead and escaped
    return std::all_of(playerList.begin(), playerList.end(),
                       [](const platform::Ref<NpcTutorial>& npc) { return npc->IsFinished(); });
}

void GameManagerTutorial::GameStart() {
    StartGame();
    numOfAlive = PlayerCount();
    ControlNpc(true, false);
    UpdatePlayerCountText();
    EnableTouch();
}

void GameManagerTutorial::AfterLightChange() {
    if (auto* services = GetEngine().GetSystem<platform::Services>()) {
        services->Haptics().Light();
    }
}

void GameManagerTutorial::OnEscapeCounted() {
    // One runner who moved on red and got away is the lesson missed; the
    // game's allowance of three is for the game.
    _playerEscaped = true;
    End(TutorialEndUI::Ending::Escaped);
}

void GameManagerTutorial::LevelFailed() {
    End(TutorialEndUI::Ending::WrongShot);
}

void GameManagerTutorial::MarkedRunnerShot() {
    End(TutorialEndUI::Ending::Passed);
}

void GameManagerTutorial::PlayGame() {
    GeneralManager::startLevelOnLoad = true;
    GetEngine().Scenes().LoadScene(kGameScene);
}

void GameManagerTutorial::TryAgain() {
    GetEngine().Scenes().LoadScene(kTutorialScene);
}

void GameManagerTutorial::End(TutorialEndUI::Ending ending) {
    if (_ended) {
        return;
    }
    _ended = true;
    _ending = ending;
    GameOver();
    // Everyone stops where they are, and with the race over nobody is judged
    // for it: no runner is marked behind the end panel.
    for (const platform::Ref<NpcTutorial>& entry : playerList) {
        if (NpcTutorial* npc = entry.Get()) {
            npc->stopFailChance = -1.0f;
            npc->lateStopFailChance = -1.0f;
        }
    }
    ControlNpc(false, false);
    StartRoutine(LateShowEnding(ending));
}

platform::Routine GameManagerTutorial::LateShowEnding(TutorialEndUI::Ending ending) {
    co_await platform::WaitForSeconds{kEndPanelDelay};
    // The panel alone: no play-time control shows about its own.
    if (UIManager* ui = _uiManager.Get()) {
        ui->CloseInGameUI();
    }
    if (TutorialEndUI* panel = endUI.Get()) {
        panel->Show(ending);
    }
}

}  // namespace game
