#include "platform/render/RenderList.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/animation/Animator.h"
#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/render/FigurePose.h"
#include "platform/render/components/FigurePoses.h"
#include "platform/render/components/Light.h"
#include "platform/render/components/MeshRenderer.h"
#include "platform/render/components/ParticleEffect.h"
#include "platform/render/components/ParticleSource.h"
#include "platform/render/components/SkinnedMeshRenderer.h"

namespace platform {

namespace {

// Blob shadows: a standing figure's, and a fallen one's, which lies wider.
constexpr float kFigureShadowRadius = 0.42f;
constexpr float kFallenShadowRadius = 0.6f;
constexpr float kShadowStrength = 0.38f;
constexpr float kShadowLift = 0.02f;

Vec3 Translation(const Mat4& m) {
    return Vec3(m[3]);
}

float MaxScale(const Mat4& m) {
    return std::sqrt(std::max({glm::dot(Vec3(m[0]), Vec3(m[0])), glm::dot(Vec3(m[1]), Vec3(m[1])),
                               glm::dot(Vec3(m[2]), Vec3(m[2]))}));
}

Mat4 Pivoted(const Vec3& pivot, const Quat& turn) {
    return glm::translate(Mat4(1.0f), pivot) * glm::mat4_cast(turn) * glm::translate(Mat4(1.0f), -pivot);
}

GameObject* FindDescendant(GameObject& root, const std::string& name) {
    for (Transform* child : root.GetTransform().Children()) {
        GameObject& object = child->GetGameObject();
        if (object.Name() == name && !object.DestroyPending()) {
            return &object;
        }
        if (GameObject* found = FindDescendant(object, name)) {
            return found;
        }
    }
    return nullptr;
}

GameObject& TopAncestor(GameObject& object) {
    Transform* t = &object.GetTransform();
    while (t->Parent() != nullptr) {
        t = t->Parent();
    }
    return t->GetGameObject();
}

std::uint32_t NameSalt(const std::string& name) {
    std::uint32_t h = 2166136261u;
    for (const char c : name) {
        h = (h ^ static_cast<std::uint8_t>(c)) * 16777619u;
    }
    return h;
}

// A limb's turn about its joint when posed, its forearm or shin hanging from
// its arm or leg. Poses are given with arms at the sides; `rest` brings a
// rig's own rest there, and a hanging limb turns in its parent's posed axes.
Mat4 LimbMatrix(const Model& model, const Pose& pose, Limb limb) {
    if (limb == Limb::None) {
        return Mat4(1.0f);
    }
    const auto at = [](Limb l) { return static_cast<std::size_t>(l); };
    const Limb parent = ParentLimb(limb);
    if (parent == Limb::None) {
        return Pivoted(model.pivots[at(limb)], pose.Of(limb) * model.rest[at(limb)]);
    }
    const Quat& parentRest = model.rest[at(parent)];
    const Mat4 parentMatrix = Pivoted(model.pivots[at(parent)], pose.Of(parent) * parentRest);
    return parentMatrix *
           Pivoted(model.pivots[at(limb)], glm::inverse(parentRest) * pose.Of(limb) * parentRest);
}

}  // namespace

void RenderList::ForgetAssets() {
    _models.Clear();
    _materials.Clear();
    _figures.clear();
}

void RenderList::Build(Scene& scene, const Resources& resources) {
    ++_build;
    _items.clear();
    _shadows.clear();
    _particles.clear();
    _cameras.clear();
    _sun = SunLight{};
    bool sunFound = false;
    Log& log = scene.GetEngine().GetLog();
    const double gameTime = scene.GetEngine().GetTime().GameTime();

    for (const auto& owned : scene.Objects()) {
        GameObject& object = *owned;
        if (object.DestroyPending() || !object.ActiveInHierarchy()) {
            continue;
        }
        for (const auto& component : object.Components()) {
            Component* c = component.get();
            if (!c->Enabled() || c->DestroyPending()) {
                continue;
            }
            if (auto* skinned = dynamic_cast<SkinnedMeshRenderer*>(c)) {
                AddSkinned(*skinned, resources, log, gameTime);
            } else if (auto* mesh = dynamic_cast<MeshRenderer*>(c)) {
                AddMeshRenderer(*mesh, resources, log);
            } else if (auto* effect = dynamic_cast<ParticleEffect*>(c)) {
                AddParticles(object, *effect);
            } else if (auto* source = dynamic_cast<ParticleSource*>(c)) {
                _particleScratch.clear();
                source->EmitParticles(_particleScratch);
                for (const Particle& particle : _particleScratch) {
                    _particles.push_back(ParticleItem{particle, object.Layer(), source->Additive()});
                }
            } else if (auto* camera = dynamic_cast<Camera*>(c)) {
                _cameras.push_back(camera);
            } else if (auto* light = dynamic_cast<Light*>(c); light != nullptr && !sunFound) {
                sunFound = true;
                const Vec3 forward = light->GetTransform().Forward();
                _sun.toSun = glm::dot(forward, forward) > 0.0f ? -glm::normalize(forward) : _sun.toSun;
                _sun.color = Vec3(light->color) * light->intensity;
                _sun.ambient = Vec3(light->ambientColor);
                _sun.sky = Vec3(light->skyColor);
            }
        }
    }
    std::stable_sort(_cameras.begin(), _cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    // Forget figures and celebrations that were not drawn this time (their
    // objects are gone or hidden); a map erase keeps no order that shows.
    std::erase_if(_figures, [&](const auto& entry) { return entry.second.seen != _build; });
    std::erase_if(_celebrations, [&](const auto& entry) { return entry.second.seen != _build; });
}

const Material& RenderList::SlotMaterial(const std::vector<std::string>& names, int slot,
                                         const Resources& resources, Log& log) {
    if (slot < 0 || static_cast<std::size_t>(slot) >= names.size()) {
        return _materials.Fallback();
    }
    std::string error;
    const Material& material = _materials.Find(resources, names[static_cast<std::size_t>(slot)], &error);
    if (!error.empty()) {
        log.Warning("render: " + error);
    }
    return material;
}

void RenderList::Push(const Mat4& world, PrimitiveMesh mesh, const Material& material, int layer) {
    DrawItem item;
    item.model = world;
    item.color = material.color;
    item.shininess = material.shininess;
    item.emission = material.emission;
    item.mesh = mesh;
    item.layer = layer;
    item.centre = Translation(world);
    // Every primitive fits the unit box: half its scaled diagonal bounds it.
    item.radius =
        0.5f * std::sqrt(glm::dot(Vec3(world[0]), Vec3(world[0])) + glm::dot(Vec3(world[1]), Vec3(world[1])) +
                         glm::dot(Vec3(world[2]), Vec3(world[2])));
    item.transparent = material.color.a < 0.995f;
    _items.push_back(item);
}

void RenderList::AddMeshRenderer(const MeshRenderer& renderer, const Resources& resources, Log& log) {
    GameObject& object = renderer.GetGameObject();
    const Mat4 objectWorld = object.GetTransform().LocalToWorld();
    const Mat4 placed = objectWorld * glm::translate(Mat4(1.0f), renderer.offset) *
                        glm::mat4_cast(QuatFromEuler(renderer.rotation));
    const int layer = object.Layer();
    float footprint = 0.0f;
    if (!renderer.model.empty()) {
        std::string error;
        const Model* model = _models.Find(resources, renderer.model, &error);
        if (!error.empty()) {
            log.Warning("render: " + error);
        }
        if (model == nullptr) {
            return;
        }
        // The renderer's size scales the model as a whole.
        const Mat4 frame = placed * glm::scale(Mat4(1.0f), renderer.size);
        for (const ModelPart& part : model->parts) {
            Push(frame * part.local, part.mesh, SlotMaterial(renderer.materials, part.slot, resources, log),
                 layer);
        }
        footprint = model->footprint * MaxScale(frame);
    } else if (!renderer.mesh.empty()) {
        const std::optional<PrimitiveMesh> mesh = PrimitiveMeshFromName(renderer.mesh);
        if (!mesh) {
            if (_unknownMeshes.insert(renderer.mesh).second) {
                log.Warning("render: " + object.Name() + ": unknown mesh \"" + renderer.mesh + "\"");
            }
            return;
        }
        const Mat4 world = placed * glm::scale(Mat4(1.0f), renderer.size);
        Push(world, *mesh, SlotMaterial(renderer.materials, 0, resources, log), layer);
        footprint = 0.5f * std::max(renderer.size.x, renderer.size.z) * MaxScale(objectWorld);
    } else {
        return;
    }
    if (renderer.castShadow) {
        const Vec3 at = Translation(objectWorld);
        const float ground = TopAncestor(object).GetTransform().LocalPosition().y;
        _shadows.push_back(ShadowItem{
            BlobShadow{Vec3(at.x, ground + kShadowLift, at.z), footprint * 1.15f, kShadowStrength}, layer});
    }
}

float RenderList::CelebrationTime(const Animator& animator, const FigurePoses& poses, double gameTime) {
    Celebration& memory = _celebrations[animator.GetHandle()];
    memory.seen = _build;
    // Looked at, never consumed: drawing must not change what the game sees.
    const bool live = animator.IsTriggerSet(poses.celebrateOn);
    if (live && !memory.triggerSeen) {
        memory.since = gameTime;
    }
    memory.triggerSeen = live;
    if (memory.since >= 0.0 && gameTime - memory.since > static_cast<double>(poses.celebrationSeconds)) {
        memory.since = -1.0;  // over, and stays over
    }
    return memory.since < 0.0 ? -1.0f : static_cast<float>(gameTime - memory.since);
}

RenderList::Figure& RenderList::Resolve(const SkinnedMeshRenderer& renderer, GameObject& root,
                                        const Model* model) {
    Figure& figure = _figures[renderer.GetHandle()];
    figure.seen = _build;
    bool fresh =
        figure.resolved == model && figure.model == renderer.model && figure.root == root.GetHandle();
    for (std::size_t i = 0; fresh && i < figure.bones.size(); ++i) {
        // A bone destroyed since: look again.
        fresh = static_cast<bool>(figure.bones[i]);
    }
    if (fresh) {
        return figure;
    }
    figure.model = renderer.model;
    figure.root = root.GetHandle();
    figure.resolved = model;
    figure.bones.clear();
    figure.partBone.clear();
    std::vector<std::string> names;
    for (const ModelPart& part : model->parts) {
        GameObject* bone = part.bone.empty() ? nullptr : FindDescendant(root, part.bone);
        if (bone == nullptr) {
            // A missing bone follows the root, as a part without one does.
            figure.partBone.push_back(-1);
            continue;
        }
        const auto known = std::find(names.begin(), names.end(), part.bone);
        if (known != names.end()) {
            figure.partBone.push_back(static_cast<int>(known - names.begin()));
            continue;
        }
        names.push_back(part.bone);
        figure.bones.emplace_back(bone);
        figure.partBone.push_back(static_cast<int>(figure.bones.size() - 1));
    }
    return figure;
}

void RenderList::AddSkinned(const SkinnedMeshRenderer& renderer, const Resources& resources, Log& log,
                            double gameTime) {
    if (renderer.model.empty()) {
        return;
    }
    std::string error;
    const Model* model = _models.Find(resources, renderer.model, &error);
    if (!error.empty()) {
        log.Warning("render: " + error);
    }
    if (model == nullptr) {
        return;
    }
    GameObject& self = renderer.GetGameObject();
    Transform* parent = self.GetTransform().Parent();
    GameObject& root = parent != nullptr ? parent->GetGameObject() : self;
    Figure& figure = Resolve(renderer, root, model);

    const Mat4 rootWorld = root.GetTransform().LocalToWorld();
    std::vector<Mat4>& boneWorld = _boneScratch;
    boneWorld.clear();
    for (const Ref<GameObject>& bone : figure.bones) {
        boneWorld.push_back(bone.Get()->GetTransform().LocalToWorld());
    }

    const Animator* animator = root.GetComponent<Animator>();
    const bool posed = animator != nullptr && animator->IsActiveAndEnabled();
    const int layer = self.Layer();
    if (posed) {
        // Without poses of its own a figure stands in every state.
        const FigurePoses* poses = root.GetComponent<FigurePoses>();
        PoseKind kind = poses != nullptr ? poses->PoseFor(animator->CurrentState()) : PoseKind::Standing;
        float time = animator->StateTime();
        if (poses != nullptr && !poses->celebrateOn.empty()) {
            if (const float celebrating = CelebrationTime(*animator, *poses, gameTime); celebrating >= 0.0f) {
                kind = poses->celebrationPose;
                time = celebrating;
            }
        }
        const Pose pose = FigurePose::Evaluate(kind, poses != nullptr ? poses->gait : Gait{}, time);
        const Mat4 inverseRoot = glm::inverse(rootWorld);
        const Mat4 body = rootWorld * glm::translate(Mat4(1.0f), pose.bodyOffset) * glm::mat4_cast(pose.body);
        const Mat4 upper = Pivoted(model->waist, pose.upperBody);
        for (std::size_t i = 0; i < model->parts.size(); ++i) {
            const ModelPart& part = model->parts[i];
            const int bone = figure.partBone[i];
            const Mat4 boneInRoot =
                bone < 0 ? Mat4(1.0f) : inverseRoot * boneWorld[static_cast<std::size_t>(bone)];
            Mat4 world = body;
            if (InUpperBody(part.limb)) {
                world = world * upper;
            }
            world = world * boneInRoot * LimbMatrix(*model, pose, part.limb) * part.local;
            Push(world, part.mesh, SlotMaterial(renderer.materials, part.slot, resources, log), layer);
        }
    } else {
        // The rag-doll: every part exactly where its bone is.
        for (std::size_t i = 0; i < model->parts.size(); ++i) {
            const ModelPart& part = model->parts[i];
            const int bone = figure.partBone[i];
            const Mat4& frame = bone < 0 ? rootWorld : boneWorld[static_cast<std::size_t>(bone)];
            Push(frame * part.local, part.mesh, SlotMaterial(renderer.materials, part.slot, resources, log),
                 layer);
        }
    }

    if (renderer.castShadow) {
        const Vec3 rootAt = Translation(rootWorld);
        Vec3 at = rootAt;
        float radius = kFigureShadowRadius;
        if (!posed && !boneWorld.empty()) {
            // A fallen body lies around its first bone (the hips).
            at = Translation(boneWorld.front());
            radius = kFallenShadowRadius;
        }
        _shadows.push_back(
            ShadowItem{BlobShadow{Vec3(at.x, rootAt.y + kShadowLift, at.z), radius, kShadowStrength}, layer});
    }
}

void RenderList::AddParticles(GameObject& object, const ParticleEffect& effect) {
    if (!effect.IsPlaying()) {
        return;
    }
    const Transform& t = object.GetTransform();
    _particleScratch.clear();
    ParticleBurst::Emit(effect, effect.Age(), effect.PlayCount(), NameSalt(object.Name()), t.Position(),
                        t.Rotation(), _particleScratch);
    for (const Particle& particle : _particleScratch) {
        _particles.push_back(ParticleItem{particle, object.Layer(), effect.additive});
    }
}

}  // namespace platform
