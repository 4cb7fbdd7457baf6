#pragma once

#include <cstdint>

#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace platform {

class FieldVisitor;
class GameObject;

enum class ForceMode {
    Force,           // newtons, spread over the steps of the next physics frame
    Acceleration,    // metres per second squared, whatever the mass; like Force
    Impulse,         // newton-seconds, at once: the velocity changes by impulse / mass
    VelocityChange,  // metres per second, at once, whatever the mass
};

// Makes its object move under physics: the colliders on the object and on
// its children (those without a Rigidbody of their own) form one body. A
// kinematic body follows its object's transform; a dynamic one moves under
// gravity, forces and contacts and writes its pose back to the transform
// after each physics step. Its centre of mass is the volume-weighted centre
// of its solid colliders. Setting a dynamic body's own transform puts the
// body there; moving one of its parents does not carry it along (a rag-doll
// stays where it fell when its figure's root moves on).
//
// An object holds at most one Rigidbody. The fields are read when the body
// joins the physics world (OnEnable); change them afterwards through the
// setters. Velocities are in world axes; angular ones in radians per second.
class Rigidbody : public Component {
public:
    FREEZESHOT_COMPONENT(Rigidbody)

    // Adds a Rigidbody to `object`, or answers null (and logs one line) when
    // it already has one: the caller learns whether the body it asked for is
    // new, and never gets a second one that would fight the first.
    static Rigidbody* AddTo(GameObject& object);

    void DescribeFields(FieldVisitor& fields) override;
    void OnEnable() override;
    void OnDisable() override;

    float Mass() const { return mass; }
    void SetMass(float value);
    bool IsKinematic() const { return isKinematic; }
    // Switching to dynamic lets the body fall from where its transform is,
    // keeping the velocity it had while following its transform.
    void SetKinematic(bool kinematic);
    bool UseGravity() const { return useGravity; }
    void SetUseGravity(bool use);
    float Drag() const { return drag; }
    void SetDrag(float value);
    float AngularDrag() const { return angularDrag; }
    void SetAngularDrag(float value);

    Vec3 Velocity() const;
    void SetVelocity(const Vec3& velocity);
    Vec3 AngularVelocity() const;
    void SetAngularVelocity(const Vec3& velocity);
    // Kinematic bodies ignore forces and impulses. Outside a physics world
    // only the velocity changes (Impulse, VelocityChange) are kept.
    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    // As AddForce, applied at a world point: off the centre of mass it spins the body too.
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);

    Vec3 WorldCenterOfMass() const;
    bool IsSleeping() const;
    void WakeUp();

    float mass = 1.0f;
    bool useGravity = true;
    bool isKinematic = false;
    float drag = 0.0f;  // linear damping, 0..1 of the velocity per second
    float angularDrag = 0.05f;

private:
    // Sets a tuning field and tells the world, only when the value changes.
    template <class T>
    void Assign(T& field, T value) {
        if (field != value) {
            field = value;
            Changed();
        }
    }
    friend class PhysicsRecords;
    friend class PhysicsWorld;
    void Changed();

    std::uint64_t _physicsId = 0;
    // Held while the body is outside a physics world, handed over when it joins.
    Vec3 _velocity{0.0f};
    Vec3 _angularVelocity{0.0f};
};

}  // namespace platform
