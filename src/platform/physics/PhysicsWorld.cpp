#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <unordered_map>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsSystem.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/ShapeGeometry.h"

namespace platform {
namespace {

constexpr float kMinimumMass = 1e-4f;

btTransform Shifted(const btTransform& frame, const Vec3& by) {
    btTransform shifted = frame;
    shifted.setOrigin(frame.getOrigin() + ToBt(by));
    return shifted;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& shape) {
    switch (shape.kind) {
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(shape.radius);
        case ColliderShape::Kind::Capsule: {
            const float length = 2.0f * shape.halfSegment;
            if (shape.axis == 0) {
                return std::make_unique<btCapsuleShapeX>(shape.radius, length);
            }
            if (shape.axis == 2) {
                return std::make_unique<btCapsuleShapeZ>(shape.radius, length);
            }
            return std::make_unique<btCapsuleShape>(shape.radius, length);
        }
        case ColliderShape::Kind::Box:
            return std::make_unique<btBoxShape>(ToBt(shape.halfExtents));
    }
    return nullptr;
}

// The smallest half-size of a shape: how far the body may move in one step
// before it could pass through something without touching it.
float SmallestExtent(const ColliderShape& shape) {
    if (shape.kind == ColliderShape::Kind::Box) {
        return std::min({shape.halfExtents.x, shape.halfExtents.y, shape.halfExtents.z});
    }
    return shape.radius;
}

PhysicsWorld::Pose LocalPose(const Transform& transform) {
    return PhysicsWorld::Pose{transform.LocalPosition(), transform.LocalRotation()};
}

void Wake(btCollisionObject& object) {
    object.setActivationState(ACTIVE_TAG);
    object.setDeactivationTime(0.0f);
}

template <class Record>
void InsertById(std::vector<Record*>& list, Record* record) {
    auto at = std::lower_bound(list.begin(), list.end(), record,
                               [](const Record* x, const Record* y) { return x->id < y->id; });
    list.insert(at, record);
}

void SortUnique(std::vector<std::uint64_t>& ids) {
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace

PhysicsWorld::PhysicsWorld() {
    CreateBulletWorld();
}

PhysicsWorld::~PhysicsWorld() {
    DestroyBulletWorld();
}

void PhysicsWorld::CreateBulletWorld() {
    // Bullet's pools are allocated whole up front (4096 entries each, about
    // 4 MB resident); a level has far fewer contacts at once, and a pool that
    // runs out falls back on the heap.
    btDefaultCollisionConstructionInfo info;
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    _configuration = std::make_unique<btDefaultCollisionConfiguration>(info);
    _dispatcher = std::make_unique<btCollisionDispatcher>(_configuration.get());
    _broadphase = std::make_unique<FixedSetBroadphase>();
    _broadphase->getOverlappingPairCache()->setOverlapFilterCallback(&_filter);
    // Pairs of moved proxies are found once per step, tree against tree,
    // rather than by a tree query per moved proxy: a field of running figures
    // moves thousands of them a step.
    _broadphase->m_deferedcollide = true;
    _solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    _world = std::make_unique<btDiscreteDynamicsWorld>(_dispatcher.get(), _broadphase.get(), _solver.get(),
                                                       _configuration.get());
    _world->setGravity(ToBt(_gravity));
    // Only awake objects get their boxes refreshed; this world wakes what it moves.
    _world->setForceUpdateAllAabbs(false);
}

void PhysicsWorld::DestroyBulletWorld() {
    // Constraints leave first: a joint held to the world is also known to
    // Bullet's shared fixed body, which outlives this world.
    for (auto& [id, joint] : _records.Joints()) {
        if (joint->constraint && joint->inWorld) {
            _world->removeConstraint(joint->constraint.get());
            joint->inWorld = false;
        }
    }
    // The world releases every proxy and pair while the objects still exist;
    // then the objects, then the shapes they used.
    _world.reset();
    _figures.Clear();
    _records.Clear();
    _solver.reset();
    _broadphase.reset();
    _dispatcher.reset();
    _configuration.reset();
    _attachQueue.clear();
    _dirtyBodies.clear();
    _jointQueue.clear();
    _kinematic.clear();
    _dynamic.clear();
    _standalone.clear();
    _tracker.Clear();
    _users.clear();
    _firstUser.clear();
    _awakeKinematic.clear();
    _awakeStandalone.clear();
    _awakeFigures.clear();
    _triggers.Clear();
    _listsDirty = true;
    _retryJoints = false;
    _syncedFrame = -1;
}

void PhysicsWorld::Clear() {
    // Ids keep counting, so a component of the old scene never finds a record of the new one.
    DestroyBulletWorld();
    CreateBulletWorld();
}

PhysicsWorld* PhysicsWorld::Of(Engine& engine) {
    PhysicsSystem* system = engine.GetSystem<PhysicsSystem>();
    return system != nullptr ? &system->World() : nullptr;
}

Rigidbody* PhysicsWorld::NearestBody(const GameObject& object) {
    for (const Transform* t = &object.GetTransform(); t != nullptr; t = t->Parent()) {
        Rigidbody* body = t->GetGameObject().GetComponent<Rigidbody>();
        if (body != nullptr && body->IsActiveAndEnabled()) {
            return body;
        }
    }
    return nullptr;
}

PhysicsWorld::Pose PhysicsWorld::WorldPose(const Transform& transform) {
    // Point by point up the chain: exact for any scales, without the 4x4
    // matrices and inverses Transform builds on every call.
    Vec3 position = transform.LocalPosition();
    Quat rotation = transform.LocalRotation();
    for (const Transform* parent = transform.Parent(); parent != nullptr; parent = parent->Parent()) {
        position = parent->LocalPosition() + parent->LocalRotation() * (parent->LocalScale() * position);
        rotation = parent->LocalRotation() * rotation;
    }
    return Pose{position, transform.Parent() != nullptr ? glm::normalize(rotation) : rotation};
}

void PhysicsWorld::SetLayersMeet(int a, int b, bool meet) {
    if (!_filter.SetMeet(a, b, meet)) {
        return;
    }
    // Bullet filters a pair only when it is found: every proxy goes round
    // again, so pairs now kept apart are dropped and pairs now allowed found;
    // and everything wakes, since two sleepers never look at a new pair.
    btCollisionObjectArray& objects = _world->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        if (objects[i]->getBroadphaseHandle() != nullptr) {
            _world->refreshBroadphaseProxy(objects[i]);
        }
    }
    for (auto& [id, body] : _records.Bodies()) {
        if (body->inBullet && body->kinematic) {
            Rouse(*body);
        } else if (body->inBullet) {
            Wake(*body->rigid);
        }
    }
    for (auto& [id, figure] : _figures.All()) {
        Rouse(*figure);
    }
    for (auto& [id, collider] : _records.Colliders()) {
        if (collider->standalone) {
            Rouse(*collider);
        }
    }
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    _gravity = gravity;
    _world->setGravity(ToBt(gravity));
    for (auto& [id, body] : _records.Bodies()) {
        ApplyMode(*body);
    }
}

// ---- Colliders --------------------------------------------------------------

void PhysicsWorld::AddCollider(Collider& collider) {
    if (FindCollider(collider) != nullptr) {
        return;
    }
    Queue(_records.Add(collider), true);
}

void PhysicsWorld::RemoveCollider(Collider& collider) {
    ColliderRecord* record = FindCollider(collider);
    if (record == nullptr) {
        return;
    }
    Detach(*record);
    _records.Remove(*record);
}

void PhysicsWorld::ColliderChanged(Collider& collider) {
    if (ColliderRecord* record = FindCollider(collider)) {
        Detach(*record);
        Queue(*record, true);
    }
}

void PhysicsWorld::ColliderRescaled(Collider& collider) {
    ColliderRecord* record = FindCollider(collider);
    if (record == nullptr) {
        return;
    }
    const Vec3 scale = record->object->GetTransform().LossyScale();
    const ColliderShape shape = collider.BuildShape(scale);
    if (!record->standalone || record->reshape || record->btShape == nullptr ||
        record->shape.kind != ColliderShape::Kind::Sphere || shape.kind != ColliderShape::Kind::Sphere) {
        ColliderChanged(collider);
        return;
    }
    record->shape = shape;
    record->center = collider.center * scale;
    static_cast<btSphereShape*>(record->btShape.get())->setUnscaledRadius(shape.radius);
    record->standalone->setWorldTransform(ToBt(record->lastPose, record->center));
    _world->updateSingleAabb(record->standalone.get());
    Rouse(*record);  // a sleeping ball would not meet what it grew into
}

void PhysicsWorld::Queue(ColliderRecord& record, bool reshape) {
    record.reshape = record.reshape || reshape;
    if (!record.queued) {
        record.queued = true;
        _attachQueue.push_back(record.id);
    }
}

void PhysicsWorld::Detach(ColliderRecord& record) {
    if (record.body != nullptr) {
        if (record.inCompound) {
            // At once: the shape is about to go, and Bullet must not see it again.
            if (record.body->figure != nullptr) {
                _figures.BreakUp(*record.body->figure);
            }
            record.body->compound->removeChildShape(record.btShape.get());
            std::erase(record.body->solids, &record);
            MarkDirty(*record.body);
        }
        std::erase(record.body->triggers, &record);
    }
    if (record.standalone) {
        _world->removeCollisionObject(record.standalone.get());
        record.standalone.reset();
        _listsDirty = true;
    }
    record.inCompound = false;
    record.body = nullptr;
    record.btShape.reset();
}

void PhysicsWorld::Attach(ColliderRecord& record, Rigidbody* owner) {
    BodyRecord* body = owner != nullptr ? FindBody(*owner) : nullptr;
    const bool placed = record.btShape != nullptr;
    if (placed && !record.reshape && body == record.body) {
        return;  // asked to look again, and nothing changed
    }
    Detach(record);
    record.reshape = false;

    Collider& collider = *record.collider;
    const Transform& transform = record.object->GetTransform();
    const Vec3 scale = transform.LossyScale();
    record.shape = collider.BuildShape(scale);
    record.center = collider.center * scale;
    record.trigger = collider.isTrigger;
    record.btShape = MakeShape(record.shape);
    record.btShape->setUserPointer(&record);
    record.body = body;

    const Pose pose = WorldPose(transform);
    if (body != nullptr && !record.trigger) {
        const Pose bodyPose = WorldPose(body->object->GetTransform());
        const Quat toBody = glm::inverse(bodyPose.rotation);
        record.offset.position = toBody * (pose.position + pose.rotation * record.center - bodyPose.position);
        record.offset.rotation = glm::normalize(toBody * pose.rotation);
        record.inCompound = true;
        InsertById(body->solids, &record);
        MarkDirty(*body);  // the compound takes the child when the body is rebuilt
        return;
    }
    if (body != nullptr) {
        InsertById(body->triggers, &record);
    }
    auto object = std::make_unique<btCollisionObject>();
    object->setCollisionShape(record.btShape.get());
    PhysicsRecords::Tag(*object, record);
    object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT |
                              (record.trigger ? btCollisionObject::CF_NO_CONTACT_RESPONSE : 0));
    object->setWorldTransform(ToBt(pose, record.center));
    _world->addCollisionObject(object.get(),
                               record.trigger ? PairFilter::kGroupTrigger : PairFilter::kGroupFixed,
                               record.trigger ? PairFilter::kMaskTrigger : PairFilter::kMaskFixed);
    if (!record.trigger) {
        _world->updateSingleAabb(object.get());
        _broadphase->Settle(*object->getBroadphaseHandle());
    }
    record.lastPose = pose;
    record.movedStamp = _stamp;  // awake for its first step, to meet what it was placed in
    record.standalone = std::move(object);
    _listsDirty = true;
}

// ---- Bodies -----------------------------------------------------------------

void PhysicsWorld::AddBody(Rigidbody& body) {
    if (FindBody(body) != nullptr) {
        return;
    }
    GameObject& object = body.GetGameObject();
    if (object.GetComponent<Rigidbody>() != &body) {
        body.GetLog().Error("GameObject '" + object.Name() +
                            "' already has a Rigidbody; the second one does nothing");
        return;
    }
    BodyRecord& raw = _records.Add(body);
    raw.kinematic = body.isKinematic;
    raw.compound = std::make_unique<btCompoundShape>(false);
    const Pose pose = WorldPose(object.GetTransform());
    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, raw.compound.get(), btVector3(1, 1, 1));
    info.m_startWorldTransform = ToBt(pose, Vec3(0.0f));
    raw.rigid = std::make_unique<btRigidBody>(info);
    PhysicsRecords::Tag(*raw.rigid, raw);
    // Gravity is set per body (useGravity), never by the world.
    raw.rigid->setFlags(raw.rigid->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    raw.lastPose = pose;
    raw.stepPose = pose;
    raw.local = LocalPose(object.GetTransform());
    raw.movedStamp = _stamp;

    ApplyMode(raw);
    AddToWorld(raw);
    if (!raw.kinematic) {
        raw.rigid->setLinearVelocity(ToBt(body._velocity));
        raw.rigid->setAngularVelocity(ToBt(body._angularVelocity));
    }
    MarkDirty(raw);
    _listsDirty = true;
    _retryJoints = true;
    // Colliders below that have no nearer body now belong to this one.
    for (Collider* collider : object.GetComponentsInChildren<Collider>()) {
        if (ColliderRecord* found = FindCollider(*collider)) {
            Queue(*found, false);
        }
    }
}

void PhysicsWorld::RemoveBody(Rigidbody& body) {
    BodyRecord* record = FindBody(body);
    if (record == nullptr) {
        return;
    }
    VelocityOf(*record, body._velocity, body._angularVelocity);
    if (record->figure != nullptr) {
        _figures.BreakUp(*record->figure);
    }
    for (JointRecord* joint : std::vector<JointRecord*>(record->joints)) {
        DropConstraint(*joint);
    }
    _retryJoints = true;
    // Its colliders look for another body, or stand on their own.
    for (ColliderRecord* collider : std::vector<ColliderRecord*>(record->solids)) {
        Detach(*collider);
        Queue(*collider, true);
    }
    for (ColliderRecord* collider : std::vector<ColliderRecord*>(record->triggers)) {
        Detach(*collider);
        Queue(*collider, true);
    }
    SetInBullet(*record, false);
    _records.Remove(*record);
    _listsDirty = true;
}

void PhysicsWorld::BodyChanged(Rigidbody& body) {
    BodyRecord* record = FindBody(body);
    if (record == nullptr) {
        return;
    }
    btRigidBody& rigid = *record->rigid;
    if (record->kinematic != body.isKinematic) {
        // A kinematic body let go keeps the motion it had (a runner falls on).
        Vec3 linear;
        Vec3 angular;
        VelocityOf(*record, linear, angular);
        if (record->figure != nullptr) {
            _figures.BreakUp(*record->figure);
        }
        // Bullet keeps bodies in per-kind lists and filter groups: leave and come back.
        SetInBullet(*record, false);
        record->kinematic = body.isKinematic;
        ApplyMode(*record);
        const Pose pose = WorldPose(record->object->GetTransform());
        rigid.setWorldTransform(ToBt(pose, record->centerOfMass));
        rigid.setInterpolationWorldTransform(rigid.getWorldTransform());
        record->lastPose = pose;
        record->stepPose = pose;
        record->movedAtStep = 0;
        record->local = LocalPose(record->object->GetTransform());
        if (record->kinematic) {
            rigid.setLinearVelocity(btVector3(0, 0, 0));
            rigid.setAngularVelocity(btVector3(0, 0, 0));
        } else {
            rigid.setLinearVelocity(ToBt(linear));
            rigid.setAngularVelocity(ToBt(angular));
        }
        record->hasWritten = false;
        AddToWorld(*record);
        for (JointRecord* joint : record->joints) {
            UpdateMembership(*joint);
        }
        _listsDirty = true;
    } else {
        ApplyMode(*record);
    }
    if (!record->kinematic) {
        Wake(rigid);  // a kinematic body has nothing new to show until it moves
    }
}

void PhysicsWorld::ApplyMode(BodyRecord& body) {
    const Rigidbody& settings = *body.rigidbody;
    btRigidBody& rigid = *body.rigid;
    int flags = rigid.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (body.kinematic) {
        rigid.setMassProps(0.0f, btVector3(0, 0, 0));
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
        rigid.setCcdMotionThreshold(0.0f);
    } else {
        const float mass = std::max(kMinimumMass, settings.mass);
        btVector3 inertia(0, 0, 0);
        if (body.compound->getNumChildShapes() > 0) {
            body.compound->calculateLocalInertia(mass, inertia);
        }
        if (!(inertia.x() > 0.0f && inertia.y() > 0.0f && inertia.z() > 0.0f)) {
            // No solid collider: spin like a ball of half a metre.
            const float ball = 0.4f * mass * 0.25f;
            inertia = btVector3(ball, ball, ball);
        }
        rigid.setMassProps(mass, inertia);
        float smallest = std::numeric_limits<float>::max();
        for (const ColliderRecord* collider : body.solids) {
            smallest = std::min(smallest, SmallestExtent(collider->shape));
        }
        if (!body.solids.empty()) {
            // Fast small parts (a head flying off) sweep instead of tunnelling through the ground.
            rigid.setCcdMotionThreshold(smallest);
            rigid.setCcdSweptSphereRadius(0.5f * smallest);
        }
    }
    // setMassProps marks a massless body static; the kind is decided here.
    rigid.setCollisionFlags(flags);
    rigid.updateInertiaTensor();
    rigid.setGravity(!body.kinematic && settings.useGravity ? ToBt(_gravity) : btVector3(0, 0, 0));
    rigid.setDamping(std::clamp(settings.drag, 0.0f, 1.0f), std::clamp(settings.angularDrag, 0.0f, 1.0f));
}

void PhysicsWorld::AddToWorld(BodyRecord& body) {
    SetInBullet(body, true);
    Wake(*body.rigid);
    body.movedStamp = _stamp;
    _listsDirty = true;
}

void PhysicsWorld::SetInBullet(BodyRecord& body, bool in) {
    btRigidBody& rigid = *body.rigid;
    if (in && !body.inBullet) {
        body.inBullet = true;
        if (!body.kinematic) {
            _world->addRigidBody(&rigid, PairFilter::kGroupDynamic, PairFilter::kMaskDynamic);
            body.asleep = false;
            return;
        }
        // Kinematic bodies join as collision objects, outside the dynamics
        // world's list of moving bodies: every step walks that list several
        // times, and a field of standing rag-dolls would fill it with bodies
        // that never need integrating. Bullet still saves their kinematic
        // state and solves joints and contacts against them. It takes up the
        // body's motion where its history leaves it (the last step's pose, a
        // move since then still to come).
        rigid.setWorldTransform(ToBt(body.lastPose, body.centerOfMass));
        CarryMotion(body, rigid);
        _world->btCollisionWorld::addCollisionObject(&rigid, PairFilter::kGroupFixed, PairFilter::kMaskFixed);
        Rouse(body);
        return;
    }
    if (!in && body.inBullet) {
        // A kinematic body stays in the awake list until the frame ends (a
        // figure forming takes thousands out at once).
        _world->removeRigidBody(&rigid);
        body.inBullet = false;
    }
}

void PhysicsWorld::CarryMotion(const BodyRecord& body, btRigidBody& rigid) const {
    const bool pending = body.movedAtStep == _steps + 1;
    rigid.setInterpolationWorldTransform(ToBt(pending ? body.stepPose : body.lastPose, body.centerOfMass));
    Vec3 linear;
    Vec3 angular;
    VelocityOf(body, linear, angular);
    rigid.setLinearVelocity(ToBt(linear));
    rigid.setAngularVelocity(ToBt(angular));
}

void PhysicsWorld::MoveKinematic(BodyRecord& body, const Pose& pose) {
    if (body.movedAtStep != _steps + 1) {
        // The first move since the last step: remember that step's pose.
        body.stepBeforeMoved = body.movedAtStep == _steps;
        body.beforePose = body.stepPose;
        body.stepPose = body.lastPose;
        body.movedAtStep = _steps + 1;
    }
    body.lastPose = pose;
}

void PhysicsWorld::VelocityOf(const BodyRecord& body, Vec3& linear, Vec3& angular) const {
    if (!body.kinematic) {
        linear = ToVec3(body.rigid->getLinearVelocity());
        angular = ToVec3(body.rigid->getAngularVelocity());
        return;
    }
    // Bullet's kinematic velocity is the motion its last step saw: from the
    // pose of the step before to the pose of that step.
    const Pose* from = nullptr;
    const Pose* to = nullptr;
    if (body.movedAtStep == _steps) {
        from = &body.stepPose;
        to = &body.lastPose;
    } else if (body.movedAtStep == _steps + 1 && body.stepBeforeMoved) {
        from = &body.beforePose;
        to = &body.stepPose;
    }
    if (from == nullptr) {
        linear = Vec3(0.0f);
        angular = Vec3(0.0f);
        return;
    }
    btVector3 v;
    btVector3 w;
    btTransformUtil::calculateVelocity(ToBt(*from, body.centerOfMass), ToBt(*to, body.centerOfMass),
                                       _stepLength, v, w);
    linear = ToVec3(v);
    angular = ToVec3(w);
}

void PhysicsWorld::MarkDirty(BodyRecord& body) {
    if (!body.dirty) {
        body.dirty = true;
        _dirtyBodies.push_back(body.id);
    }
}

void PhysicsWorld::Rebuild(BodyRecord& body) {
    body.dirty = false;
    if (body.figure != nullptr) {
        _figures.BreakUp(*body.figure);  // its children change; the figure forms again after
    }
    _figures.MarkDirty();
    float volume = 0.0f;
    Vec3 weighted(0.0f);
    for (const ColliderRecord* collider : body.solids) {
        const float v = ShapeGeometry::Volume(collider->shape);
        weighted += collider->offset.position * v;
        volume += v;
    }
    body.centerOfMass = volume > 0.0f ? weighted / volume : Vec3(0.0f);
    while (body.compound->getNumChildShapes() > 0) {
        body.compound->removeChildShapeByIndex(body.compound->getNumChildShapes() - 1);
    }
    for (ColliderRecord* collider : body.solids) {
        collider->inBody =
            btTransform(ToBt(collider->offset.rotation), ToBt(collider->offset.position - body.centerOfMass));
        body.compound->addChildShape(collider->inBody, collider->btShape.get());
    }
    ApplyMode(body);
    const Pose pose = WorldPose(body.object->GetTransform());
    const btTransform frame = ToBt(pose, body.centerOfMass);
    body.rigid->setWorldTransform(frame);
    body.rigid->setInterpolationWorldTransform(frame);
    body.lastPose = pose;
    body.local = LocalPose(body.object->GetTransform());
    body.hasWritten = false;
    body.movedStamp = _stamp;
    for (JointRecord* joint : body.joints) {
        UpdateFrames(*joint);
    }
    if (!body.inBullet) {
        return;
    }
    _world->updateSingleAabb(body.rigid.get());
    if (body.kinematic) {
        Rouse(body);
    } else {
        Wake(*body.rigid);
    }
}

// ---- Joints -----------------------------------------------------------------

void PhysicsWorld::AddJoint(CharacterJoint& joint) {
    if (FindJoint(joint) != nullptr) {
        return;
    }
    QueueJoint(_records.Add(joint));
}

void PhysicsWorld::RemoveJoint(CharacterJoint& joint) {
    JointRecord* record = FindJoint(joint);
    if (record == nullptr) {
        return;
    }
    DropConstraint(*record);
    _records.Remove(*record);
}

void PhysicsWorld::JointChanged(CharacterJoint& joint) {
    if (JointRecord* record = FindJoint(joint)) {
        DropConstraint(*record);
        record->warned = false;
        QueueJoint(*record);
    }
}

void PhysicsWorld::QueueJoint(JointRecord& joint) {
    if (!joint.queued) {
        joint.queued = true;
        _jointQueue.push_back(joint.id);
    }
}

bool PhysicsWorld::TryBuild(JointRecord& record) {
    if (record.constraint) {
        return true;
    }
    CharacterJoint& joint = *record.joint;
    GameObject& object = joint.GetGameObject();
    Rigidbody* own = object.GetComponent<Rigidbody>();
    BodyRecord* a = own != nullptr ? FindBody(*own) : nullptr;
    if (a == nullptr) {
        if (!record.warned) {
            record.warned = true;
            joint.GetLog().Warning("CharacterJoint on '" + object.Name() +
                                   "' holds nothing: its object has no Rigidbody");
        }
        return false;
    }
    BodyRecord* b = nullptr;
    if (joint.connectedBody.GetHandle().generation != 0) {
        Rigidbody* other = joint.connectedBody.Get();
        b = other != nullptr ? FindBody(*other) : nullptr;
        if (b == nullptr) {
            return false;  // gone for good, or not in the world yet
        }
        if (b == a) {
            if (!record.warned) {
                record.warned = true;
                joint.GetLog().Warning("CharacterJoint on '" + object.Name() +
                                       "' is connected to its own body");
            }
            return false;
        }
    }

    // The joint's frame: x along the twist axis, y toward the swing axis.
    Vec3 x = glm::length(joint.axis) > 1e-6f ? glm::normalize(joint.axis) : kRight;
    Vec3 y = joint.swingAxis - x * glm::dot(x, joint.swingAxis);
    if (glm::length(y) < 1e-6f) {
        y = std::abs(x.y) < 0.9f ? kUp - x * x.y : kForward - x * x.z;
    }
    y = glm::normalize(y);
    const Vec3 z = glm::cross(x, y);
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const Pose poseA = WorldPose(object.GetTransform());
    record.frameA = btTransform(basis, ToBt(joint.anchor * object.GetTransform().LossyScale()));
    const btTransform worldFrame = ToBt(poseA, Vec3(0.0f)) * record.frameA;
    record.frameB = b != nullptr
                        ? ToBt(WorldPose(b->object->GetTransform()), Vec3(0.0f)).inverse() * worldFrame
                        : worldFrame;
    record.a = a;
    record.b = b;
    const btTransform inA = Shifted(record.frameA, -a->centerOfMass);
    if (b != nullptr) {
        record.constraint = std::make_unique<btConeTwistConstraint>(*a->rigid, *b->rigid, inA,
                                                                    Shifted(record.frameB, -b->centerOfMass));
    } else {
        // Bullet's one-body form pins the joint to the world origin; name the fixed body instead.
        record.constraint = std::make_unique<btConeTwistConstraint>(
            *a->rigid, btTypedConstraint::getFixedBody(), inA, record.frameB);
    }
    record.constraint->setLimit(glm::radians(joint.swing1Limit), glm::radians(joint.swing2Limit),
                                glm::radians(joint.twistLimit));
    a->joints.push_back(&record);
    if (b != nullptr) {
        b->joints.push_back(&record);
    }
    UpdateMembership(record);
    return true;
}

void PhysicsWorld::DropConstraint(JointRecord& record) {
    if (!record.constraint) {
        return;
    }
    if (record.inWorld) {
        _world->removeConstraint(record.constraint.get());
        record.inWorld = false;
        CountWorldJoint(record, -1);
    }
    if (record.a != nullptr) {
        std::erase(record.a->joints, &record);
    }
    if (record.b != nullptr) {
        std::erase(record.b->joints, &record);
    }
    record.constraint.reset();
    record.a = nullptr;
    record.b = nullptr;
}

void PhysicsWorld::UpdateMembership(JointRecord& record) {
    // Two kinematic bodies need no solving; leaving such joints out of Bullet
    // keeps a field of standing rag-dolls free of constraint work.
    const bool wanted = record.constraint && ((record.a != nullptr && !record.a->kinematic) ||
                                              (record.b != nullptr && !record.b->kinematic));
    if (wanted && !record.inWorld) {
        // Bullet solves a joint only between bodies it holds: a figure that
        // holds one side breaks up first.
        for (BodyRecord* body : {record.a, record.b}) {
            if (body != nullptr && body->figure != nullptr) {
                _figures.BreakUp(*body->figure);
            }
        }
        CountWorldJoint(record, 1);
        _world->addConstraint(record.constraint.get(), true);
        record.inWorld = true;
    } else if (!wanted && record.inWorld) {
        _world->removeConstraint(record.constraint.get());
        record.inWorld = false;
        CountWorldJoint(record, -1);
    }
}

void PhysicsWorld::CountWorldJoint(JointRecord& record, int change) {
    for (BodyRecord* body : {record.a, record.b}) {
        if (body != nullptr) {
            body->worldJoints += change;
        }
    }
    _figures.MarkDirty();
}

void PhysicsWorld::UpdateFrames(JointRecord& record) {
    if (!record.constraint) {
        return;
    }
    const btTransform inA = Shifted(record.frameA, -record.a->centerOfMass);
    const btTransform inB =
        record.b != nullptr ? Shifted(record.frameB, -record.b->centerOfMass) : record.frameB;
    record.constraint->setFrames(inA, inB);
}

// ---- Scene ------------------------------------------------------------------

void PhysicsWorld::AdoptScene(Scene& scene) {
    for (Collider* collider : scene.FindObjectsOfType<Collider>()) {
        if (collider->IsActiveAndEnabled()) {
            AddCollider(*collider);
        }
    }
    for (Rigidbody* body : scene.FindObjectsOfType<Rigidbody>()) {
        if (body->IsActiveAndEnabled()) {
            AddBody(*body);
        }
    }
    for (CharacterJoint* joint : scene.FindObjectsOfType<CharacterJoint>()) {
        if (joint->IsActiveAndEnabled()) {
            AddJoint(*joint);
        }
    }
}

void PhysicsWorld::Flush() {
    if (!_attachQueue.empty()) {
        std::vector<std::uint64_t> queue;
        queue.swap(_attachQueue);
        SortUnique(queue);
        // Colliders on one object share its nearest body: looked up once, or
        // an object with n colliders would cost n * n component checks.
        std::unordered_map<const GameObject*, Rigidbody*> nearest;
        for (std::uint64_t id : queue) {
            if (ColliderRecord* record = _records.FindCollider(id)) {
                record->queued = false;
                auto [owner, fresh] = nearest.try_emplace(record->object, nullptr);
                if (fresh) {
                    owner->second = NearestBody(*record->object);
                }
                Attach(*record, owner->second);
            }
        }
    }
    if (!_dirtyBodies.empty()) {
        std::vector<std::uint64_t> dirty;
        dirty.swap(_dirtyBodies);
        SortUnique(dirty);
        for (std::uint64_t id : dirty) {
            BodyRecord* body = _records.FindBody(id);
            if (body != nullptr && body->dirty) {
                Rebuild(*body);
            }
        }
    }
    if (_retryJoints) {
        // A body came or went: every joint still waiting may build now.
        _retryJoints = false;
        _jointQueue.clear();
        for (auto& [id, joint] : _records.Joints()) {
            joint->queued = false;
            TryBuild(*joint);
        }
    } else if (!_jointQueue.empty()) {
        std::vector<std::uint64_t> queue;
        queue.swap(_jointQueue);
        SortUnique(queue);
        for (std::uint64_t id : queue) {
            if (JointRecord* joint = _records.FindJoint(id)) {
                joint->queued = false;
                TryBuild(*joint);
            }
        }
    }
    if (_listsDirty) {
        RebuildLists();
    }
    if (_figures.Dirty()) {
        _figures.Regroup(_records);
    }
}

void PhysicsWorld::RebuildLists() {
    _listsDirty = false;
    _figures.MarkDirty();
    _kinematic.clear();
    _dynamic.clear();
    _standalone.clear();
    for (auto& [id, body] : _records.Bodies()) {
        (body->kinematic ? _kinematic : _dynamic).push_back(body.get());
    }
    for (auto& [id, collider] : _records.Colliders()) {
        if (collider->standalone) {
            _standalone.push_back(collider.get());
        }
    }
    std::vector<const Transform*> transforms;
    transforms.reserve(_kinematic.size() + _standalone.size() + _dynamic.size());
    for (const BodyRecord* body : _kinematic) {
        transforms.push_back(&body->object->GetTransform());
    }
    for (const ColliderRecord* collider : _standalone) {
        transforms.push_back(&collider->object->GetTransform());
    }
    for (const BodyRecord* body : _dynamic) {
        transforms.push_back(&body->object->GetTransform());
    }
    const std::vector<int> nodes = _tracker.Rebuild(transforms);
    size_t next = 0;
    for (BodyRecord* body : _kinematic) {
        body->node = nodes[next++];
    }
    for (ColliderRecord* collider : _standalone) {
        collider->node = nodes[next++];
    }
    for (BodyRecord* body : _dynamic) {
        body->node = nodes[next++];
    }
    _firstUser.assign(static_cast<size_t>(_tracker.NodeCount()) + 1, 0);
    for (int node : nodes) {
        ++_firstUser[static_cast<size_t>(node) + 1];
    }
    for (size_t n = 1; n < _firstUser.size(); ++n) {
        _firstUser[n] += _firstUser[n - 1];
    }
    _users.assign(nodes.size(), NodeUser{});
    std::vector<int> fill(_firstUser.begin(), _firstUser.end() - 1);
    for (BodyRecord* body : _kinematic) {
        _users[static_cast<size_t>(fill[static_cast<size_t>(body->node)]++)].body = body;
    }
    for (ColliderRecord* collider : _standalone) {
        _users[static_cast<size_t>(fill[static_cast<size_t>(collider->node)]++)].collider = collider;
    }
    for (BodyRecord* body : _dynamic) {
        _users[static_cast<size_t>(fill[static_cast<size_t>(body->node)]++)].body = body;
    }
    // The tracker lists parents first. A parent's pose goes back to its
    // transform before its children's, or writing the parent would drag the
    // children off their bodies.
    std::stable_sort(_dynamic.begin(), _dynamic.end(),
                     [](const BodyRecord* a, const BodyRecord* b) { return a->node < b->node; });
    _awakeKinematic.clear();
    _awakeStandalone.clear();
    for (BodyRecord* body : _kinematic) {
        if (!body->asleep) {
            _awakeKinematic.push_back(body);
        }
    }
    for (ColliderRecord* collider : _standalone) {
        if (!collider->asleep) {
            _awakeStandalone.push_back(collider);
        }
    }
}

void PhysicsWorld::Rouse(BodyRecord& body) {
    body.movedStamp = _stamp;
    if (!body.inBullet) {
        return;  // its figure is roused instead
    }
    Wake(*body.rigid);
    if (body.asleep) {
        body.asleep = false;
        _awakeKinematic.push_back(&body);
    }
}

void PhysicsWorld::Rouse(ColliderRecord& collider) {
    collider.movedStamp = _stamp;
    Wake(*collider.standalone);
    if (collider.asleep) {
        collider.asleep = false;
        _awakeStandalone.push_back(&collider);
    }
}

void PhysicsWorld::Rouse(FigureRecord& figure) {
    figure.movedStamp = _stamp;
    Wake(*figure.proxy);
    if (figure.asleep) {
        figure.asleep = false;
        _awakeFigures.push_back(&figure);
    }
}

// ---- Frames -----------------------------------------------------------------

void PhysicsWorld::SyncPoses(bool refreshBoxes) {
    if (!_tracker.Update()) {
        // Something changed parents: a new tree, on which every node counts as moved.
        RebuildLists();
        _tracker.Update();
    }
    // Only what moved: a standing figure costs this loop nothing. Everything
    // moved is woken, and the step refreshes the boxes of what is awake, so
    // only a query needs them refreshed here.
    for (int node : _tracker.MovedNodes()) {
        const Pose& pose = _tracker.WorldPose(node);
        for (int u = _firstUser[static_cast<size_t>(node)]; u < _firstUser[static_cast<size_t>(node) + 1];
             ++u) {
            const NodeUser& user = _users[static_cast<size_t>(u)];
            if (ColliderRecord* collider = user.collider) {
                if (pose == collider->lastPose) {
                    continue;
                }
                collider->lastPose = pose;
                collider->standalone->setWorldTransform(ToBt(pose, collider->center));
                Rouse(*collider);
                if (refreshBoxes) {
                    _world->updateSingleAabb(collider->standalone.get());
                }
                continue;
            }
            BodyRecord& body = *user.body;
            if (body.kinematic) {
                if (pose == body.lastPose) {
                    continue;
                }
                MoveKinematic(body, pose);
                // In Bullet or not: rays test a figure's limbs where their bodies stand.
                body.rigid->setWorldTransform(ToBt(pose, body.centerOfMass));
                if (FigureRecord* figure = body.figure) {
                    _figures.NoteMoved(*figure);
                    continue;
                }
                Rouse(body);
                if (refreshBoxes) {
                    _world->updateSingleAabb(body.rigid.get());
                }
                continue;
            }
            // A dynamic body goes where the game puts its own transform. A
            // parent's move does not carry it (a rag-doll stays where it fell
            // when its figure's root moves on); the write-back then rewrites
            // its local pose to keep it there.
            const Pose local = LocalPose(body.object->GetTransform());
            if (local == body.local) {
                continue;
            }
            body.local = local;
            const btTransform frame = ToBt(pose, body.centerOfMass);
            body.rigid->setWorldTransform(frame);
            body.rigid->setInterpolationWorldTransform(frame);
            body.hasWritten = false;
            Wake(*body.rigid);
            if (refreshBoxes) {
                _world->updateSingleAabb(body.rigid.get());
            }
        }
    }
    if (_figures.Dirty()) {
        _figures.Regroup(_records);
    }
    _figures.Place(_tracker, refreshBoxes);
}

void PhysicsWorld::PrepareQueries(std::int64_t frame, bool force) {
    Flush();
    if (force || frame != _syncedFrame) {
        _syncedFrame = frame;
        SyncPoses(true);
    }
}

void PhysicsWorld::BeginFrame() {
    Flush();
    SyncPoses(false);
}

void PhysicsWorld::Step(float dt) {
    for (BodyRecord* body : _dynamic) {
        if (body->force != Vec3(0.0f) || body->torque != Vec3(0.0f) || body->acceleration != Vec3(0.0f)) {
            const float mass = std::max(kMinimumMass, body->rigidbody->mass);
            body->rigid->applyCentralForce(ToBt(body->force + body->acceleration * mass));
            body->rigid->applyTorque(ToBt(body->torque));
            Wake(*body->rigid);
        }
    }
    // No sub-stepping inside Bullet: the system keeps the fixed-step clock.
    _world->stepSimulation(dt, 0, dt);
    ++_steps;
    _stepLength = dt;
    _triggers.Collect(*_dispatcher);
}

void PhysicsWorld::EndFrame() {
    WriteBack();
    // Fixed things that did not move this frame go to sleep: Bullet then skips
    // their boxes and kinematic state, and pairs of two sleepers keep their
    // last contacts (so a lasting overlap stays one overlap).
    std::erase_if(_awakeKinematic, [this](BodyRecord* body) {
        if (!body->inBullet) {
            body->asleep = true;  // in a figure now
            return true;
        }
        if (body->movedStamp == _stamp) {
            return false;
        }
        body->rigid->setLinearVelocity(btVector3(0, 0, 0));
        body->rigid->setAngularVelocity(btVector3(0, 0, 0));
        body->rigid->setActivationState(ISLAND_SLEEPING);
        body->asleep = true;
        return true;
    });
    std::erase_if(_awakeFigures, [this](FigureRecord* figure) {
        if (figure->movedStamp == _stamp) {
            return false;
        }
        figure->proxy->setLinearVelocity(btVector3(0, 0, 0));
        figure->proxy->setAngularVelocity(btVector3(0, 0, 0));
        figure->proxy->setActivationState(ISLAND_SLEEPING);
        figure->asleep = true;
        return true;
    });
    std::erase_if(_awakeStandalone, [this](ColliderRecord* collider) {
        if (collider->movedStamp == _stamp) {
            return false;
        }
        collider->standalone->setActivationState(ISLAND_SLEEPING);
        collider->asleep = true;
        return true;
    });
    for (BodyRecord* body : _dynamic) {
        body->force = Vec3(0.0f);
        body->torque = Vec3(0.0f);
        body->acceleration = Vec3(0.0f);
    }
    ++_stamp;
}

void PhysicsWorld::WriteBack() {
    for (BodyRecord* body : _dynamic) {
        const btTransform& frame = body->rigid->getWorldTransform();
        // Written again when Bullet moved it, or when a parent (written back
        // just now, or moved by the game) took its transform along.
        if (body->hasWritten && frame == body->written && !_tracker.Shifted(body->node) &&
            !_tracker.ParentAccepted(body->node)) {
            continue;
        }
        body->written = frame;
        body->hasWritten = true;
        const Quat rotation = glm::normalize(ToQuat(frame.getRotation()));
        Transform& transform = body->object->GetTransform();
        transform.SetRotation(rotation);
        transform.SetPosition(ToVec3(frame.getOrigin()) - rotation * body->centerOfMass);
        _tracker.Accept(body->node);
        body->local = LocalPose(transform);
        // The box Bullet keeps is from before the step's motion; queries need the new one.
        _world->updateSingleAabb(body->rigid.get());
    }
}

int PhysicsWorld::ObjectCount() const {
    int count = static_cast<int>(_records.Bodies().size());
    for (const auto& [id, collider] : _records.Colliders()) {
        count += collider->standalone ? 1 : 0;
    }
    return count;
}

int PhysicsWorld::BulletObjectCount() const {
    return _world->getNumCollisionObjects();
}

int PhysicsWorld::ConstraintsInWorld() const {
    return _world->getNumConstraints();
}

int PhysicsWorld::PairCount() const {
    return _broadphase->getOverlappingPairCache()->getNumOverlappingPairs();
}

}  // namespace platform
