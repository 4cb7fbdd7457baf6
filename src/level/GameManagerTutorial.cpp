#include "level/GameManagerTutorial.h"

#include <algorithm>

#include "contestants/NpcTutorial.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/services/Services.h"

namespace game {

namespace {
constexpr int kLoadingScene = 0;
// The player first sees the shot figure fall (and its label) or the last
// runner get away, as the game's own fail screen waits a moment too.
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
    if (_gameState == GameState::Play && !_nobodyLeftShown && NobodyLeftRunning()) {
        _nobodyLeftShown = true;
        ShowEnding(TutorialEndUI::Ending::NobodyLeft);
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
    if (_escapedPlayerAllowance > 0) {
        return;
    }
    _playerEscaped = true;
    GameOver();
    ControlNpc(false, false);
    ShowEnding(TutorialEndUI::Ending::Escapes);
}

void GameManagerTutorial::LevelFailed() {
    GameOver();
    ShowEnding(TutorialEndUI::Ending::WrongShot);
}

void GameManagerTutorial::RestartGame() {
    GetEngine().Scenes().LoadScene(kLoadingScene);
}

void GameManagerTutorial::ShowEnding(TutorialEndUI::Ending ending) {
    StartRoutine(LateShowEnding(ending));
}

platform::Routine GameManagerTutorial::LateShowEnding(TutorialEndUI::Ending ending) {
    co_await platform::WaitForSeconds{kEndPanelDelay};
    if (TutorialEndUI* panel = endUI.Get()) {
        panel->Show(ending);
    }
}

}  // namespace game
