#include "platform/physics/FigureCompounds.h"

#include <unordered_map>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/physics/PairFilter.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/TransformTracker.h"

namespace platform {
namespace {

// Whether the node moved against the top's node at the last tracker update.
bool MovedAgainst(const TransformTracker& tracker, int node, int topNode) {
    int n = node;
    for (; n >= 0 && n != topNode; n = tracker.ParentNode(n)) {
        if (tracker.OwnChanged(n)) {
            return true;
        }
    }
    return n != topNode;  // not below the top after all: place it to be sure
}

}  // namespace

// Kinematic bodies group under their topmost kinematic ancestor body on the
// same layer, leaving out any that a joint solved by Bullet needs, and any with a trigger or a
// dynamic body below it: what meets a figure is filtered by the line of the
// top's object, which is every member's line only when nothing that can
// meet the figure hangs below the top. Figures whose members stay the same
// are kept as they are.
void FigureCompounds::Regroup(const PhysicsRecords& records) {
    _dirty = false;
    std::unordered_map<const Transform*, BodyRecord*> bodyAt;  // looked up only
    for (auto& [id, body] : records.Bodies()) {
        bodyAt.emplace(&body->object->GetTransform(), body.get());
    }
    std::unordered_map<const BodyRecord*, bool> outsiderBelow;  // looked up only
    auto markAbove = [&](const Transform& below) {
        for (const Transform* t = below.Parent(); t != nullptr; t = t->Parent()) {
            auto found = bodyAt.find(t);
            if (found != bodyAt.end()) {
                outsiderBelow[found->second] = true;
            }
        }
    };
    for (auto& [id, collider] : records.Colliders()) {
        if (collider->standalone && collider->trigger) {
            // A trigger on a body's own object is one line with that body as well.
            if (collider->body != nullptr && collider->body->object == collider->object) {
                outsiderBelow[collider->body] = true;
            }
            markAbove(collider->object->GetTransform());
        }
    }
    for (auto& [id, body] : records.Bodies()) {
        if (!body->kinematic) {
            markAbove(body->object->GetTransform());
        }
    }
    auto eligible = [&](const BodyRecord& body) {
        return body.kinematic && body.worldJoints == 0 && !outsiderBelow.contains(&body);
    };
    std::map<std::uint64_t, std::vector<BodyRecord*>> groups;  // by the top's id; members by id
    for (auto& [id, body] : records.Bodies()) {
        if (!eligible(*body)) {
            continue;
        }
        BodyRecord* top = body.get();
        const int layer = body->object->Layer();
        for (const Transform* t = body->object->GetTransform().Parent(); t != nullptr; t = t->Parent()) {
            auto found = bodyAt.find(t);
            // The top's layer stands for the whole figure's in the pair filter.
            if (found != bodyAt.end() && eligible(*found->second) &&
                found->second->object->Layer() == layer) {
                top = found->second;
            }
        }
        groups[top->id].push_back(body.get());
    }
    std::vector<FigureRecord*> gone;
    for (auto& [topId, figure] : _figures) {
        auto group = groups.find(topId);
        if (group != groups.end() && group->second == figure->members) {
            groups.erase(group);
        } else {
            gone.push_back(figure.get());
        }
    }
    for (FigureRecord* figure : gone) {
        BreakUp(*figure);
    }
    for (auto& [topId, members] : groups) {
        if (members.size() >= 2) {
            Form(std::move(members));
        }
    }
}

void FigureCompounds::Form(std::vector<BodyRecord*> members) {
    auto record = std::make_unique<FigureRecord>();
    FigureRecord& figure = *record;
    figure.members = std::move(members);
    figure.top = figure.members.front();
    for (BodyRecord* body : figure.members) {
        // The top is the one every other member is under.
        if (figure.top->object->GetTransform().IsChildOf(body->object->GetTransform())) {
            figure.top = body;
        }
    }
    figure.compound = std::make_unique<btCompoundShape>(false);
    BodyRecord& top = *figure.top;
    const btTransform toTop = top.rigid->getWorldTransform().inverse();
    for (BodyRecord* body : figure.members) {
        for (const PhysicsRecords::ColliderRecord* collider : body->solids) {
            figure.compound->addChildShape(toTop * (body->rigid->getWorldTransform() * collider->inBody),
                                           collider->btShape.get());
            figure.children.push_back(collider);
        }
    }
    btRigidBody::btRigidBodyConstructionInfo info(0.0f, nullptr, figure.compound.get(), btVector3(0, 0, 0));
    info.m_startWorldTransform = top.rigid->getWorldTransform();
    figure.proxy = std::make_unique<btRigidBody>(info);
    btRigidBody& proxy = *figure.proxy;
    PhysicsRecords::Tag(proxy, figure);
    proxy.setCollisionFlags((proxy.getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    // It moves as the top body does; its history carries over.
    _physics.CarryMotion(top, proxy);
    for (BodyRecord* body : figure.members) {
        _physics.SetInBullet(*body, false);
        body->figure = &figure;
    }
    _physics._world->btCollisionWorld::addCollisionObject(&proxy, PairFilter::kGroupFixed,
                                                          PairFilter::kMaskFixed);
    figure.asleep = true;
    _physics.Rouse(figure);
    figure.moved = false;
    _figures.emplace(top.id, std::move(record));
}

void FigureCompounds::BreakUp(FigureRecord& figure) {
    _physics._world->removeCollisionObject(figure.proxy.get());
    std::erase(_physics._awakeFigures, &figure);
    std::erase(_moved, &figure);
    for (BodyRecord* body : figure.members) {
        body->figure = nullptr;
        _physics.SetInBullet(*body, true);
    }
    _dirty = true;
    _figures.erase(figure.top->id);
}

void FigureCompounds::Place(const TransformTracker& tracker, bool refreshBoxes) {
    for (FigureRecord* figure : _moved) {
        figure->moved = false;
        const btTransform& topFrame = figure->top->rigid->getWorldTransform();
        figure->proxy->setWorldTransform(topFrame);
        // A runner carried along by its root keeps its shape: only limbs that
        // moved against the top are placed in the compound again.
        const btTransform toTop = topFrame.inverse();
        bool reshaped = false;
        for (size_t i = 0; i < figure->children.size(); ++i) {
            const PhysicsRecords::ColliderRecord& child = *figure->children[i];
            if (!MovedAgainst(tracker, child.body->node, figure->top->node)) {
                continue;
            }
            figure->compound->updateChildTransform(
                static_cast<int>(i), toTop * (child.body->rigid->getWorldTransform() * child.inBody), false);
            reshaped = true;
        }
        if (reshaped) {
            figure->compound->recalculateLocalAabb();
        }
        _physics.Rouse(*figure);
        if (refreshBoxes) {
            _physics._world->updateSingleAabb(figure->proxy.get());
        }
    }
    _moved.clear();
}

void FigureCompounds::Clear() {
    _figures.clear();
    _moved.clear();
    _dirty = true;
}

}  // namespace platform
