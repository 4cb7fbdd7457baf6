#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/core/Camera.h"
#include "platform/core/Math.h"
#include "platform/physics/RaycastHit.h"

namespace platform {

class Collider;
class Engine;
class Scene;

// Queries against the physics world of a scene (through its engine's
// PhysicsSystem; without one they find nothing). Objects are on layers
// 0..31; a layer mask has bit n set for layer n. Trigger colliders take part
// only when the system's queriesHitTriggers is set.
class Physics {
public:
    static constexpr int kLayerCount = 32;
    static constexpr int kIgnoreRaycastLayer = 2;
    static constexpr std::uint32_t kAllLayers = 0xffffffffu;
    // What rays see unless told otherwise: every layer but "Ignore Raycast".
    static constexpr std::uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    static constexpr std::uint32_t LayerBit(int layer) {
        return layer >= 0 && layer < kLayerCount ? 1u << layer : 0u;
    }

    // The closest collider the ray enters within maxDistance. `direction`
    // need not be unit length; a ray starting inside a collider passes out
    // of it without hitting it.
    static bool Raycast(Scene& scene, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, std::uint32_t layerMask = kDefaultRaycastLayers);
    static bool Raycast(Scene& scene, const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        std::uint32_t layerMask = kDefaultRaycastLayers);
    // Against the engine's active scene.
    static bool Raycast(Engine& engine, const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                        float maxDistance = kInfinity, std::uint32_t layerMask = kDefaultRaycastLayers);
    static bool Raycast(Engine& engine, const Ray& ray, RaycastHit& hit, float maxDistance = kInfinity,
                        std::uint32_t layerMask = kDefaultRaycastLayers);

    // Every collider touching the ball, in the order the colliders joined
    // the world (stable from run to run).
    static std::vector<Collider*> OverlapSphere(Scene& scene, const Vec3& center, float radius,
                                                std::uint32_t layerMask = kDefaultRaycastLayers);
};

}  // namespace platform
