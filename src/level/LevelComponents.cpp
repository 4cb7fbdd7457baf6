#include "level/CounterManager.h"
#include "level/DevTool.h"
#include "level/EnvironmentManager.h"
#include "level/GameComponents.h"
#include "level/GameManagerTutorial.h"
#include "level/GeneralManager.h"
#include "level/MapInfo.h"
#include "level/TutorialManager.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/ui/OperationRegistry.h"

namespace game {

namespace {

// The level manager's operations that the scene's controls call by name
// (start, retry, next level, skip, the shop's gun choice); the scene file
// binds them, so a name here is part of the data format.
void RegisterGeneralManagerOperations(platform::OperationRegistry& operations) {
    using Op = void (GeneralManager::*)();
    const std::pair<const char*, Op> plain[] = {
        {"ManualGameStart", &GeneralManager::ManualGameStart},
        {"GameStartProMode", &GeneralManager::GameStartProMode},
        {"UpdateLevelNumber", &GeneralManager::UpdateLevelNumber},
        {"SkipMap", &GeneralManager::SkipMap},
        {"RestartGame", &GeneralManager::RestartGame},
        {"CloseTutorialUI", &GeneralManager::CloseTutorialUI},
        {"UpdateGuns", &GeneralManager::UpdateGuns},
        {"ActivateInterstitialAd", &GeneralManager::ActivateInterstitialAd},
        {"ActivateRewardedAd", &GeneralManager::ActivateRewardedAd},
    };
    for (const auto& [name, op] : plain) {
        operations.Register<GeneralManager>(name, op);
    }
    // The tutorial level's start and its end panel's ways out.
    operations.Register<GameManagerTutorial>("GameStart", &GameManagerTutorial::GameStart);
    operations.Register<GameManagerTutorial>("PlayGame", &GameManagerTutorial::PlayGame);
    operations.Register<GameManagerTutorial>("TryAgain", &GameManagerTutorial::TryAgain);
    // The teaching panel's control, which lets the game go on.
    operations.Register<TutorialManager>("Continue", &TutorialManager::Continue);
}

}  // namespace

void RegisterLevelComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    registry.Register<GeneralManager>();
    registry.Register<CounterManager>();
    registry.Register<EnvironmentManager>();
    registry.Register<MapInfo>();
    registry.Register<GameManagerTutorial>();
    registry.Register<TutorialManager>();
    registry.Register<DevTool>();

    RegisterGeneralManagerOperations(platform::OperationRegistry::Instance());
}

}  // namespace game
