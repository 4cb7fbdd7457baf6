#pragma once

// Private to the physics folder: names Bullet types.

#include <array>
#include <cstdint>

#include <btBulletDynamicsCommon.h>

namespace platform {

// Pairs that Bullet should look at: the group rules, the layers that meet,
// and never two colliders of one line of descent (an object and its
// ancestors). A rag-doll's limbs overlap each other and the contestant's own
// trigger by construction; those pairs would cost a narrow phase on every
// step and, once the limbs turn dynamic, push the rag-doll apart.
//
// It outlives the Bullet world it filters for, so the layers set stay set
// across scene changes.
class PairFilter : public btOverlapFilterCallback {
public:
    // Collision groups. Fixed solids (colliders without a body, and kinematic
    // bodies) never meet each other: a field of standing contestants costs no
    // pairs at all. Triggers meet everything, so a kinematic contestant's
    // trigger reaches a fixed finish volume.
    static constexpr int kGroupDynamic = 1;
    static constexpr int kGroupFixed = 2;
    static constexpr int kGroupTrigger = 4;
    static constexpr int kMaskDynamic = kGroupDynamic | kGroupFixed | kGroupTrigger;
    static constexpr int kMaskFixed = kGroupDynamic | kGroupTrigger;
    static constexpr int kMaskTrigger = kGroupDynamic | kGroupFixed | kGroupTrigger;

    PairFilter();

    bool needBroadphaseCollision(btBroadphaseProxy* proxy0, btBroadphaseProxy* proxy1) const override;

    // Layers outside 0..31 meet everything.
    bool Meet(int a, int b) const;
    // False when nothing changed (the same setting, or a layer out of range).
    bool SetMeet(int a, int b, bool meet);

private:
    std::array<std::uint32_t, 32> _layerMeets;  // bit b of entry a: layers a and b meet
};

}  // namespace platform
