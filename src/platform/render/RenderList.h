#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/ModelLibrary.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/PrimitiveMesh.h"
#include "platform/render/gl/BlobShadowPass.h"

namespace platform {

class Animator;
class Camera;
class FigurePoses;
class GameObject;
class Log;
class MeshRenderer;
class ParticleEffect;
class Resources;
class Scene;
class SkinnedMeshRenderer;

struct DrawItem {
    Mat4 model{1.0f};
    Vec4 color{1.0f};
    float shininess = 0.0f;
    float emission = 0.0f;
    PrimitiveMesh mesh = PrimitiveMesh::Box;
    int layer = 0;
    // A sphere around the drawn shape, for culling and sorting.
    Vec3 centre{0.0f};
    float radius = 0.0f;
    bool transparent = false;
};

struct ShadowItem {
    BlobShadow shadow;
    int layer = 0;
};

struct ParticleItem {
    Particle particle;
    int layer = 0;
    bool additive = false;
};

// The first active light of the scene, or the soft default from above.
struct SunLight {
    // From above and behind a player looking down the course (-z).
    Vec3 toSun = glm::normalize(Vec3(0.3f, 0.8f, 0.45f));
    Vec3 color{1.0f, 0.97f, 0.92f};
    Vec3 ambient{0.45f, 0.5f, 0.6f};
    Vec3 sky{0.55f, 0.75f, 0.95f};
};

// Everything one frame draws, read from the scene without changing it: mesh
// shapes with their world matrices and materials (figures posed from
// their animators), blob shadows, particles, the cameras in drawing order
// and the light. Kept between frames only to remember which bones a figure's
// parts follow and when a figure began to celebrate.
class RenderList {
public:
    void Build(Scene& scene, const Resources& resources);

    const std::vector<DrawItem>& Items() const { return _items; }
    const std::vector<ShadowItem>& Shadows() const { return _shadows; }
    const std::vector<ParticleItem>& Particles() const { return _particles; }
    // Active, enabled cameras by ascending depth, ties in creation order.
    // Valid until the scene next changes.
    const std::vector<Camera*>& Cameras() const { return _cameras; }
    const SunLight& Sun() const { return _sun; }

    // Reads models and materials afresh from the next frame on.
    void ForgetAssets();

private:
    struct Figure {
        std::string model;
        Handle root;
        const Model* resolved = nullptr;
        std::vector<Ref<GameObject>> bones;  // one per distinct bone name
        std::vector<int> partBone;           // per part: index into bones, -1 for the root
        std::int64_t seen = 0;
    };
    struct Celebration {
        bool triggerSeen = false;
        double since = -1.0;
        std::int64_t seen = 0;
    };

    void AddMeshRenderer(const MeshRenderer& renderer, const Resources& resources, Log& log);
    void AddSkinned(const SkinnedMeshRenderer& renderer, const Resources& resources, Log& log,
                    double gameTime);
    void AddParticles(GameObject& object, const ParticleEffect& effect);
    Figure& Resolve(const SkinnedMeshRenderer& renderer, GameObject& root, const Model* model);
    float CelebrationTime(const Animator& animator, const FigurePoses& poses, double gameTime);
    void Push(const Mat4& world, PrimitiveMesh mesh, const Material& material, int layer);
    const Material& SlotMaterial(const std::vector<std::string>& names, int slot, const Resources& resources,
                                 Log& log);

    ModelLibrary _models;
    MaterialLibrary _materials;
    std::map<Handle, Figure> _figures;
    std::map<Handle, Celebration> _celebrations;
    std::int64_t _build = 0;
    std::set<std::string> _unknownMeshes;  // warned about once
    std::vector<Mat4> _boneScratch;
    std::vector<Particle> _particleScratch;

    std::vector<DrawItem> _items;
    std::vector<ShadowItem> _shadows;
    std::vector<ParticleItem> _particles;
    std::vector<Camera*> _cameras;
    SunLight _sun;
};

}  // namespace platform
