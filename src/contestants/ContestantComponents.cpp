/*
 * Hands the concrete component classes to the shared ComponentRegistry in one call. ContestantBase
 * and ContestantOf are abstract, so only the twins built on them are listed.
 */
#include "contestants/AdVideoNpcTakeDown.h"
#include "contestants/Billboard.h"
#include "contestants/FailScenario.h"
#include "contestants/HealthBar.h"
#include "contestants/InWorldHeadPopUp.h"
#include "contestants/InWorldKillUI.h"
#include "contestants/MortNpc.h"
#include "contestants/NpcController.h"
#include "contestants/NpcTutorial.h"
#include "contestants/OldMan.h"
#include "level/GameComponents.h"
#include "platform/data/ComponentRegistry.h"

namespace game {

// Register takes the class as a template argument, so a further component needs both its header
// and a line here.
void RegisterContestantComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    registry.Register<NpcController>();
    registry.Register<NpcTutorial>();
    registry.Register<Billboard>();
    registry.Register<InWorldKillUI>();
    registry.Register<InWorldHeadPopUp>();
    registry.Register<FailScenario>();
    registry.Register<OldMan>();
    registry.Register<HealthBar>();
    registry.Register<MortNpc>();
    registry.Register<AdVideoNpcTakeDown>();
}

}  // namespace game
