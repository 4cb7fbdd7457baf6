#pragma once

#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace platform {
class GameObject;
class Transform;
}  // namespace platform

namespace game {

// Sits on the root of every map template and answers the per-map questions:
// where contestants and the boss run to, where a failed contestant may flee
// to, and how far each gun's scope zooms on this map. Contestants and bosses
// find it among their own parents (GetComponentInParent<MapInfo>()).
class MapInfo : public platform::Component {
public:
    FREEZESHOT_COMPONENT(MapInfo)

    void DescribeFields(platform::FieldVisitor& fields) override;

    // A uniformly drawn entry of the list, drawn anew at each call. Never
    // null: a map with an empty list (or only destroyed entries) answers its
    // own root, so a bad map makes contestants run to the map's origin instead
    // of crashing; EnvironmentManager reports such maps when it loads them.
    platform::Transform* GetRandomFinishDestination();
    platform::Transform* GetRandomEscapeDestination();

    float GetMainFOV() const { return mainGunFOV; }
    float GetSecondaryFOV() const { return secondaryGunFOV; }

    // Set on the template. A field of view of 0 or less means the map file
    // left it out (EnvironmentManager reports it).
    float mainGunFOV = 0.0f;
    float secondaryGunFOV = 0.0f;
    std::vector<platform::Ref<platform::GameObject>> finishDestinations;
    std::vector<platform::Ref<platform::GameObject>> backEscapeDestinations;

private:
    platform::Transform* Pick(const std::vector<platform::Ref<platform::GameObject>>& list);
};

}  // namespace game
