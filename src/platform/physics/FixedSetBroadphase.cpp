#include "platform/physics/FixedSetBroadphase.h"

#include <vector>

#include "platform/physics/PairFilter.h"

namespace platform {
namespace {

// A collider without a body: kinematic bodies share the group, but move.
bool IsFixedSolid(const btBroadphaseProxy& proxy) {
    const auto* object = static_cast<const btCollisionObject*>(proxy.m_clientObject);
    return proxy.m_collisionFilterGroup == PairFilter::kGroupFixed && object != nullptr &&
           object->isStaticObject();
}

// Bullet's stage lists: links[0] the previous proxy, links[1] the next.
void Unlink(btDbvtProxy& proxy, btDbvtProxy*& list) {
    if (proxy.links[0] != nullptr) {
        proxy.links[0]->links[1] = proxy.links[1];
    } else {
        list = proxy.links[1];
    }
    if (proxy.links[1] != nullptr) {
        proxy.links[1]->links[0] = proxy.links[0];
    }
}

void Link(btDbvtProxy& proxy, btDbvtProxy*& list) {
    proxy.links[0] = nullptr;
    proxy.links[1] = list;
    if (list != nullptr) {
        list->links[0] = &proxy;
    }
    list = &proxy;
}

// Bullet's tree puts a new leaf below the nearer child, the second on a tie:
// a pile of identical boxes would make a list of it, and every insert walk
// the whole list. Rebuilt after this many inserts (small blocks at the
// bottom, which Bullet pairs up by searching all of a block's leaves).
constexpr int kInsertsBetweenRebuilds = 1024;
constexpr int kRebuildBlock = 8;

}  // namespace

void FixedSetBroadphase::Settle(btBroadphaseProxy& settled) {
    auto& proxy = static_cast<btDbvtProxy&>(settled);
    if (!IsFixedSolid(proxy) || proxy.stage == STAGECOUNT) {
        return;
    }
    Unlink(proxy, m_stageRoots[proxy.stage]);
    Link(proxy, m_stageRoots[STAGECOUNT]);
    m_sets[DYNAMIC_SET].remove(proxy.leaf);
    proxy.leaf = m_sets[FIXED_SET].insert(btDbvtVolume::FromMM(proxy.m_aabbMin, proxy.m_aabbMax), &proxy);
    proxy.stage = STAGECOUNT;
    if (++_insertsSinceRebuild >= kInsertsBetweenRebuilds) {
        _insertsSinceRebuild = 0;
        m_sets[FIXED_SET].optimizeTopDown(kRebuildBlock);
    }
    m_fixedleft = m_sets[FIXED_SET].m_leaves;
    m_needcleanup = true;
    _fixedArrived = true;
}

void FixedSetBroadphase::setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                                 btDispatcher* dispatcher) {
    auto* dbvt = static_cast<btDbvtProxy*>(proxy);
    if (dbvt->stage == STAGECOUNT && IsFixedSolid(*proxy) && aabbMin == proxy->m_aabbMin &&
        aabbMax == proxy->m_aabbMax) {
        return;  // nothing moved: at rest it stays
    }
    btDbvtBroadphase::setAabb(proxy, aabbMin, aabbMax, dispatcher);
}

void FixedSetBroadphase::calculateOverlappingPairs(btDispatcher* dispatcher) {
    if (_fixedArrived) {
        _fixedArrived = false;
        std::vector<btDbvtProxy*> partners;
        for (btDbvtProxy* proxy = m_stageRoots[STAGECOUNT]; proxy != nullptr; proxy = proxy->links[1]) {
            if (!IsFixedSolid(*proxy)) {
                partners.push_back(proxy);
            }
        }
        for (btDbvtProxy* proxy : partners) {
            btDbvtBroadphase::setAabb(proxy, proxy->m_aabbMin, proxy->m_aabbMax, dispatcher);
        }
    }
    btDbvtBroadphase::calculateOverlappingPairs(dispatcher);
}

}  // namespace platform
