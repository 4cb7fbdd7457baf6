#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "platform/core/EngineSystem.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/navigation/CrowdSettings.h"

namespace platform {

class NavCrowd;
class NavMesh;
class NavMeshAgent;
class NavMeshSurface;
class Transform;
struct NavPoint;

// Runs the scene's agents over the scene's nav mesh. In the physics step
// (before physics, so rag-doll bodies follow this frame's poses) it updates
// the crowd by the frame time and writes the agents' positions and headings
// to their transforms. Agents are kept, attached and stepped in the order they
// were first switched on, so equal scenes move alike run after run. A paused
// game (no frame time) moves nobody. Everything is dropped when the scene
// unloads.
class NavigationSystem : public EngineSystem {
public:
    NavigationSystem();
    ~NavigationSystem() override;

    int Order() const override { return 10; }
    void PhysicsStep(Engine& engine, float dt) override;
    void SceneUnloading(Scene& scene) override;

    const CrowdSettings& GetCrowdSettings() const { return _settings; }
    // Takes effect at the next step; a new initial capacity only when the crowd is next made.
    void SetCrowdSettings(const CrowdSettings& settings);

    // The surface whose mesh agents use (built first if it is pending), or null.
    NavMeshSurface* ActiveSurface();
    bool HasNavMesh() { return CurrentMesh() != nullptr; }
    // The mesh point nearest `point`, if no farther than `maxDistance`.
    std::optional<Vec3> SamplePosition(const Vec3& point, float maxDistance);
    // Corners of the shortest path from the mesh point near `from` to the one
    // nearest `to` (or as near as can be reached), both ends included; empty
    // when `from` is off the mesh or there is none.
    std::vector<Vec3> FindPath(const Vec3& from, const Vec3& to);
    // Agents steering as in a crush now (CrowdSettings::denseNeighbours): for tests and tools.
    int CrowdedAgents() const;

private:
    friend class NavMeshAgent;
    friend class NavMeshSurface;

    void AgentEnabled(NavMeshAgent& agent);
    void AgentDisabled(NavMeshAgent& agent);
    void AgentDestroyed(NavMeshAgent& agent);
    bool SetDestination(NavMeshAgent& agent, const Vec3& target);
    void StoppedChanged(NavMeshAgent& agent);
    bool Warp(NavMeshAgent& agent, const Vec3& position);
    float RemainingDistance(const NavMeshAgent& agent) const;
    void SurfaceEnabled(NavMeshSurface& surface);
    void SurfaceDisabled(NavMeshSurface& surface);

    // Builds a pending mesh and moves the crowd onto the active surface's mesh.
    NavMesh* CurrentMesh();
    void SyncAgents();
    bool Attach(NavMeshAgent& agent);
    void Detach(NavMeshAgent& agent);
    void DropCrowd();
    void MakeCrowd(NavMeshSurface& surface, int capacity);
    bool RequestDestination(NavMeshAgent& agent);
    bool ReachableTarget(const NavMeshAgent& agent, const Vec3& target, NavPoint& out) const;
    bool PlanRoute(NavMeshAgent& agent, const NavPoint& destination);
    bool RequestLeg(NavMeshAgent& agent, float progress);
    static Vec3 PointAlongRoute(const NavMeshAgent& agent, float distance);
    void Settle(NavMeshAgent& agent);
    // The world frame of a parent of agents, worked out once for all the
    // agents under it (usually all of them are under one) instead of once
    // per agent and call, with Transform's own arithmetic: the same poses.
    struct ParentFrame {
        const Transform* parent = nullptr;
        Mat4 inverse{1.0f};
        Quat rotation = IdentityQuat();
        Quat inverseRotation = IdentityQuat();
    };
    void StepAgent(NavMeshAgent& agent, float dt, ParentFrame& frame);

    CrowdSettings _settings;
    bool _settingsChanged = false;
    std::vector<Ref<NavMeshSurface>> _surfaces;  // switched on, oldest first
    std::vector<Ref<NavMeshAgent>> _agents;      // in the order they were first switched on
    std::unique_ptr<NavCrowd> _crowd;
};

}  // namespace platform
