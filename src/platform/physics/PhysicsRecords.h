#pragma once

// Private to the physics folder: names Bullet types.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/physics/ColliderShape.h"
#include "platform/physics/TransformTracker.h"

namespace platform {

class CharacterJoint;
class Collider;
class GameObject;
class Rigidbody;

// The records that tie each collider, rigid body and joint component to its
// Bullet objects, under the registration ids everything that shows is
// ordered by (see PhysicsWorld). Ids keep counting across Clear, so a
// component of an old scene never finds a record of a new one.
class PhysicsRecords {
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

    // By id, so that walking one goes in registration order.
    template <class Record>
    using Table = std::map<std::uint64_t, std::unique_ptr<Record>>;

    // What a Bullet object stands for is kept in its user index, and the
    // record in its user pointer: a ray, a pair or a manifold leads back to
    // the components through these alone.
    enum Kind : int { kNone = 0, kCollider = 1, kBody = 2, kFigure = 3 };
    static void Tag(btCollisionObject& object, ColliderRecord& record);
    static void Tag(btCollisionObject& object, BodyRecord& record);
    static void Tag(btCollisionObject& object, FigureRecord& record);
    static Kind KindOf(const btCollisionObject& object);
    template <class Record>
    static const Record& RecordOf(const btCollisionObject& object) {
        return *static_cast<const Record*>(object.getUserPointer());
    }
    // The collider a contact point names: the child of a body's or a
    // figure's compound by its index.
    static const ColliderRecord* ColliderOf(const btCollisionObject& object, int childIndex);
    // The object whose line of descent and layer stand for the Bullet object's.
    static const GameObject* ObjectOf(const btCollisionObject& object);

    // New records take the next id, which the component keeps to find its own again.
    ColliderRecord& Add(Collider& collider);
    BodyRecord& Add(Rigidbody& body);
    JointRecord& Add(CharacterJoint& joint);

    // Null unless the component's id names a record of this very component.
    ColliderRecord* Find(const Collider& collider) const;
    BodyRecord* Find(const Rigidbody& body) const;
    JointRecord* Find(const CharacterJoint& joint) const;
    ColliderRecord* FindCollider(std::uint64_t id) const { return Lookup(_colliders, id); }
    BodyRecord* FindBody(std::uint64_t id) const { return Lookup(_bodies, id); }
    JointRecord* FindJoint(std::uint64_t id) const { return Lookup(_joints, id); }

    // The record goes, and its component forgets the id. What Bullet holds of
    // the record must be gone already.
    void Remove(ColliderRecord& record);
    void Remove(BodyRecord& record);
    void Remove(JointRecord& record);

    const Table<ColliderRecord>& Colliders() const { return _colliders; }
    const Table<BodyRecord>& Bodies() const { return _bodies; }
    const Table<JointRecord>& Joints() const { return _joints; }

    // Drops every record; joints first, as their constraints name the bodies.
    void Clear();

private:
    template <class Record>
    static Record* Lookup(const Table<Record>& table, std::uint64_t id) {
        auto found = table.find(id);
        return found != table.end() ? found->second.get() : nullptr;
    }

    std::uint64_t _nextId = 0;
    Table<ColliderRecord> _colliders;
    Table<BodyRecord> _bodies;
    Table<JointRecord> _joints;
};

inline void PhysicsRecords::Tag(btCollisionObject& object, ColliderRecord& record) {
    object.setUserPointer(&record);
    object.setUserIndex(kCollider);
}

inline void PhysicsRecords::Tag(btCollisionObject& object, BodyRecord& record) {
    object.setUserPointer(&record);
    object.setUserIndex(kBody);
}

inline void PhysicsRecords::Tag(btCollisionObject& object, FigureRecord& record) {
    object.setUserPointer(&record);
    object.setUserIndex(kFigure);
}

inline PhysicsRecords::Kind PhysicsRecords::KindOf(const btCollisionObject& object) {
    const int index = object.getUserIndex();
    return index == kCollider || index == kBody || index == kFigure ? static_cast<Kind>(index) : kNone;
}

inline const PhysicsRecords::ColliderRecord* PhysicsRecords::ColliderOf(const btCollisionObject& object,
                                                                        int childIndex) {
    switch (KindOf(object)) {
        case kCollider:
            return &RecordOf<ColliderRecord>(object);
        case kFigure: {
            const auto& figure = RecordOf<FigureRecord>(object);
            return childIndex >= 0 && childIndex < static_cast<int>(figure.children.size())
                       ? figure.children[static_cast<size_t>(childIndex)]
                       : nullptr;
        }
        case kBody: {
            const auto& body = RecordOf<BodyRecord>(object);
            if (childIndex >= 0 && childIndex < body.compound->getNumChildShapes()) {
                return static_cast<const ColliderRecord*>(
                    body.compound->getChildShape(childIndex)->getUserPointer());
            }
            return body.solids.empty() ? nullptr : body.solids.front();
        }
        case kNone:
            break;
    }
    return nullptr;
}

inline const GameObject* PhysicsRecords::ObjectOf(const btCollisionObject& object) {
    switch (KindOf(object)) {
        case kCollider:
            return RecordOf<ColliderRecord>(object).object;
        case kBody:
            return RecordOf<BodyRecord>(object).object;
        case kFigure:
            // The top's line is every member's line for what meets a figure
            // (the figures keep triggers and dynamic bodies from below it).
            return RecordOf<FigureRecord>(object).top->object;
        case kNone:
            break;
    }
    return nullptr;
}

}  // namespace platform
