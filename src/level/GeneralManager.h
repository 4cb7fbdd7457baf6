#pragma once

#include <string>
#include <vector>

#include "level/LevelManagerBase.h"
#include "platform/core/Ref.h"
#include "services/AdvertisingHandlers.h"

namespace platform {
class Camera;
class GameObject;
}  // namespace platform

namespace game {

class Boss;
class CounterManager;
class EnvironmentManager;
class NpcController;

// The level manager of the game scene: the level's state, the light cycle,
// the counts of living, failed and escaped contestants (shared with the
// tutorial's twin in LevelManagerBase), the boss phase and the four endings.
// There is at most one live manager (Instance); a second one destroys its own
// object on creation.
//
// ExecutionOrder is -100: its Start loads the map (with the contestants and
// bosses on it) before the loadout's Start asks for the map's scope values
// through GetGunScopes().
//
// Everything runs on the main thread. The endings test no state before they
// run; only the escape latch blocks a later boss phase and further escapes.
class GeneralManager : public LevelManagerBase<NpcController> {
public:
    FREEZESHOT_COMPONENT(GeneralManager)

    static inline platform::Ref<GeneralManager> Instance;
    // Set just before the game scene is loaded to begin its level at once, as
    // the start control would (the tutorial's way out leads straight into the
    // level, past the start screen). The next manager's Start takes it back.
    static inline bool startLevelOnLoad = false;

    GeneralManager();

    int ExecutionOrder() const override { return -100; }
    void DescribeFields(platform::FieldVisitor& fields) override;
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // The boss of this level; null until a boss has registered.
    Boss* GetCurrentBoss() const;
    // The damage of the gun in hand (0 without a loadout).
    float GetCurrentGunDamage() const;

    // Level start.
    void ManualGameStart();
    // Called once by the countdown when it runs out.
    void GameStart();
    void GameStartProMode() { noobMode = false; }

    // A contestant that is not marked, or a guard, was shot.
    void LevelFailed();

    // Bosses of the map register here before their first frame; newBos is the
    // boss's own object, carrying a component that implements Boss.
    void AddBoss(platform::GameObject* newBos);
    void AddBoss(platform::GameObject& newBos) { AddBoss(&newBos); }

    // Endings called by the boss.
    void LevelPassed();
    void BossEscaped();

    // Controls of the screens.
    void UpdateLevelNumber();
    void SkipMap();
    void RestartGame();
    void CloseTutorialUI();

    // Loadout services: GetGunScopes() needs the map loaded (Start has run).
    void GetGunScopes();
    void UpdateGuns();

    // Analytics and attribution sends of the pass and the wrong-shot fail.
    void AFLevelPassEvent();
    void AFLevelFailEvent();

    // Developer commands.
    void DeveloperInstantGameStart();
    void DeveloperInstantLevelPassed();
    void DeveloperInstantBossLevel();
    void DeveloperKillBoos();

    bool BossActive() const { return _bossActive; }

    // Advertising (the handlers and their state live in _ads).
    void InitializeInterstitialAds() { _ads.InitializeInterstitialAds(); }
    void InitializeRewardedAds() { _ads.InitializeRewardedAds(); }
    void AdsInit() { _ads.AdsInit(); }
    void LoadRewardedAd() { _ads.LoadRewardedAd(); }
    // Only when no reward paid out in this scene, the saved level is above 2
    // and an interstitial is ready.
    void ActivateInterstitialAd();
    void ActivateRewardedAd();
    AdvertisingHandlers& Advertising() { return _ads; }
    const std::string& RVadUnitId() const { return _ads.RVadUnitId; }

    // Set in the scene.
    platform::Ref<EnvironmentManager> environmentManager;
    platform::Ref<CounterManager> _counterManager;
    // The shooter's own view (camera and gun); hidden by the end scenes.
    platform::Ref<platform::GameObject> player;
    // Draws the gun models over the shooter's view; off under the end screens.
    platform::Ref<platform::Camera> weaponCamera;
    platform::Ref<platform::GameObject> sniperTower;
    // Carries a FailScenario: the figure that stands for the shooter in the end scenes.
    platform::Ref<platform::GameObject> towerGuard;
    platform::Ref<platform::GameObject> killerGuard;

    // Registered bosses; each entry is a component implementing Boss.
    std::vector<platform::Ref<platform::Component>> bosses;
    bool noobMode = false;
    bool isSkip = false;

protected:
    bool LightCycleHeld() const override { return _bossActive; }
    void OnNoneAlive() override { BossIncoming(); }
    void OnEscapeCounted() override;

private:
    void TraceDigestEachSecond();
    platform::Routine LateGameStart();
    void PickARandomBoss();
    void BossIncoming();
    void RemoveAllPlayers();
    void EscapeEnding();
    platform::Routine LevelFailCamera(bool guardKill);
    void GameOverWinUI();
    void GameOverFailUI();
    void GameOverWinProcedure();
    void UpdateGamesPlayed();
    void UpdateMistakesMade();
    void UpdateKillAnalytics();

    AdvertisingHandlers _ads;
    platform::Ref<platform::Component> _currentBoss;
    // Game time of the next once-a-second digest of where everyone stands.
    double _nextDigestAt = 0.0;
    bool _bossActive = false;
    bool _startLevelAtOnce = false;
};

}  // namespace game
