#pragma once

// Private to the physics folder: the only header that names Bullet types.
// Code elsewhere goes through PhysicsSystem, Physics and the components.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/RaycastHit.h"
#include "platform/physics/TransformTracker.h"

namespace platform {

class CharacterJoint;
class Collider;
class Engine;
class GameObject;
class Rigidbody;
class Scene;
class Transform;

// The Bullet world of the active scene and the records that tie each
// collider, rigid body and joint component to its Bullet objects.
//
// Components join and leave at any moment (OnEnable, OnDisable). Leaving
// takes effect at once, so Bullet never holds a pointer into a component or
// a shape that is gone; joining, and any rebuild a change needs, waits for
// the next step or query (Flush), in registration order, so the result does
// not depend on the order in which a scene's components woke up.
//
// Everything that shows (the order bodies enter Bullet, the order of trigger
// calls and overlap results) follows registration ids handed out by this
// world, never handles or addresses: those depend on what else the process
// has allocated, and two engines must agree.
//
// Triggers are plain collision objects without contact response. Their
// overlaps are read from the dispatcher's manifolds after each step, which
// (unlike ghost objects) also covers two fixed objects: a kinematic figure's
// trigger entering a fixed finish volume.
//
// A rag-doll figure standing or running is many kinematic bodies moved on
// every frame. Kinematic bodies under one topmost kinematic body (none of
// them jointed to a dynamic body, and no trigger or dynamic body below the
// top) are one Bullet object while they stay kinematic: a compound of all
// their solid colliders, placed where the top body is (FigureRecord), so a
// crowd of figures is a few hundred broadphase entries and no pairs among
// its limbs. Their own bodies leave Bullet until the figure breaks up. Rays
// still test each limb where its own body stands, and triggers and contacts
// name the limb that touched.
class PhysicsWorld {
public:
    using Pose = TransformTracker::Pose;

    struct BodyRecord;
    struct FigureRecord;
    struct JointRecord;

    struct ColliderRecord {
        std::uint64_t id = 0;
        Collider* collider = nullptr;
        GameObject* object = nullptr;
        ColliderShape shape;
        Vec3 center{0.0f};  // scaled, in the object's frame
        bool trigger = false;
        BodyRecord* body = nullptr;  // the rigid body it belongs to, if any
        // A solid collider of a body is a child of the body's compound shape;
        // every other collider (triggers included) is an object of its own.
        bool inCompound = false;
        Pose offset;  // in the compound: pose relative to the body's object
        btTransform inBody = btTransform::getIdentity();  // ... and to its centre of mass
        std::unique_ptr<btCollisionShape> btShape;
        std::unique_ptr<btCollisionObject> standalone;
        int node = -1;  // in the tracker, while standalone
        Pose lastPose;  // the pose Bullet has
        std::uint64_t movedStamp = 0;
        bool asleep = false;
        bool queued = false;
        bool reshape = true;
    };

    struct BodyRecord {
        std::uint64_t id = 0;
        Rigidbody* rigidbody = nullptr;
        GameObject* object = nullptr;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> rigid;
        std::vector<ColliderRecord*> solids;    // by id
        std::vector<ColliderRecord*> triggers;  // by id
        std::vector<JointRecord*> joints;
        Vec3 centerOfMass{0.0f};  // in the object's unscaled frame
        bool kinematic = false;
        bool dirty = false;
        int node = -1;  // in the tracker
        Pose lastPose;  // kinematic: the object's pose Bullet has (or would)
        // Kinematic: the poses of the last two steps, for the velocity Bullet
        // would give it (VelocityOf), in Bullet or not. movedAtStep is the
        // step that sees (or saw) its latest move; stepPose the pose before
        // that move, and beforePose the one before that, if the step before
        // moved it too.
        Pose stepPose;
        Pose beforePose;
        std::uint64_t movedAtStep = 0;
        bool stepBeforeMoved = false;
        std::uint64_t movedStamp = 0;
        bool asleep = false;
        bool inBullet = false;           // its own body, rather than its figure's
        FigureRecord* figure = nullptr;  // while one holds it
        int worldJoints = 0;             // its joints being solved
        // Dynamic: the last frame written back, and the object's local pose
        // as written (a different one means the game moved the object).
        btTransform written = btTransform::getIdentity();
        bool hasWritten = false;
        Pose local;
        // Continuous pushes, applied on every step of the next physics frame.
        Vec3 force{0.0f};
        Vec3 torque{0.0f};
        Vec3 acceleration{0.0f};
    };

