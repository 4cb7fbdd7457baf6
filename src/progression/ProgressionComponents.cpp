/*
 * Introduces the progression components to the platform so that scene data can refer to them by
 * type and its controls can call their methods by name. RegisterProgressionComponents is the
 * single way in; it enters the component types first and then the operations on them. It must run
 * before a scene that uses them is loaded.
 */
#include "level/GameComponents.h"

#include "platform/data/ComponentRegistry.h"
#include "platform/ui/OperationRegistry.h"
#include "progression/GunImageDataBank.h"
#include "progression/InfoPanelManager.h"
#include "progression/LevelBarManager.h"
#include "progression/PlayerPrefManager.h"
#include "progression/PrizeManager.h"
#include "progression/ProgressUIManager.h"
#include "progression/RankManager.h"
#include "progression/ScoreUIManager.h"
#include "progression/ShopManager.h"

namespace game {

namespace {

// The operations the screens' controls call by name; the scene file binds
// them, so a name here is part of the data format.
void RegisterProgressionOperations(platform::OperationRegistry& operations) {
    // The string is what a scene binds and the pointer is what runs, so a C++ method can be
    // renamed as long as its string stays. GunTaken has no name here because the advertisement's
    // reward, not a control, leads to it.
    operations.Register<ProgressUIManager>("UnlockGun", &ProgressUIManager::UnlockGun);
    operations.Register<ProgressUIManager>("LosePrize", &ProgressUIManager::LosePrize);
    operations.Register<ProgressUIManager>("PrepareForScoreUI", &ProgressUIManager::PrepareForScoreUI);
    operations.Register<ProgressUIManager>("OpenCorrectUI", &ProgressUIManager::OpenCorrectUI);
    operations.Register<ShopManager>("OpenPrimaryGunPage", &ShopManager::OpenPrimaryGunPage);
    operations.Register<ShopManager>("OpenSecondaryGunPage", &ShopManager::OpenSecondaryGunPage);
    operations.Register<ShopManager>("WeaponButtonClick", &ShopManager::WeaponButtonClick);
}

}  // namespace

void RegisterProgressionComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    registry.Register<PlayerPrefManager>();
    registry.Register<GunImageDataBank>();
    registry.Register<PrizeManager>();
    registry.Register<RankManager>();
    registry.Register<InfoPanelManager>();
    registry.Register<ScoreUIManager>();
    registry.Register<ProgressUIManager>();
    registry.Register<LevelBarManager>();
    registry.Register<ShopManager>();

    RegisterProgressionOperations(platform::OperationRegistry::Instance());
}

}  // namespace game
