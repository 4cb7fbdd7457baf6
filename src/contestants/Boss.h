#pragma once

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace game {

// What the level manager, hit resolution and the projectiles may ask of a
// boss. Not a component: a boss behaviour derives from platform::Component
// and from this. Hold a boss across frames as a platform::Ref<Component> and
// cast with AsBoss when it is used, so a destroyed boss reads as null.
class Boss {
public:
    virtual ~Boss() = default;

    // Shows the boss and starts its run for its destination.
    virtual void Activate() = 0;
    // Takes the boss out of the level.
    virtual void DeActivate() = 0;
    // Where the boss stands when it is activated; the view turns toward it.
    virtual platform::Vec3 GetStartPos() = 0;
    // One hit of the gun in hand; the boss reads the damage itself. Hits
    // after its death or escape change nothing.
    virtual void TakeHit() = 0;
    // The boss dies and the level is passed.
    virtual void Die() = 0;
};

// The contract of a component, or null when it is no boss (or null itself).
inline Boss* AsBoss(platform::Component* component) {
    return dynamic_cast<Boss*>(component);
}

// The first live component on `object` that is a boss, as a component (so it
// can be held in a Ref), or null.
inline platform::Component* FindBoss(const platform::GameObject& object) {
    for (const auto& component : object.Components()) {
        if (!component->DestroyPending() && AsBoss(component.get()) != nullptr) {
            return component.get();
        }
    }
    return nullptr;
}

}  // namespace game