    struct FigureRecord {
        BodyRecord* top = nullptr;
        std::vector<BodyRecord*> members;  // by id, the top among them
        // The compound's children, in order (a child's limb is its collider's body).
        std::vector<const ColliderRecord*> children;
        std::unique_ptr<btCompoundShape> compound;
        std::unique_ptr<btRigidBody> proxy;  // kinematic, where the top body is
        bool moved = true;                   // its members moved since it was placed
        std::uint64_t movedStamp = 0;
        bool asleep = false;
    };

    struct JointRecord {
        std::uint64_t id = 0;
        CharacterJoint* joint = nullptr;
        BodyRecord* a = nullptr;
        BodyRecord* b = nullptr;  // null: held to the world
        std::unique_ptr<btConeTwistConstraint> constraint;
        bool inWorld = false;
        btTransform frameA = btTransform::getIdentity();  // in a's object frame
        btTransform frameB = btTransform::getIdentity();  // in b's object frame, or the world
        bool queued = false;
        bool warned = false;
    };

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

    ColliderRecord* FindCollider(const Collider& collider) const;
    BodyRecord* FindBody(const Rigidbody& body) const;
    JointRecord* FindJoint(const CharacterJoint& joint) const;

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
    bool LayersMeet(int a, int b) const;
    void SetLayersMeet(int a, int b, bool meet);

    // A physics frame: Begin (joins, rebuilds, kinematic and fixed poses),
    // one or more Steps, End (dynamic poses back to the transforms), then the
    // trigger calls.
    void BeginFrame();
    void Step(float dt);
    void EndFrame();
    void DispatchTriggers();

    // Queries see joins and rebuilds at once, and poses as of the first query
    // of each frame (or of a forced sync).
    void PrepareQueries(std::int64_t frame, bool force = false);
    bool Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, std::uint32_t layerMask,
                 bool hitTriggers, RaycastHit& hit) const;
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, std::uint32_t layerMask,
                                         bool hitTriggers) const;

    // For tests and tools: the bodies and colliders of their own this world
    // holds, what Bullet holds for them now (figures count once), and the
    // joints it solves.
    int ObjectCount() const;
    int BulletObjectCount() const;
    int ConstraintsInWorld() const;

private:
    class PairFilter;
    class RayCollector;
    class SphereCollector;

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
    void CountWorldJoint(JointRecord& joint, int change);
    void RebuildFigures();
    void Form(std::vector<BodyRecord*> members);
    void BreakUp(FigureRecord& figure);
    void PlaceFigures(bool refreshBoxes);
    // Whether the node moved against the top's node at the last tracker update.
    bool MovedAgainst(int node, int topNode) const;
    void CollectOverlaps();

    void Queue(ColliderRecord& record, bool reshape);
    void Attach(ColliderRecord& record);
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
    const ColliderRecord* ColliderOf(const btCollisionObject* object, int childIndex) const;

    Vec3 _gravity{0.0f, -9.81f, 0.0f};
    std::array<std::uint32_t, 32> _layerMeets;  // bit b of entry a: layers a and b meet
    std::unique_ptr<btDefaultCollisionConfiguration> _configuration;
    std::unique_ptr<btCollisionDispatcher> _dispatcher;
    std::unique_ptr<PairFilter> _filter;
    std::unique_ptr<btDbvtBroadphase> _broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> _solver;
    std::unique_ptr<btDiscreteDynamicsWorld> _world;

    std::uint64_t _nextId = 0;
    std::map<std::uint64_t, std::unique_ptr<ColliderRecord>> _colliders;
    std::map<std::uint64_t, std::unique_ptr<BodyRecord>> _bodies;
    std::map<std::uint64_t, std::unique_ptr<JointRecord>> _joints;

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

    std::map<std::uint64_t, std::unique_ptr<FigureRecord>> _figures;  // by the top body's id
    bool _figuresDirty = true;
    std::vector<FigureRecord*> _movedFigures;

    // Frames that ran steps are numbered; what moved in the current one stays awake.
    std::uint64_t _stamp = 1;
    std::uint64_t _steps = 0;          // run so far
    float _stepLength = 1.0f / 60.0f;  // of the last one
    std::int64_t _syncedFrame = -1;

    // Scratch for ray walks, kept to spare an allocation a ray.
    mutable std::vector<std::pair<const btDbvtNode*, float>> _rayStack;

    using Pair = std::pair<std::uint64_t, std::uint64_t>;
    std::vector<Pair> _overlaps;          // this frame's, gathered over its steps
    std::vector<Pair> _previousOverlaps;  // sorted
};

}  // namespace platform
