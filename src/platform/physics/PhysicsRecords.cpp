#include "platform/physics/PhysicsRecords.h"

#include <utility>

#include "platform/core/GameObject.h"
#include "platform/physics/CharacterJoint.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

// Each world counts ids on its own, so the id a component holds may be
// another world's: it finds a record only if the record is that component's.
template <class Record, class Owner>
Record* Owned(const PhysicsRecords::Table<Record>& table, std::uint64_t id, const Owner* owner,
              Owner* Record::*field) {
    auto found = table.find(id);
    return found != table.end() && found->second.get()->*field == owner ? found->second.get() : nullptr;
}

template <class Record>
Record& Insert(PhysicsRecords::Table<Record>& table, std::unique_ptr<Record> record) {
    Record& raw = *record;
    table.emplace(raw.id, std::move(record));
    return raw;
}

}  // namespace

PhysicsRecords::ColliderRecord& PhysicsRecords::Add(Collider& collider) {
    auto record = std::make_unique<ColliderRecord>();
    record->id = ++_nextId;
    record->collider = &collider;
    record->object = &collider.GetGameObject();
    collider._physicsId = record->id;
    return Insert(_colliders, std::move(record));
}

PhysicsRecords::BodyRecord& PhysicsRecords::Add(Rigidbody& body) {
    auto record = std::make_unique<BodyRecord>();
    record->id = ++_nextId;
    record->rigidbody = &body;
    record->object = &body.GetGameObject();
    body._physicsId = record->id;
    return Insert(_bodies, std::move(record));
}

PhysicsRecords::JointRecord& PhysicsRecords::Add(CharacterJoint& joint) {
    auto record = std::make_unique<JointRecord>();
    record->id = ++_nextId;
    record->joint = &joint;
    joint._physicsId = record->id;
    return Insert(_joints, std::move(record));
}

PhysicsRecords::ColliderRecord* PhysicsRecords::Find(const Collider& collider) const {
    return Owned(_colliders, collider._physicsId, &collider, &ColliderRecord::collider);
}

PhysicsRecords::BodyRecord* PhysicsRecords::Find(const Rigidbody& body) const {
    return Owned(_bodies, body._physicsId, &body, &BodyRecord::rigidbody);
}

PhysicsRecords::JointRecord* PhysicsRecords::Find(const CharacterJoint& joint) const {
    return Owned(_joints, joint._physicsId, &joint, &JointRecord::joint);
}

void PhysicsRecords::Remove(ColliderRecord& record) {
    record.collider->_physicsId = 0;
    _colliders.erase(record.id);
}

void PhysicsRecords::Remove(BodyRecord& record) {
    record.rigidbody->_physicsId = 0;
    _bodies.erase(record.id);
}

void PhysicsRecords::Remove(JointRecord& record) {
    record.joint->_physicsId = 0;
    _joints.erase(record.id);
}

void PhysicsRecords::Clear() {
    _joints.clear();
    _bodies.clear();
    _colliders.clear();
}

}  // namespace platform
