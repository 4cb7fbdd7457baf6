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

    Engine engine;
    PhysicsSystem* physics = nullptr;
};

}  // namespace platform::testing
