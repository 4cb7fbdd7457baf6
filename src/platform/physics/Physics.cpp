#include "platform/physics/Physics.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/physics/PhysicsSystem.h"

namespace platform {

bool Physics::Raycast(Scene& scene, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance, std::uint32_t layerMask) {
    return Raycast(scene.GetEngine(), origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask) {
    return Raycast(scene.GetEngine(), ray.origin, ray.direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                      float maxDistance, std::uint32_t layerMask) {
    PhysicsSystem* system = PhysicsSystem::Of(engine);
    return system != nullptr && system->Raycast(engine, origin, direction, hit, maxDistance, layerMask);
}

bool Physics::Raycast(Engine& engine, const Ray& ray, RaycastHit& hit, float maxDistance,
                      std::uint32_t layerMask) {
    return Raycast(engine, ray.origin, ray.direction, hit, maxDistance, layerMask);
}

std::vector<Collider*> Physics::OverlapSphere(Scene& scene, const Vec3& center, float radius,
                                              std::uint32_t layerMask) {
    PhysicsSystem* system = PhysicsSystem::Of(scene.GetEngine());
    return system != nullptr ? system->OverlapSphere(scene.GetEngine(), center, radius, layerMask)
                             : std::vector<Collider*>{};
}

}  // namespace platform
