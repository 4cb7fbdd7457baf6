#pragma once

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeGeometry.h"
#include "platform/physics/SphereCollider.h"

namespace platform::testing {

// Remembers every OnTriggerEnter its object receives, by the other collider's object name.
class TriggerRecorder : public Component {
public:
    FREEZESHOT_COMPONENT(TriggerRecorder)
    void OnTriggerEnter(Collider& other) override {
        entered.push_back(other.GetGameObject().Name());
        lastOther = &other;
    }
    std::vector<std::string> entered;
    Collider* lastOther = nullptr;
};

// A collider's shape and where it stands, worked out from its transform alone.
struct Placed {
    ColliderShape shape;
    glm::mat3 rotation{1.0f};
    Vec3 center{0.0f};
};
inline Placed PlacedOf(const Collider& collider) {
    const Transform& t = collider.GetTransform();
    return Placed{collider.BuildShape(t.LossyScale()), glm::mat3_cast(t.Rotation()),
                  t.TransformPoint(collider.Center())};
}

// An engine with a physics system and helpers to put simple solids in its scene.
class PhysicsFixture : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;

    explicit PhysicsFixture(std::uint64_t seed = 1) : engine(seed) {
        physics = engine.AddSystem(std::make_unique<PhysicsSystem>());
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(LogLevel::Off);
    }

    Scene& GetScene() { return engine.ActiveScene(); }

    void Frames(int count, double dt = kFrame) {
        for (int i = 0; i < count; ++i) {
            engine.Frame(dt);
        }
    }

    GameObject* Object(const std::string& name, const Vec3& position, GameObject* parent = nullptr) {
        GameObject* object = GetScene().CreateObject(name, parent);
        object->GetTransform().SetPosition(position);
        return object;
    }

    SphereCollider* Sphere(const std::string& name, const Vec3& position, float radius = 0.5f,
                           GameObject* parent = nullptr) {
        GameObject* object = Object(name, position, parent);
        auto* collider = object->AddComponent<SphereCollider>();
        collider->SetRadius(radius);
        return collider;
    }

    BoxCollider* Box(const std::string& name, const Vec3& position, const Vec3& size,
                     GameObject* parent = nullptr) {
        GameObject* object = Object(name, position, parent);
        auto* collider = object->AddComponent<BoxCollider>();
        collider->SetSize(size);
        return collider;
    }

    // A 200 x 200 m slab whose top face is y = 0.
    BoxCollider* Ground() { return Box("Ground", Vec3(0.0f, -0.5f, 0.0f), Vec3(200.0f, 1.0f, 200.0f)); }

    // A contestant as the game builds one: a trigger capsule on the root,
    // standing on y = 0, round six kinematic limbs (boxes for hips and
    // spine, capsules for arms and legs) and a head ball on a child of the
    // spine. Every collider is added to `colliders`, root first.
    GameObject* Figure(const std::string& name, const Vec3& at, std::vector<Collider*>& colliders) {
        GameObject* root = Object(name, at);
        auto* trigger = root->AddComponent<CapsuleCollider>();
        trigger->SetRadius(0.35f);
        trigger->SetHeight(1.8f);
        trigger->SetCenter(Vec3(0, 0.9f, 0));
        trigger->SetTrigger(true);
        colliders.push_back(trigger);
        auto limb = [&](const std::string& part, GameObject* parent, const Vec3& local) {
            GameObject* bone = GetScene().CreateObject(name + "/" + part, parent);
            bone->GetTransform().SetLocalPosition(local);
            bone->AddComponent<Rigidbody>()->SetKinematic(true);
            return bone;
        };
        auto capsule = [&](GameObject* bone, float radius, float height, int direction, const Vec3& center) {
            auto* collider = bone->AddComponent<CapsuleCollider>();
            collider->SetRadius(radius);
            collider->SetHeight(height);
            collider->SetDirection(direction);
            collider->SetCenter(center);
            colliders.push_back(collider);
        };
        GameObject* hips = limb("Hips", root, Vec3(0, 1.0f, 0));
        auto* pelvis = hips->AddComponent<BoxCollider>();
        pelvis->SetSize(Vec3(0.34f, 0.22f, 0.2f));
        colliders.push_back(pelvis);
        GameObject* spine = limb("Spine", hips, Vec3(0, 0.3f, 0));
        auto* chest = spine->AddComponent<BoxCollider>();
        chest->SetSize(Vec3(0.36f, 0.4f, 0.22f));
        colliders.push_back(chest);
        colliders.push_back(Sphere(name + "/Head", Vec3(0), 0.13f, spine));
        colliders.back()->GetTransform().SetLocalPosition(Vec3(0, 0.37f, 0));
        for (const float side : {-1.0f, 1.0f}) {
            const std::string which = side < 0.0f ? "Left" : "Right";
            capsule(limb(which + "Arm", spine, Vec3(0.2f * side, 0.15f, 0)), 0.06f, 0.56f, 0,
                    Vec3(0.28f * side, 0, 0));
            capsule(limb(which + "Leg", hips, Vec3(0.1f * side, -0.05f, 0)), 0.08f, 0.9f, 1,
                    Vec3(0, -0.45f, 0));
        }
        return root;
    }

    Engine engine;
    PhysicsSystem* physics = nullptr;
};

}  // namespace platform::testing
