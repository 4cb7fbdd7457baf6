#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"

namespace game {

// What the loadout may ask of any weapon. Not a component: a gun behaviour
// derives from platform::Component and from this. Hold a gun across frames as
// a platform::Ref<platform::Component> and cast with AsGun when it is used, so
// a destroyed gun reads as null.
//
// Every gun starts hidden (its own Start hides its object); its Start must
// have run before the first ActivateGun. All calls come from the main thread.
class Gun {
public:
    virtual ~Gun() = default;

    // Shows the gun's object and makes it ready to fire at once.
    virtual void ActivateGun() = 0;
    // Undoes every scope effect, makes the gun unable to fire and hides its
    // object, which also ends its pending delayed steps.
    virtual void DeActivateGun() = 0;
    // Advances the press and release logic; called once after every frame
    // while the level is in play. `waitRaycast` is true while the shooter
    // holds a press that began outside the gun-switch control.
    virtual void GunControl(bool waitRaycast) = 0;
    // Changes the scope field of view by `val` degrees (each red light).
    virtual void UpdateScopeView(float val) = 0;
    // Sets the scope field of view to `val` degrees (each loadout, from the map).
    virtual void SetScopeFOV(float val) = 0;
    // Writes the name of the gun's object to the debug log.
    virtual void DebugMessage() = 0;
    // The damage one hit of this gun does to the boss.
    virtual float GunDamage() = 0;
};

// The contract of a component, or null when it is no gun (or null itself).
inline Gun* AsGun(platform::Component* component) {
    return dynamic_cast<Gun*>(component);
}

// The first live component on `object` that is a gun, as a component (so it
// can be held in a Ref), or null.
inline platform::Component* FindGun(const platform::GameObject& object) {
    for (const auto& component : object.Components()) {
        if (!component->DestroyPending() && AsGun(component.get()) != nullptr) {
            return component.get();
        }
    }
    return nullptr;
}

}  // namespace game
