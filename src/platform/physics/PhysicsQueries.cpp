#include "platform/physics/PhysicsQueries.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/GameObject.h"
#include "platform/physics/BulletMath.h"
#include "platform/physics/ShapeGeometry.h"

namespace platform {
namespace {

// Rays are cut off here: past it, float positions are too coarse to mean anything.
constexpr float kFarthestRay = 1e5f;

bool LayerInMask(const GameObject& object, std::uint32_t mask) {
    const int layer = object.Layer();
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u) != 0;
}

// The colliders of one broadphase proxy that the query sees, each with the
// frame it stands in.
template <class Collector>
void Offer(const btBroadphaseProxy& proxy, std::uint32_t mask, bool triggers, Collector& collector) {
    using ColliderRecord = PhysicsRecords::ColliderRecord;
    using BodyRecord = PhysicsRecords::BodyRecord;
    using FigureRecord = PhysicsRecords::FigureRecord;
    const auto sees = [&](const ColliderRecord& collider) {
        return (!collider.trigger || triggers) && LayerInMask(*collider.object, mask);
    };
    const auto& object = *static_cast<const btCollisionObject*>(proxy.m_clientObject);
    switch (PhysicsRecords::KindOf(object)) {
        case PhysicsRecords::kCollider: {
            const auto& collider = PhysicsRecords::RecordOf<ColliderRecord>(object);
            if (sees(collider)) {
                collector.Test(collider, object.getWorldTransform());
            }
            break;
        }
        case PhysicsRecords::kBody:
            for (const ColliderRecord* collider : PhysicsRecords::RecordOf<BodyRecord>(object).solids) {
                if (sees(*collider)) {
                    collector.Test(*collider, object.getWorldTransform() * collider->inBody);
                }
            }
            break;
        case PhysicsRecords::kFigure:
            // Each limb where its own body stands, as when the bodies are in Bullet.
            for (const BodyRecord* body : PhysicsRecords::RecordOf<FigureRecord>(object).members) {
                for (const ColliderRecord* collider : body->solids) {
                    if (sees(*collider)) {
                        collector.Test(*collider, body->rigid->getWorldTransform() * collider->inBody);
                    }
                }
            }
            break;
        case PhysicsRecords::kNone:
            break;
    }
}

}  // namespace

// The closest hit along a ray. Boxes are entered at a distance along it, and
// one entered beyond the best hit so far holds nothing closer.
class PhysicsQueries::RayCollector {
public:
    RayCollector(const Vec3& origin, const Vec3& direction, float reach)
        : _origin(ToBt(origin)), _direction(ToBt(direction)), _best(reach) {
        for (int i = 0; i < 3; ++i) {
            _inverse[i] = direction[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / direction[i];
        }
    }

    bool Reaches(const btDbvtVolume& volume, float& enter) const {
        return Enters(volume.Mins(), volume.Maxs(), enter);
    }
    // A leaf's box may be the proxy's grown for its motion: the proxy's own is tighter.
    bool Reaches(const btBroadphaseProxy& proxy) const {
        float enter;
        return Enters(proxy.m_aabbMin, proxy.m_aabbMax, enter);
    }
    float Reach() const { return _best; }

    void Test(const ColliderRecord& collider, const btTransform& frame) {
        const Vec3 origin = ToVec3(frame.invXform(_origin));
        const Vec3 direction = ToVec3(_direction * frame.getBasis());
        float distance;
        Vec3 normal;
        if (!ShapeGeometry::Raycast(collider.shape, origin, direction, _best, distance, normal)) {
            return;
        }
        // Equal distances go to the earlier collider, whatever order the trees are walked in.
        if (_hit == nullptr || distance < _best || (distance == _best && collider.id < _hit->id)) {
            _hit = &collider;
            _best = distance;
            _normal = ToVec3(frame.getBasis() * ToBt(normal));
        }
    }

    const ColliderRecord* Best() const { return _hit; }
    float Distance() const { return _best; }
    const Vec3& Normal() const { return _normal; }

private:
    // Where the ray enters the box, if it does before the best hit so far.
    bool Enters(const btVector3& low, const btVector3& high, float& enter) const {
        enter = 0.0f;
        float leave = _best;
        for (int i = 0; i < 3; ++i) {
            float t0 = (low[i] - _origin[i]) * _inverse[i];
            float t1 = (high[i] - _origin[i]) * _inverse[i];
            if (t0 > t1) {
                std::swap(t0, t1);
            }
            enter = std::max(enter, t0);
            leave = std::min(leave, t1);
        }
        return enter <= leave;
    }

    btVector3 _origin;
    btVector3 _direction;
    btVector3 _inverse;
    float _best;
    const ColliderRecord* _hit = nullptr;
    Vec3 _normal{0.0f};
};

// Every collider touching a ball. Boxes are all at distance zero: nothing is
// put aside, and every box that meets the ball's is opened.
class PhysicsQueries::SphereCollector {
public:
    SphereCollector(const Vec3& center, float radius)
        : _center(ToBt(center)),
          _radius(radius),
          _bounds(btDbvtVolume::FromMM(ToBt(center - Vec3(radius)), ToBt(center + Vec3(radius)))) {}

