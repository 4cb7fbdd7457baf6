// What the aim ray and a physics step cost in a full level. The aim ray is
// cast against every contestant on every touch move, and a level can hold
// hundreds of rag-doll figures frozen on red: a step with all of them
// standing has to stay well under a frame's budget.

#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Physics.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"

namespace platform {
namespace {

// Side of the square ground, centred on the origin, so it spans -100 to 100 on x and z. The
// placement ranges further down (-95 to 95 for contestants, -88 to 88 for the columns of figures)
// are written to fit inside it and have to change with it.
constexpr float kField = 200.0f;
constexpr float kFrame = 1.0f / 60.0f;

// A bare engine with physics as the only system added here. The ground is a separate call, which
// each benchmark makes before it places anything else.
struct Level {
    Level() { physics = engine.AddSystem(std::make_unique<PhysicsSystem>()); }

    Scene& GetScene() { return engine.ActiveScene(); }

    // The box is 1 thick and centred at -0.5, which puts its top face at y = 0, the height the
    // figures stand on. It gets no Rigidbody, and RunRays relies on that to tell a hit on the
    // ground from a hit on a contestant.
    void Ground() {
        GameObject* ground = GetScene().CreateObject("Ground");
        ground->GetTransform().SetPosition(Vec3(0, -0.5f, 0));
        ground->AddComponent<BoxCollider>()->SetSize(Vec3(kField, 1, kField));
    }

