#pragma once

// Private to the physics folder, as are the other headers that name Bullet
// types. Code elsewhere goes through PhysicsSystem, Physics and the components.

#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/physics/FigureCompounds.h"
#include "platform/physics/FixedSetBroadphase.h"
#include "platform/physics/PairFilter.h"
#include "platform/physics/PhysicsQueries.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/TransformTracker.h"
#include "platform/physics/TriggerTracker.h"

namespace platform {

class CharacterJoint;
class Collider;
class Engine;
class GameObject;
class Rigidbody;
class Scene;
class Transform;

// The Bullet world of the active scene, and the components' way into it.
//
// Components join and leave at any moment (OnEnable, OnDisable). Leaving
// takes effect at once, so Bullet never holds a pointer into a component or
// a shape that is gone; joining, and any rebuild a change needs, waits for
// the next step or query (Flush), in registration order, so the result does
// not depend on the order in which a scene's components woke up.
//
// Everything that shows (the order bodies enter Bullet, the order of trigger
// calls and overlap results) follows registration ids handed out by this
// world (PhysicsRecords), never handles or addresses: those depend on what
// else the process has allocated, and two engines must agree.
//
// Triggers are plain collision objects without contact response
// (TriggerTracker). Kinematic rag-doll figures are one Bullet object each
// while they stand or run (FigureCompounds).
class PhysicsWorld {
public:
    using Pose = TransformTracker::Pose;
    using ColliderRecord = PhysicsRecords::ColliderRecord;
    using BodyRecord = PhysicsRecords::BodyRecord;
    using FigureRecord = PhysicsRecords::FigureRecord;
    using JointRecord = PhysicsRecords::JointRecord;

    PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;
    ~PhysicsWorld();

    // Null when the engine has no PhysicsSystem.
    static PhysicsWorld* Of(Engine& engine);
    // The nearest enabled Rigidbody on the object or an ancestor.
    static Rigidbody* NearestBody(const GameObject& object);
    // World pose from the local values up the parent chain.
    static Pose WorldPose(const Transform& transform);

    void AddCollider(Collider& collider);
    void RemoveCollider(Collider& collider);
    void ColliderChanged(Collider& collider);
    // The collider's object changed scale: a standalone ball is resized in
    // place (cheap enough for every frame); anything else is rebuilt.
    void ColliderRescaled(Collider& collider);
    void AddBody(Rigidbody& body);
    void RemoveBody(Rigidbody& body);
    void BodyChanged(Rigidbody& body);
    void AddJoint(CharacterJoint& joint);
    void RemoveJoint(CharacterJoint& joint);
    void JointChanged(CharacterJoint& joint);

    // A body's velocities: Bullet's for a dynamic one; for a kinematic one,
    // what Bullet makes of its moves (the last step's motion over the step),
    // whether Bullet holds the body itself or its figure.
    void VelocityOf(const BodyRecord& body, Vec3& linear, Vec3& angular) const;

    ColliderRecord* FindCollider(const Collider& collider) const { return _records.Find(collider); }
    BodyRecord* FindBody(const Rigidbody& body) const { return _records.Find(body); }
    JointRecord* FindJoint(const CharacterJoint& joint) const { return _records.Find(joint); }

    // Registers the scene's enabled components that woke before this world.
    void AdoptScene(Scene& scene);
    // Drops every record and starts an empty Bullet world.
    void Clear();

    Vec3 Gravity() const { return _gravity; }
    void SetGravity(const Vec3& gravity);

    // Whether colliders on these two layers (0..31) meet at all, for contacts
    // and trigger overlaps alike (a body's colliders go by its object's
    // layer); rays and overlap queries go by their own masks. All layers meet
    // until told otherwise. A change applies to everything in the world at
    // once; an object that changes its layer later keeps the pairs already
    // found until they part.
    bool LayersMeet(int a, int b) const { return _filter.Meet(a, b); }
    void SetLayersMeet(int a, int b, bool meet);

