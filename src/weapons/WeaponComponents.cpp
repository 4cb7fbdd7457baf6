#include "level/GameComponents.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/ui/OperationRegistry.h"
#include "weapons/Boomstick.h"
#include "weapons/BoomstickBullet.h"
#include "weapons/Fire.h"
#include "weapons/Headbanger.h"
#include "weapons/Minigun.h"
#include "weapons/MouseLook.h"
#include "weapons/Punisher.h"
#include "weapons/RayDriver.h"
#include "weapons/RayDriverBullet.h"
#include "weapons/Scope.h"
#include "weapons/SerialKiller.h"
#include "weapons/SerialNightmare.h"
#include "weapons/Sniper.h"

namespace game {

void RegisterWeaponComponents() {
    auto& registry = platform::ComponentRegistry::Instance();
    registry.Register<Fire>();
    registry.Register<MouseLook>();
    registry.Register<Scope>();
    registry.Register<Sniper>();
    registry.Register<Punisher>();
    registry.Register<Headbanger>();
    registry.Register<SerialKiller>();
    registry.Register<SerialNightmare>();
    registry.Register<Boomstick>();
    registry.Register<BoomstickBullet>();
    registry.Register<Minigun>();
    registry.Register<RayDriver>();
    registry.Register<RayDriverBullet>();
    // The gun-switch buttons call it.
    platform::OperationRegistry::Instance().Register<Scope>("ChangeGun", &Scope::ChangeGun);
}

}  // namespace game
