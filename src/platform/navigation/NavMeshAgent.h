#pragma once

#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/navigation/CrowdAgentParams.h"

namespace platform {

class NavigationSystem;

// Runs its object over the scene's nav mesh: the navigation step moves the
// object's transform along the path each frame, steering around other agents,
// and turns it to face the way it goes. Once on the mesh the crowd owns the
// position: move the agent with Warp, not through its transform.
//
// Switching the component off halts the agent where it stands, with no
// velocity left; it stays in the crowd as something the others steer around
// until its object is hidden or destroyed. Switched on again it stands still
// until it is given a destination (enable first, then SetDestination).
//
// An agent attaches to the mesh lazily, at the first navigation step or call
// that needs it, from where its transform is then; one that is not on the mesh
// is reported once and waits where it is.
class NavMeshAgent : public Component {
public:
    FREEZESHOT_COMPONENT(NavMeshAgent)

    float speed = 3.5f;           // units per second
    float acceleration = 8.0f;    // units per second squared
    float angularSpeed = 720.0f;  // degrees per second of turning to face the way; <= 0 turns at once
    float radius = 0.4f;
    float height = 1.8f;
    // The agent arrives, and lets go of its destination, this far short of it.
    float stoppingDistance = 0.0f;
    // Steer round other agents and keep clear of them. Off, the agent runs
    // its path as if it were alone, through others switched off or running;
    // they still steer round it. Nothing can wall it in but the mesh.
    bool avoidOthers = true;

    void DescribeFields(FieldVisitor& fields) override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    // Heads for the mesh point nearest `target` (as close as can be reached
    // when that point is cut off). False, and nothing changes, when the agent
    // is switched off, not on the mesh, or there is no mesh.
    bool SetDestination(const Vec3& target);
    // Where the agent is heading: the target as snapped onto the mesh.
    Vec3 Destination() const { return _destination; }
    // Heading for a destination (planning or moving); false once it arrived.
    bool HasPath() const { return _hasDestination; }
    // Along the path when it is planned, straight to the destination before;
    // 0 without a destination.
    float RemainingDistance() const;
    Vec3 Velocity() const { return _velocity; }
    // A stopped agent slows to a halt but keeps its destination and goes on
    // when un-stopped.
    bool IsStopped() const { return _stopped; }
    void SetIsStopped(bool stopped);
    // Moves the agent (and its transform) to the mesh point near `position`
    // with no velocity and no destination; false when that is off the mesh,
    // where the agent then waits as if placed there.
    bool Warp(const Vec3& position);
    bool IsOnNavMesh() const { return _slot >= 0; }

private:
    friend class NavigationSystem;

    NavigationSystem* System() const;
    CrowdAgentParams Params() const;

    mutable NavigationSystem* _system = nullptr;
    mutable bool _missingSystemReported = false;
    bool _registered = false;
    // Switched off while its object shows: a fixed obstacle in the crowd.
    bool _frozen = false;
    bool _hasDestination = false;
    bool _stopped = false;
    bool _offMeshReported = false;
    bool _closing = false;  // within a few radii of its destination
    int _slot = -1;         // in the crowd, -1 when not attached
    CrowdAgentParams _pushed;
    Vec3 _destination{0.0f};
    std::uint64_t _destinationPolygon = 0;
    Vec3 _velocity{0.0f};
    // The planned way to the destination, and how far along it the crowd's
    // current target (the end of this leg) lies.
    std::vector<Vec3> _route;
    float _routeLength = 0.0f;
    float _legEnd = 0.0f;
    bool _finalLeg = true;
};

}  // namespace platform
