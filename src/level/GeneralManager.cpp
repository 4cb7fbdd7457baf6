#include "level/GeneralManager.h"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "contestants/Boss.h"
#include "contestants/FailScenario.h"
#include "contestants/NpcController.h"
#include "level/CounterManager.h"
#include "level/EnvironmentManager.h"
#include "level/LevelTrace.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/prefs/PrefsStore.h"
#include "platform/services/Services.h"
#include "presentation/SoundManager.h"
#include "presentation/UIManager.h"
#include "progression/GunImageDataBank.h"
#include "progression/PlayerPrefManager.h"
#include "progression/ProgressUIManager.h"
#include "weapons/Fire.h"
#include "weapons/MouseLook.h"
#include "weapons/Scope.h"

namespace game {

namespace {

constexpr int kCountdownFrom = 5;
constexpr int kGameScene = 1;
constexpr double kFailSceneDelay = 1.0;
constexpr double kLateGameStartDelay = 3.0;

PlayerPrefManager* Prefs() {
    return PlayerPrefManager::Instance.Get();
}

void Show(const platform::Ref<platform::GameObject>& object, bool shown) {
    if (platform::GameObject* o = object.Get()) {
        o->SetActive(shown);
    }
}

FailScenario* ScenarioOf(const platform::Ref<platform::GameObject>& object) {
    platform::GameObject* o = object.Get();
    return o != nullptr ? o->GetComponent<FailScenario>() : nullptr;
}

}  // namespace

void GeneralManager::DescribeFields(platform::FieldVisitor& fields) {
    DescribeSharedFields(fields);
    fields.Field("environmentManager", environmentManager);
    fields.Field("_counterManager", _counterManager);
    fields.Field("player", player);
    fields.Field("weaponCamera", weaponCamera);
    fields.Field("sniperTower", sniperTower);
    fields.Field("towerGuard", towerGuard);
    fields.Field("killerGuard", killerGuard);
    fields.Field("noobMode", noobMode);
    fields.Field("isSkip", isSkip);
    _ads.DescribeFields(fields);
    fields.Field("_bossActive", _bossActive);
}

GeneralManager::GeneralManager()
    : _ads(*this, [] {
          if (ProgressUIManager* progress = ProgressUIManager::Instance.Get()) {
              progress->GunTaken();
          }
      }) {}

void GeneralManager::Awake() {
    // A manager that is about to destroy itself (a second one) must not
    // subscribe: only the live one answers the ad service.
    if (!Instance || Instance.Get() == this) {
        _ads.TakeSettings();
        InitializeInterstitialAds();
        InitializeRewardedAds();
    }
    StartServices();
    if (!Instance) {
        Instance = this;
    } else {
        GetScene().Destroy(&GetGameObject());
    }
    bosses.clear();
}

void GeneralManager::Start() {
    _escapedPlayerAllowance = 3;
    TakeSceneReferences();
    noobMode = false;
    _startLevelAtOnce = std::exchange(startLevelOnLoad, false);
    Initialize();
    // Loads the map: its contestants and bosses wake now and register
    // before their first frame.
    if (EnvironmentManager* environment = environmentManager.Get()) {
        environment->Init();
    }
}

void GeneralManager::Update() {
    // On the first frame, once every screen's Start has set it up.
    if (std::exchange(_startLevelAtOnce, false)) {
        ManualGameStart();
    }
    LightCycleUpdate();
    TraceDigestEachSecond();
}

void GeneralManager::TraceDigestEachSecond() {
    const double now = GetTime().GameTime();
    if (now + 1e-9 < _nextDigestAt) {
        return;
    }
    _nextDigestAt = std::floor(now + 1e-9) + 1.0;
    std::vector<platform::Vec3> runners;
    for (const platform::Ref<NpcController>& entry : playerList) {
        if (const NpcController* npc = entry.Get()) {
            runners.push_back(npc->GetTransform().Position());
        }
    }
    LevelTrace::Digest(*this, runners, _currentBoss.Get());
}

void GeneralManager::OnDestroy() {
    _ads.Withdraw();
}

void GeneralManager::ActivateInterstitialAd() {
    platform::AdService* ads = _ads.Ads();
    if (_ads.rwAdWatched || GetPrefs().GetInt("level") <= 2 || ads == nullptr ||
        !ads->IsInterstitialReady(_ads.adUnitId)) {
        return;
    }
    ads->ShowInterstitial(_ads.adUnitId);
}

void GeneralManager::ActivateRewardedAd() {
    GeneralManager* live = Instance.Get();
    platform::AdService* ads = _ads.Ads();
    if (live == nullptr || ads == nullptr || !ads->IsRewardedAdReady(live->_ads.RVadUnitId)) {
        return;
    }
    ads->ShowRewardedAd(live->_ads.RVadUnitId);
}

Boss* GeneralManager::GetCurrentBoss() const {
    return AsBoss(_currentBoss.Get());
}

float GeneralManager::GetCurrentGunDamage() const {
    Scope* scope = _scope.Get();
    return scope != nullptr ? scope->CurrentGunDamage() : 0.0f;
}

void GeneralManager::ManualGameStart() {
    UIManager* ui = _uiManager.Get();
    if (ui != nullptr) {
        ui->CloseStartUI();
        ui->OpenInGameUI();
    }
    // The count shows the field from the countdown on, not a 0 until the go.
    UpdatePlayerCountText();
    if (CounterManager* counter = _counterManager.Get()) {
        counter->StartCounting(kCountdownFrom);
    }
    if (ui != nullptr) {
        ui->OpenLightUI();
    }
}

void GeneralManager::GameStart() {
    numOfAlive = PlayerCount();
    if (PlayerPrefManager* prefs = Prefs()) {
        prefs->ResetSessionData();
    }
    StartGame();
    ControlNpc(true, false);
    UpdatePlayerCountText();
    EnableTouch();
}

platform::Routine GeneralManager::LateGameStart() {
    co_await platform::WaitForSeconds{kLateGameStartDelay};
    StartGame();
    ControlNpc(true, false);
    UpdatePlayerCountText();
}

void GeneralManager::OnEscapeCounted() {
    GetPrefs().SetInt("session_escape_allowance", _escapedPlayerAllowance);
    if (_escapedPlayerAllowance > 0) {
        return;
    }
    _playerEscaped = true;
    EscapeEnding();
}

// Boss registration and the boss phase.

void GeneralManager::AddBoss(platform::GameObject* newBos) {
    platform::Component* b = newBos != nullptr ? FindBoss(*newBos) : nullptr;
    if (b == nullptr) {
        GetLog().Warning("AddBoss: '" + (newBos != nullptr ? newBos->Name() : std::string("null")) +
                         "' carries no boss");
        return;
    }
    for (const auto& known : bosses) {
        if (known == b) {
            return;
        }
    }
    bosses.emplace_back(b);
    PickARandomBoss();
    if (Fire* fire = _fire.Get()) {
        fire->SetBoss(_currentBoss);
    }
}

void GeneralManager::PickARandomBoss() {
    const int index = GetRandom().Range(0, static_cast<int>(bosses.size()));
    _currentBoss = bosses[static_cast<size_t>(index)];
}

void GeneralManager::BossIncoming() {
    if (_playerEscaped) {
        return;
    }
    _bossActive = true;
    RemoveAllPlayers();
    if (UIManager* ui = _uiManager.Get()) {
        ui->CloseLightUI();
        ui->ClosePlayerCountText();
    }
    Boss* boss = GetCurrentBoss();
    if (boss == nullptr) {
        // Every map should carry a boss; without one the level could never
        // end, so the crowd being gone passes it.
        GetLog().Warning("No boss registered: the level is passed without a boss phase");
        LevelPassed();
        return;
    }
    boss->Activate();
    if (MouseLook* look = _mouseLook.Get()) {
        look->LookAtTheBoss(boss->GetStartPos());
    }
    if (Scope* scope = _scope.Get()) {
        scope->SecondaryGun();
    }
}

void GeneralManager::RemoveAllPlayers() {
    while (!playerList.empty()) {
        platform::Ref<NpcController> first = playerList.front();
        playerList.erase(playerList.begin());
        if (NpcController* npc = first.Get()) {
            GetScene().Destroy(&npc->GetGameObject());
        }
    }
}

// Endings.

void GeneralManager::GameOverWinUI() {
    if (UIManager* ui = _uiManager.Get()) {
        ui->CloseInGameUI();
        ui->OpenGameOverUI();
        ui->OpenWinUI();
    }
    // The level stays in view, dimmed, under the screens, but not the gun
    // in hand. The component goes, not its object: a shot that ends after
    // the level does turns the object on again.
    if (platform::Camera* view = weaponCamera.Get()) {
        view->SetEnabled(false);
    }
}

void GeneralManager::GameOverFailUI() {
    if (UIManager* ui = _uiManager.Get()) {
        ui->CloseInGameUI();
        ui->OpenGameOverUI();
        ui->OpenFailUI();
    }
}

void GeneralManager::LevelPassed() {
    UpdateKillAnalytics();
    if (GunImageDataBank* prizes = GunImageDataBank::Instance.Get()) {
        prizes->ImproveGunProgress();
    }
    GameOver();
    GameOverWinUI();
    AFLevelPassEvent();
    if (EnvironmentManager* environment = environmentManager.Get()) {
        environment->NextMap();
    }
}

void GeneralManager::LevelFailed() {
    UpdateKillAnalytics();
    GameOver();
    StartRoutine(LevelFailCamera(true));
    UpdateGamesPlayed();
    AFLevelFailEvent();
    UpdateMistakesMade();
}

void GeneralManager::EscapeEnding() {
    UpdateKillAnalytics();
    GameOver();
    StartRoutine(LevelFailCamera(false));
    UpdateGamesPlayed();
    UpdateMistakesMade();
    ControlNpc(false, false);
}

void GeneralManager::BossEscaped() {
    _playerEscaped = true;
    GameOver();
    StartRoutine(LevelFailCamera(false));
    UpdateGamesPlayed();
    UpdateMistakesMade();
    ControlNpc(false, false);
}

platform::Routine GeneralManager::LevelFailCamera(bool guardKill) {
    co_await platform::WaitForSeconds{kFailSceneDelay};
    GameOverFailUI();
    if (UIManager* ui = _uiManager.Get()) {
        ui->FailResultTextControl(guardKill);
    }
    Show(player, false);
    Show(towerGuard, true);
    Show(sniperTower, true);
    if (FailScenario* figure = ScenarioOf(towerGuard)) {
        figure->KillTheGuard();
    }
    Show(killerGuard, true);
}

void GeneralManager::GameOverWinProcedure() {
    Show(player, false);
    // The tower's own view, so the shooter's going leaves no screen on black.
    Show(sniperTower, true);
    Show(towerGuard, true);
    if (FailScenario* figure = ScenarioOf(towerGuard)) {
        figure->Celebrate();
    }
}

void GeneralManager::UpdateGamesPlayed() {
    if (PlayerPrefManager* prefs = Prefs()) {
        prefs->GamePlayed();
    }
}

void GeneralManager::UpdateMistakesMade() {
    if (PlayerPrefManager* prefs = Prefs()) {
        prefs->MistakeMade();
    }
}

void GeneralManager::UpdateLevelNumber() {
    if (PlayerPrefManager* prefs = Prefs()) {
        prefs->NextLevel();
    }
}

// Between levels.

void GeneralManager::SkipMap() {
    isSkip = true;
    if (EnvironmentManager* environment = environmentManager.Get()) {
        environment->NextMap();
    }
}

void GeneralManager::RestartGame() {
    GetEngine().Scenes().LoadScene(kGameScene);
}

void GeneralManager::CloseTutorialUI() {
    if (UIManager* ui = _uiManager.Get()) {
        ui->CloseTutorialUI();
    }
}

// Loadout services.

void GeneralManager::GetGunScopes() {
    Scope* scope = _scope.Get();
    EnvironmentManager* environment = environmentManager.Get();
    if (scope == nullptr || environment == nullptr) {
        return;
    }
    scope->SetMapScopeView(environment->GetMainGunScopeFOV(), environment->GetSecondaryGunScopeFOV());
}

void GeneralManager::UpdateGuns() {
    if (Scope* scope = _scope.Get()) {
        scope->LoadCurrentGuns();
    }
    GetLog().Info("GameManager Load Gun");
}

// Analytics and attribution.

void GeneralManager::UpdateKillAnalytics() {
    auto* services = GetEngine().GetSystem<platform::Services>();
    if (services == nullptr) {
        return;
    }
    const int k = GetPrefs().GetInt("session_kill");
    const int h = GetPrefs().GetInt("session_headshot");
    services->Analytics().DesignEvent("Kill:Normal", static_cast<float>(k));
    services->Analytics().DesignEvent("Kill:Headshot", static_cast<float>(h));
}

namespace {
void SendLevelEvents(platform::Engine& engine, platform::ProgressionStatus status) {
    auto* services = engine.GetSystem<platform::Services>();
    if (services == nullptr) {
        return;
    }
    services->Attribution().SendEvent("af_level",
                                      {{"Level", std::to_string(engine.GetPrefs().GetInt("level"))}});
    services->Analytics().ProgressionEvent(status, std::to_string(engine.GetPrefs().GetInt("level")));
}
}  // namespace

void GeneralManager::AFLevelPassEvent() {
    SendLevelEvents(GetEngine(), platform::ProgressionStatus::Complete);
}

void GeneralManager::AFLevelFailEvent() {
    SendLevelEvents(GetEngine(), platform::ProgressionStatus::Fail);
}

// Developer commands.

void GeneralManager::DeveloperInstantGameStart() {
    numOfAlive = PlayerCount();
    if (UIManager* ui = _uiManager.Get()) {
        ui->CloseStartUI();
        ui->OpenInGameUI();
        ui->OpenLightUI();
    }
    StartGame();
    ControlNpc(true, false);
    UpdatePlayerCountText();
    EnableTouch();
}

void GeneralManager::DeveloperInstantLevelPassed() {
    GameOver();
    GameOverWinUI();
    UpdateLevelNumber();
    GameOverWinProcedure();
}

void GeneralManager::DeveloperInstantBossLevel() {
    BossIncoming();
}

void GeneralManager::DeveloperKillBoos() {
    if (Boss* boss = GetCurrentBoss()) {
        boss->Die();
    }
}

}  // namespace game