    bool Reaches(const btDbvtVolume& volume, float& enter) const {
        enter = 0.0f;
        return Intersect(volume, _bounds);
    }
    // Its leaf's box met the ball's already.
    bool Reaches(const btBroadphaseProxy&) const { return true; }
    float Reach() const { return std::numeric_limits<float>::infinity(); }

    void Test(const ColliderRecord& collider, const btTransform& frame) {
        if (ShapeGeometry::OverlapsSphere(collider.shape, ToVec3(frame.invXform(_center)), _radius)) {
            _found.push_back(&collider);
        }
    }

    std::vector<const ColliderRecord*>& Found() { return _found; }

private:
    btVector3 _center;
    float _radius;
    btDbvtVolume _bounds;
    std::vector<const ColliderRecord*> _found;
};

// Both trees, front to back: of a node's two children the nearer is opened
// first, and a node the collector reaches only beyond its best so far is
// never opened, so a shot across a crowded field stops looking soon after
// its first hit. Bullet's own ray walk visits every box the whole ray crosses.
template <class Collector>
void PhysicsQueries::Walk(const btDbvtBroadphase& broadphase, std::uint32_t layerMask, bool hitTriggers,
                          Collector& collector) const {
    for (const btDbvt& tree : broadphase.m_sets) {
        float enter;
        if (tree.m_root == nullptr || !collector.Reaches(tree.m_root->volume, enter)) {
            continue;
        }
        _stack.clear();
        _stack.emplace_back(tree.m_root, enter);
        while (!_stack.empty()) {
            const auto [node, entry] = _stack.back();
            _stack.pop_back();
            if (entry > collector.Reach()) {
                continue;  // the best hit moved closer since this node was put aside
            }
            if (node->isleaf()) {
                const auto& proxy = *static_cast<const btBroadphaseProxy*>(node->data);
                if (collector.Reaches(proxy)) {
                    Offer(proxy, layerMask, hitTriggers, collector);
                }
                continue;
            }
            float near;
            float far;
            const btDbvtNode* first = node->childs[0];
            const btDbvtNode* second = node->childs[1];
            const bool hitsFirst = collector.Reaches(first->volume, near);
            const bool hitsSecond = collector.Reaches(second->volume, far);
            if (hitsFirst && hitsSecond && far < near) {
                std::swap(first, second);
                std::swap(near, far);
            }
            // Last in, first out: the nearer child goes on top.
            if (hitsFirst && hitsSecond) {
                _stack.emplace_back(second, far);
                _stack.emplace_back(first, near);
            } else if (hitsFirst) {
                _stack.emplace_back(first, near);
            } else if (hitsSecond) {
                _stack.emplace_back(second, far);
            }
        }
    }
}

bool PhysicsQueries::Raycast(const btDbvtBroadphase& broadphase, const Vec3& origin, const Vec3& direction,
                             float maxDistance, std::uint32_t layerMask, bool hitTriggers,
                             RaycastHit& hit) const {
    const float length = glm::length(direction);
    if (!(length > 0.0f) || !std::isfinite(length) || !(maxDistance > 0.0f)) {
        return false;
    }
    const Vec3 unit = direction / length;
    RayCollector collector(origin, unit, std::min(maxDistance, kFarthestRay));
    Walk(broadphase, layerMask, hitTriggers, collector);
    const ColliderRecord* best = collector.Best();
    if (best == nullptr) {
        return false;
    }
    hit.distance = collector.Distance();
    hit.point = origin + unit * hit.distance;
    hit.normal = collector.Normal();
    hit.collider = best->collider;
    hit.gameObject = best->object;
    hit.rigidbody = best->body != nullptr ? best->body->rigidbody : nullptr;
    hit.bodyObject = best->body != nullptr ? best->body->object : best->object;
    return true;
}

std::vector<Collider*> PhysicsQueries::OverlapSphere(const btDbvtBroadphase& broadphase, const Vec3& center,
                                                     float radius, std::uint32_t layerMask,
                                                     bool hitTriggers) const {
    std::vector<Collider*> result;
    if (!(radius >= 0.0f)) {
        return result;
    }
    SphereCollector collector(center, radius);
    Walk(broadphase, layerMask, hitTriggers, collector);
    auto& found = collector.Found();
    std::sort(found.begin(), found.end(),
              [](const ColliderRecord* a, const ColliderRecord* b) { return a->id < b->id; });
    found.erase(std::unique(found.begin(), found.end()), found.end());
    result.reserve(found.size());
    for (const ColliderRecord* record : found) {
        result.push_back(record->collider);
    }
    return result;
}

}  // namespace platform
