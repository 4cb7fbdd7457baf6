#pragma once

// Private to the physics folder: names Bullet types.

#include <cstdint>
#include <utility>
#include <vector>

#include <btBulletDynamicsCommon.h>

namespace platform {

class PhysicsRecords;

// Which colliders began to overlap a trigger in a physics frame, and the
// OnTriggerEnter calls that follow. Overlaps are read from the dispatcher's
// manifolds after each step, which (unlike ghost objects) also covers two
// fixed objects: a kinematic figure's trigger entering a fixed finish volume.
// Calls go by the pairs' registration ids, not by the order Bullet found
// the pairs in.
class TriggerTracker {
public:
    // After each step: the pairs of a trigger and anything it touches now.
    void Collect(const btCollisionDispatcher& dispatcher);
    // After the frame's steps: an enter on both sides for each pair that was
    // not there at the last dispatch.
    void Dispatch(const PhysicsRecords& records);
    void Clear();

private:
    using Pair = std::pair<std::uint64_t, std::uint64_t>;  // collider ids, the lower first
    std::vector<Pair> _overlaps;                           // this frame's, gathered over its steps
    std::vector<Pair> _previousOverlaps;                   // sorted
};

}  // namespace platform