    // A physics frame: Begin (joins, rebuilds, kinematic and fixed poses),
    // one or more Steps, End (dynamic poses back to the transforms), then the
    // trigger calls.
    void BeginFrame();
    void Step(float dt);
    void EndFrame();
    void DispatchTriggers() { _triggers.Dispatch(_records); }

    // Queries see joins and rebuilds at once, and poses as of the first query
    // of each frame (or of a forced sync).
    void PrepareQueries(std::int64_t frame, bool force = false);
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                 bool hitTriggers, RaycastHit& hit) const {
        return _queries.Raycast(*_broadphase, origin, direction, maxDistance, layerMask, hitTriggers, hit);
    }
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                         bool hitTriggers) const {
        return _queries.OverlapSphere(*_broadphase, center, radius, layerMask, hitTriggers);
    }

    // For tests and tools: the bodies and colliders of their own this world
    // holds, what Bullet holds for them now (figures count once), and the
    // joints it solves.
    int ObjectCount() const;
    int BulletObjectCount() const;
    int ConstraintsInWorld() const;
    int PairCount() const;

private:
    // Takes bodies out of Bullet into figures and back, and wakes them.
    friend class FigureCompounds;

    void CreateBulletWorld();
    void DestroyBulletWorld();
    void Flush();
    void SyncPoses(bool refreshBoxes);
    void WriteBack();
    void RebuildLists();
    void Rouse(BodyRecord& body);
    void Rouse(ColliderRecord& collider);
    void Rouse(FigureRecord& figure);
    void MoveKinematic(BodyRecord& body, const Pose& pose);
    void SetInBullet(BodyRecord& body, bool in);
    // Gives a kinematic body's history to the Bullet body that stands for it
    // from now on: the pose it moves from in the next step, and its velocity.
    void CarryMotion(const BodyRecord& body, btRigidBody& rigid) const;
    void CountWorldJoint(JointRecord& joint, int change);

    void Queue(ColliderRecord& record, bool reshape);
    // `owner`: NearestBody of the collider's object.
    void Attach(ColliderRecord& record, Rigidbody* owner);
    void Detach(ColliderRecord& record);
    void MarkDirty(BodyRecord& body);
    void Rebuild(BodyRecord& body);
    void ApplyMode(BodyRecord& body);
    void AddToWorld(BodyRecord& body);
    void QueueJoint(JointRecord& joint);
    bool TryBuild(JointRecord& joint);
    void DropConstraint(JointRecord& joint);
    void UpdateMembership(JointRecord& joint);
    void UpdateFrames(JointRecord& joint);

    Vec3 _gravity{0.0f, -9.81f, 0.0f};
    PairFilter _filter;
    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<FixedSetBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;

    PhysicsRecords _records;
    FigureCompounds _figures{*this};
    PhysicsQueries _queries;
    TriggerTracker _triggers;

    std::vector<std::uint64_t> _attachQueue;
    std::vector<std::uint64_t> _dirtyBodies;
    std::vector<std::uint64_t> _jointQueue;
    bool _retryJoints = false;

    bool _listsDirty = true;
    std::vector<BodyRecord*> _kinematic;
    std::vector<BodyRecord*> _dynamic;  // parents before children
    std::vector<ColliderRecord*> _standalone;
    TransformTracker _tracker;  // the objects of the three lists above
    // Who follows each tracker node: _users[_firstUser[n] .. _firstUser[n + 1]).
    struct NodeUser {
        BodyRecord* body = nullptr;
        ColliderRecord* collider = nullptr;
    };
    std::vector<NodeUser> _users;
    std::vector<int> _firstUser;
    // Fixed things moved since they last slept; the rest are asleep in Bullet.
    std::vector<BodyRecord*> _awakeKinematic;
    std::vector<ColliderRecord*> _awakeStandalone;
    std::vector<FigureRecord*> _awakeFigures;

    // Frames that ran steps are numbered; what moved in the current one stays awake.
    std::uint64_t _stamp = 1;
    std::uint64_t _steps = 0;          // run so far
    float _stepLength = 1.0f / 60.0f;  // of the last one
    std::int64_t _syncedFrame = -1;
};

}  // namespace platform
