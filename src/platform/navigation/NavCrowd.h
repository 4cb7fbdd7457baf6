#pragma once

#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/navigation/CrowdAgentParams.h"
#include "platform/navigation/CrowdSettings.h"
#include "platform/navigation/NavMesh.h"

class dtCrowd;

namespace platform {

// A DetourCrowd running on one mesh: slots of agents that steer along their
// paths and around each other. Internal to the navigation folder; the system
// maps agents to slots. Slots are handed out lowest first, so the same adds
// and removes give the same slots, and the crowd updates them in slot order.
class NavCrowd {
public:
    // Valid() is false when Detour could not set the crowd up.
    NavCrowd(std::shared_ptr<NavMesh> mesh, int capacity, float maxAgentRadius,
             const CrowdSettings& settings);
    NavCrowd(const NavCrowd&) = delete;
    NavCrowd& operator=(const NavCrowd&) = delete;
    ~NavCrowd();

    bool Valid() const { return _crowd != nullptr; }
    int Capacity() const { return _capacity; }
    const std::shared_ptr<NavMesh>& Mesh() const { return _mesh; }

    // Agent parameters depend on the settings too: push every agent's again after this.
    void ApplySettings(const CrowdSettings& settings);

    // The slot, or -1 when the crowd is full.
    int Add(const NavPoint& at, const CrowdAgentParams& params);
    void Remove(int slot);
    void SetParams(int slot, const CrowdAgentParams& params);
    bool RequestTarget(int slot, const NavPoint& target);
    // Drops the target; the agent slows down at its acceleration.
    void ResetTarget(int slot);
    // Puts the agent at `at` with no velocity and no target.
    void Place(int slot, const NavPoint& at);

    void Update(float dt);

    Vec3 Position(int slot) const;
    // The polygon the agent stands in.
    dtPolyRef Polygon(int slot) const;
    Vec3 Velocity(int slot) const;
    // The whole path is planned and being followed (not a first guess while
    // the planner's queue catches up).
    bool PathReady(int slot) const;
    // The planner gave up (the agent's polygon or the target's went away).
    bool PathFailed(int slot) const;
    // Along the next corners of the path, then straight on to its end; only
    // meaningful once PathReady.
    float RemainingDistance(int slot) const;

    // Agents in a crush now (CrowdSettings::denseNeighbours), for tests and tools.
    int DenseCount() const;

private:
    struct Slot {
        CrowdAgentParams params;
        bool dense = false;
    };

    // Moves agents into a crush by how many neighbours they found at the
    // last update, and out of it by a count at their usual reach (theirs is
    // shorter in a crush), and pushes the parameters that go with it.
    void SortDensity();
    int NeighboursWithin(int slot, float reach) const;
    void Push(int slot);

    std::shared_ptr<NavMesh> _mesh;
    dtCrowd* _crowd = nullptr;
    int _capacity = 0;
    CrowdSettings _settings;
    std::vector<Slot> _slots;
    unsigned _updates = 0;
};

}  // namespace platform
