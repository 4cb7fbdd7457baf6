#include "platform/physics/PairFilter.h"

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsRecords.h"

namespace platform {
namespace {

const GameObject* ObjectOf(const btBroadphaseProxy* proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return object != nullptr ? PhysicsRecords::ObjectOf(*object) : nullptr;
}

}  // namespace

PairFilter::PairFilter() {
    _layerMeets.fill(~0u);
}

bool PairFilter::needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const {
    if ((proxy0->m_collisionFilterGroup & proxy1->m_collisionFilterMask) == 0 ||
        (proxy1->m_collisionFilterGroup & proxy0->m_collisionFilterMask) == 0) {
        return false;
    }
    const GameObject* a = ObjectOf(proxy0);
    const GameObject* b = ObjectOf(proxy1);
    if (a == nullptr || b == nullptr) {
        return true;
    }
    if (!Meet(a->Layer(), b->Layer())) {
        return false;
    }
    return !a->GetTransform().IsChildOf(b->GetTransform()) && !b->GetTransform().IsChildOf(a->GetTransform());
}

bool PairFilter::Meet(int a, int b) const {
    if (a < 0 || a >= 32 || b < 0 || b >= 32) {
        return true;
    }
    return ((_layerMeets[static_cast<size_t>(a)] >> b) & 1u) != 0;
}

bool PairFilter::SetMeet(int a, int b, bool meet) {
    if (a < 0 || a >= 32 || b < 0 || b >= 32 || Meet(a, b) == meet) {
        return false;
    }
    const auto bitB = 1u << b;
    const auto bitA = 1u << a;
    auto& rowA = _layerMeets[static_cast<size_t>(a)];
    auto& rowB = _layerMeets[static_cast<size_t>(b)];
    rowA = meet ? (rowA | bitB) : (rowA & ~bitB);
    rowB = meet ? (rowB | bitA) : (rowB & ~bitA);
    return true;
}

}  // namespace platform
