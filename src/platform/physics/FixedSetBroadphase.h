#pragma once

// Private to the physics folder: names Bullet types.

#include <btBulletDynamicsCommon.h>

namespace platform {

// Bullet's tree broadphase, with colliders that stand on their own as fixed
// solids (PairFilter::kGroupFixed, no body) put straight into its tree of
// things at rest. Bullet puts every new proxy in
// its tree of moving things for its first two steps and tests that tree
// against itself: a map's colliders placed at one point would cost every
// pair of them, each refused by the filter, so a load would take the square
// of their count. Fixed solids never meet each other, so nothing is lost by
// keeping them out of that tree.
//
// What they may meet must still find them: after fixed solids arrive,
// everything else at rest goes back to the moving tree for a step (where
// Bullet would have found the pairs itself), and a fixed solid told its
// unchanged box (a new collider is awake for its first step) stays at rest.
class FixedSetBroadphase : public btDbvtBroadphase {
public:
    // A fixed solid just added, its box as Bullet's steps will give it
    // (btCollisionWorld::updateSingleAabb): into the tree at rest.
    void Settle(btBroadphaseProxy& proxy);
    void setAabb(btBroadphaseProxy* proxy, const btVector3& aabbMin, const btVector3& aabbMax,
                 btDispatcher* dispatcher) override;
    void calculateOverlappingPairs(btDispatcher* dispatcher) override;

private:
    bool _fixedArrived = false;
    int _insertsSinceRebuild = 0;
};

}  // namespace platform