    Engine engine;
    // Borrowed: the system was handed to the engine, so the pointer is good only while `engine`
    // lives. The step benchmarks call it directly to time physics without the rest of a frame.
    PhysicsSystem* physics = nullptr;
};

// ---- Aim rays ---------------------------------------------------------------

void Contestants(Level& level, int count) {
    // The engine's own generator, which Aims goes on drawing from afterwards. Changing the count
    // or the number of draws here therefore changes the rays as well.
    Random& random = level.engine.GetRandom();
    for (int i = 0; i < count; ++i) {
        GameObject* contestant = level.GetScene().CreateObject("Contestant" + std::to_string(i));
        // Drawn into locals one at a time, because the order in which function arguments are
        // evaluated is unspecified and could swap x and z between compilers.
        const float x = random.Range(-95.0f, 95.0f);
        const float z = random.Range(-95.0f, 95.0f);
        // Half of the 1.8 height, so a capsule centred on its object reaches from the ground to
        // 1.8.
        contestant->GetTransform().SetPosition(Vec3(x, 0.9f, z));
        contestant->AddComponent<Rigidbody>()->SetKinematic(true);
        auto* capsule = contestant->AddComponent<CapsuleCollider>();
        capsule->SetRadius(0.3f);
        capsule->SetHeight(1.8f);
    }
}

// Rays from `origin` toward random points of the field between the ground and head height.
std::vector<Vec3> Aims(Level& level, const Vec3& origin, int count) {
    Random& random = level.engine.GetRandom();
    std::vector<Vec3> directions;
    for (int i = 0; i < count; ++i) {
        const float x = random.Range(-100.0f, 100.0f);
        const float y = random.Range(0.0f, 1.8f);
        const float z = random.Range(-100.0f, 100.0f);
        directions.push_back(glm::normalize(Vec3(x, y, z) - origin));
    }
    return directions;
}

// Shared body of both ray benchmarks; only the origin differs. Building the level and drawing the
// directions stay outside the timed loop.
void RunRays(benchmark::State& state, const Vec3& origin) {
    Level level;
    level.Ground();
    Contestants(level, 5000);
    const std::vector<Vec3> aims = Aims(level, origin, 4096);
    level.engine.Frame(kFrame);
    RaycastHit hit;
    Physics::Raycast(level.engine, origin, aims[0], hit);  // joins everything before timing
    size_t next = 0;
    int contestantHits = 0;
    for (auto _ : state) {
        const bool found = Physics::Raycast(level.engine, origin, aims[next], hit);
        benchmark::DoNotOptimize(found);
        // Reads as (found && has a body) ? 1 : 0, so `hit` is looked at only when this ray struck
        // something.
        contestantHits += found && hit.rigidbody != nullptr ? 1 : 0;
        // Wraps from 4095 back to 0, so any number of iterations reuses the same 4096 rays in the
        // same order.
        next = (next + 1) % aims.size();
    }
    state.SetItemsProcessed(state.iterations());
    // Share of rays that struck a contestant, from 0 to 1. A value near 0 would mean the rays
    // mostly meet ground or nothing, and the timing then says little about crowds.
    state.counters["contestant_hits"] =
        benchmark::Counter(static_cast<double>(contestantHits) / static_cast<double>(state.iterations()));
}

// The sniper's view: from a tower at the edge of the field, down across it.
void BM_AimRayFromTheTower(benchmark::State& state) {
    // Ten units beyond the field's edge at z = -100 and 15 up, so the rays slope downwards.
    RunRays(state, Vec3(0, 15, -110));
}
BENCHMARK(BM_AimRayFromTheTower);

// The worst case: rays skimming the whole field at chest height, past every contestant's box.
void BM_AimRayAcrossTheField(benchmark::State& state) {
    // Both the origin and the targets lie between 0 and 1.8 high, so each ray stays at contestant
    // height all the way to its target.
    RunRays(state, Vec3(0, 1.2f, -100));
}
BENCHMARK(BM_AimRayAcrossTheField);

// ---- Steps with rag-doll figures --------------------------------------------

GameObject* Bone(Level& level, const std::string& name, GameObject* parent, const Vec3& local,
                 Rigidbody* joinedTo, std::vector<GameObject*>& bones) {
    // Adds one limb without a collider, which the caller attaches. `local` is relative to the
    // parent bone, and the new bone goes at the end of `bones`.
    GameObject* bone = level.GetScene().CreateObject(name, parent);
    bone->GetTransform().SetLocalPosition(local);
    auto* body = bone->AddComponent<Rigidbody>();
    body->SetKinematic(true);
    body->SetMass(5.0f);
    // Null for the hips alone: they start the chain, and the figure's root has no Rigidbody to
    // join to.
    if (joinedTo != nullptr) {
        bone->AddComponent<CharacterJoint>()->SetConnectedBody(joinedTo);
    }
    bones.push_back(bone);
    return bone;
}

// `direction` picks the capsule's long axis: Figure passes 0 for arms, which extend along x, and 1
// for upright parts.
CapsuleCollider* Capsule(GameObject* bone, float radius, float height, int direction, const Vec3& center) {
    auto* capsule = bone->AddComponent<CapsuleCollider>();
    capsule->SetRadius(radius);
    capsule->SetHeight(height);
    capsule->SetDirection(direction);
    capsule->SetCenter(center);
    return capsule;
}

// A contestant: a root with the figure's trigger, and eleven kinematic limbs
// (hips, spine, head, arms and legs in two parts each) jointed together.
GameObject* Figure(Level& level, const Vec3& at, std::vector<GameObject*>& bones) {
    GameObject* root = level.GetScene().CreateObject("Figure");
    root->GetTransform().SetPosition(at);
    Capsule(root, 0.4f, 1.8f, 1, Vec3(0, 0.9f, 0))->SetTrigger(true);
    auto body = [](GameObject* bone) { return bone->GetComponent<Rigidbody>(); };

    // Offsets add up down the chain: hips at 1.0, spine at 1.1, head at 1.65, upper legs at 0.95
    // and lower legs at 0.5.
    GameObject* hips = Bone(level, "Hips", root, Vec3(0, 1.0f, 0), nullptr, bones);
    hips->AddComponent<SphereCollider>()->SetRadius(0.15f);
    GameObject* spine = Bone(level, "Spine", hips, Vec3(0, 0.1f, 0), body(hips), bones);
    Capsule(spine, 0.15f, 0.5f, 1, Vec3(0, 0.25f, 0));
    GameObject* head = Bone(level, "Head", spine, Vec3(0, 0.55f, 0), body(spine), bones);
    head->AddComponent<SphereCollider>()->SetRadius(0.12f);
    // Mirrors the limbs by the sign of x. Each pass adds four bones, which with hips, spine and
    // head makes 3 + 2 * 4 = 11; BM_StepWithFallingRagdolls depends on that number.
    for (const float side : {-1.0f, 1.0f}) {
        GameObject* upperArm =
            Bone(level, "UpperArm", spine, Vec3(0.2f * side, 0.45f, 0), body(spine), bones);
        Capsule(upperArm, 0.06f, 0.3f, 0, Vec3(0.15f * side, 0, 0));
        GameObject* lowerArm =
            Bone(level, "LowerArm", upperArm, Vec3(0.3f * side, 0, 0), body(upperArm), bones);
        Capsule(lowerArm, 0.05f, 0.3f, 0, Vec3(0.15f * side, 0, 0));
        GameObject* upperLeg = Bone(level, "UpperLeg", hips, Vec3(0.1f * side, -0.05f, 0), body(hips), bones);
        Capsule(upperLeg, 0.08f, 0.45f, 1, Vec3(0, -0.22f, 0));
        GameObject* lowerLeg = Bone(level, "LowerLeg", upperLeg, Vec3(0, -0.45f, 0), body(upperLeg), bones);
        Capsule(lowerLeg, 0.07f, 0.45f, 1, Vec3(0, -0.22f, 0));
    }
    return root;
}

// Lays the figures out on a grid 8 apart, 23 to a row. Figure 24 is in column 1 of row 1, at x =
// -80, z = -80; 500 figures fill 22 rows, the last at z = 80.
std::vector<GameObject*> Figures(Level& level, int count, std::vector<GameObject*>& bones) {
    std::vector<GameObject*> roots;
    const int perRow = 23;
    for (int i = 0; i < count; ++i) {
        const Vec3 at(-88.0f + 8.0f * static_cast<float>(i % perRow), 0,
                      -88.0f + 8.0f * static_cast<float>(i / perRow));
        roots.push_back(Figure(level, at, bones));
    }
    return roots;
}

void BM_StepWithStandingRagdolls(benchmark::State& state) {
    Level level;
    level.Ground();
    std::vector<GameObject*> bones;
    Figures(level, static_cast<int>(state.range(0)), bones);
    // Untimed steps, so work done only in the first ones stays out of the result.
    for (int i = 0; i < 5; ++i) {
        level.physics->PhysicsStep(level.engine, kFrame);
    }
    for (auto _ : state) {
        level.physics->PhysicsStep(level.engine, kFrame);
    }
    // Limbs only: 500 figures give 5500.
    state.counters["bodies"] = static_cast<double>(bones.size());
}
BENCHMARK(BM_StepWithStandingRagdolls)->Arg(500)->Unit(benchmark::kMicrosecond);

// Green light: every figure's root moves on, and its limbs follow it.
void BM_StepWithRunningRagdolls(benchmark::State& state) {
    Level level;
    level.Ground();
    std::vector<GameObject*> bones;
    std::vector<GameObject*> roots = Figures(level, static_cast<int>(state.range(0)), bones);
    level.physics->PhysicsStep(level.engine, kFrame);
    float offset = 0.0f;
    for (auto _ : state) {
        // Grows by 0.05 a step until it has passed 4, then starts again from 0. All figures share
        // it.
        offset = offset > 4.0f ? 0.0f : offset + 0.05f;
        for (GameObject* root : roots) {
            // Only the root is moved. The limbs are its descendants, so their world positions
            // change while their local ones stay as they were.
            Vec3 at = root->GetTransform().LocalPosition();
            at.z = std::floor(at.z / 8.0f + 0.5f) * 8.0f + offset;
            root->GetTransform().SetLocalPosition(at);
        }
        level.physics->PhysicsStep(level.engine, kFrame);
    }
    state.counters["bodies"] = static_cast<double>(bones.size());
}
BENCHMARK(BM_StepWithRunningRagdolls)->Arg(500)->Unit(benchmark::kMicrosecond);

// Shot contestants: a few dozen rag-dolls fall and settle while the rest stand.
void BM_StepWithFallingRagdolls(benchmark::State& state) {
    Level level;
    level.Ground();
    std::vector<GameObject*> bones;
    Figures(level, 500, bones);
    level.physics->PhysicsStep(level.engine, kFrame);
    // Figures appends bones one whole figure after another, so the first 20 * 11 = 220 entries are
    // exactly the first 20 figures. Another order or limb count would leave a figure part
    // kinematic, part falling.
    const size_t falling = static_cast<size_t>(state.range(0)) * 11;
    for (size_t i = 0; i < falling && i < bones.size(); ++i) {
        bones[i]->GetComponent<Rigidbody>()->SetKinematic(false);
    }
    int frame = 0;
    for (auto _ : state) {
        level.physics->PhysicsStep(level.engine, kFrame);
        // 240 steps are four seconds of simulated time.
        if (++frame == 240) {
            // Stand them up again, so the timing stays on falling figures.
            state.PauseTiming();
            for (size_t i = 0; i < falling && i < bones.size(); ++i) {
                bones[i]->GetComponent<Rigidbody>()->SetKinematic(true);
            }
            level.physics->PhysicsStep(level.engine, kFrame);
            for (size_t i = 0; i < falling && i < bones.size(); ++i) {
                bones[i]->GetComponent<Rigidbody>()->SetKinematic(false);
            }
            frame = 0;
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_StepWithFallingRagdolls)->Arg(20)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace platform

// Defines main, so it has to stand outside the namespaces.
BENCHMARK_MAIN();
