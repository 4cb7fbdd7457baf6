#include "platform/navigation/NavigationSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Transform.h"
#include "platform/navigation/NavCrowd.h"
#include "platform/navigation/NavMesh.h"
#include "platform/navigation/NavMeshAgent.h"
#include "platform/navigation/NavMeshSurface.h"

namespace platform {

namespace {

// The crowd slows agents in proportion to what is left within two radii, so
// with no stopping distance they would creep toward the end for ever.
constexpr float kArrivalSlack = 0.05f;
// Within this many radii of its destination an agent walks straight in.
constexpr float kClosingRadii = 4.0f;
// How far a destination may lie off the mesh and still find its nearest point.
constexpr float kDestinationReach = 1000.0f;
// Slower than this, the heading is noise.
constexpr float kTurnMinSpeed = 0.01f;
// A frozen agent whose transform was moved this far (across the ground) by
// someone else is put where it now stands.
constexpr float kMovedDistance = 1e-3f;

// An agent must stand about on the mesh to join it: within two radii of an
// edge (walls are eroded by a radius), and within its height of the floor.
Vec3 PlacementExtents(const NavMeshAgent& agent) {
    const float across = std::max(2.0f * agent.radius, 0.5f);
    return {across, std::max(agent.height, 1.0f), across};
}

// Hidden or dying agents leave the crowd; switched-off ones stay in it.
bool BelongsInCrowd(const NavMeshAgent& agent) {
    return agent.GetGameObject().ActiveInHierarchy() && !agent.DestroyPending();
}

std::string FormatPoint(const Vec3& p) {
    char text[96];
    std::snprintf(text, sizeof(text), "(%.2f, %.2f, %.2f)", static_cast<double>(p.x),
                  static_cast<double>(p.y), static_cast<double>(p.z));
    return text;
}

template <class T>
void EraseRef(std::vector<Ref<T>>& refs, const T& object) {
    const Handle handle = object.GetHandle();
    std::erase_if(refs, [handle](const Ref<T>& ref) { return ref.GetHandle() == handle; });
}

}  // namespace

NavigationSystem::NavigationSystem() = default;
NavigationSystem::~NavigationSystem() = default;

void NavigationSystem::SetCrowdSettings(const CrowdSettings& settings) {
    _settings = settings;
    _settingsChanged = true;
}

NavMeshSurface* NavigationSystem::ActiveSurface() {
    std::erase_if(_surfaces, [](const Ref<NavMeshSurface>& ref) { return !ref; });
    if (_surfaces.empty()) {
        return nullptr;
    }
    NavMeshSurface* surface = _surfaces.back().Get();
    if (surface->_needsBuild) {
        surface->Build();
    }
    return surface;
}

NavMesh* NavigationSystem::CurrentMesh() {
    NavMeshSurface* surface = ActiveSurface();
    NavMesh* mesh = surface != nullptr ? surface->_mesh.get() : nullptr;
    if (_crowd && _crowd->Mesh().get() == mesh) {
        return mesh;
    }
    DropCrowd();
    if (mesh != nullptr) {
        int wanted = 0;
        for (const auto& ref : _agents) {
            if (ref && BelongsInCrowd(*ref)) {
                ++wanted;
            }
        }
        MakeCrowd(*surface, std::max(_settings.initialCapacity, wanted));
    }
    return mesh;
}

void NavigationSystem::MakeCrowd(NavMeshSurface& surface, int capacity) {
    // The crowd sizes its neighbour grid by the largest radius; the mesh's
    // own stands in for agents that are still to come.
    float maxRadius = surface.agentRadius;
    for (const auto& ref : _agents) {
        if (ref) {
            maxRadius = std::max(maxRadius, ref->radius);
        }
    }
    _crowd = std::make_unique<NavCrowd>(surface._mesh, capacity, maxRadius, _settings);
    _settingsChanged = false;
    if (!_crowd->Valid()) {
        _crowd.reset();
        surface.GetLog().Error("NavMeshSurface on '" + surface.Name() +
                               "': Detour could not make a crowd of " + std::to_string(capacity) + " agents");
    }
}

void NavigationSystem::DropCrowd() {
    for (const auto& ref : _agents) {
        if (NavMeshAgent* agent = ref.Get()) {
            agent->_slot = -1;
            agent->_velocity = Vec3(0.0f);
        }
    }
    _crowd.reset();
}

bool NavigationSystem::Attach(NavMeshAgent& agent) {
    if (agent._slot >= 0) {
        return true;
    }
    NavMesh* mesh = CurrentMesh();
    if (mesh == nullptr || !_crowd || !agent._registered || !BelongsInCrowd(agent)) {
        return false;
    }
    const Vec3 position = agent.GetTransform().Position();
    NavPoint at;
    if (!mesh->Nearest(position, PlacementExtents(agent), at)) {
        if (!agent._offMeshReported) {
            agent._offMeshReported = true;
            agent.GetLog().Warning("NavMeshAgent on '" + agent.Name() + "' is off the nav mesh at " +
                                   FormatPoint(position) + " and waits there");
        }
        return false;
    }
    agent._offMeshReported = false;
    agent._pushed = agent.Params();
    agent._slot = _crowd->Add(at, agent._pushed);
    if (agent._slot < 0) {
        // Full: a bigger crowd takes everyone again, in their order, this one included.
        const int capacity = _crowd->Capacity() * 2;
        DropCrowd();
        MakeCrowd(*ActiveSurface(), capacity);
        SyncAgents();
        return agent._slot >= 0;
    }
    if (agent._hasDestination && !agent._stopped && !agent._frozen) {
        RequestDestination(agent);
    }
    return true;
}

void NavigationSystem::Detach(NavMeshAgent& agent) {
    if (agent._slot >= 0 && _crowd) {
        _crowd->Remove(agent._slot);
    }
    agent._slot = -1;
    agent._velocity = Vec3(0.0f);
}

void NavigationSystem::SyncAgents() {
    std::erase_if(_agents, [](const Ref<NavMeshAgent>& ref) { return !ref; });
    if (!_crowd) {
        return;
    }
    // Leavers first, so their slots are free for those joining.
    for (const auto& ref : _agents) {
        if (ref->_slot >= 0 && !BelongsInCrowd(*ref)) {
            Detach(*ref);
        }
    }
    for (size_t i = 0; i < _agents.size() && _crowd; ++i) {
        NavMeshAgent& agent = *_agents[i];
        if (agent._slot < 0 && BelongsInCrowd(agent)) {
            Attach(agent);
        }
    }
}

bool NavigationSystem::ReachableTarget(const NavMeshAgent& agent, const Vec3& target, NavPoint& out) const {
    const NavMesh& mesh = *_crowd->Mesh();
    if (!mesh.NearestWithin(target, kDestinationReach, out)) {
        return false;
    }
    // Detour would settle for wherever its search got nearest to a point it
    // cannot reach; the nearest point it can reach is on the agent's island.
    const int island = mesh.IslandOf(_crowd->Polygon(agent._slot));
    return mesh.IslandOf(out.polygon) == island || mesh.NearestOnIsland(target, island, out);
}

bool NavigationSystem::RequestDestination(NavMeshAgent& agent) {
    NavPoint target;
    if (!_crowd || agent._slot < 0 || !ReachableTarget(agent, agent._destination, target) ||
        !PlanRoute(agent, target)) {
        agent._hasDestination = false;
        return false;
    }
    return true;
}

bool NavigationSystem::PlanRoute(NavMeshAgent& agent, const NavPoint& destination) {
    const NavPoint from{_crowd->Position(agent._slot), _crowd->Polygon(agent._slot)};
    agent._route = _crowd->Mesh()->FindPath(from, destination);
    if (agent._route.size() < 2 || glm::length(agent._route.back() - destination.position) > 0.01f) {
        // No plan, or one cut short: the crowd finds its own way there.
        agent._route = {from.position, destination.position};
    }
    agent._routeLength = 0.0f;
    for (size_t i = 1; i < agent._route.size(); ++i) {
        agent._routeLength += glm::length(agent._route[i] - agent._route[i - 1]);
    }
    agent._destination = destination.position;
    agent._destinationPolygon = destination.polygon;
    return RequestLeg(agent, 0.0f);
}

bool NavigationSystem::RequestLeg(NavMeshAgent& agent, float progress) {
    const float end = progress + _settings.legLength;
    NavPoint target{agent._destination, static_cast<dtPolyRef>(agent._destinationPolygon)};
    agent._finalLeg = true;
    agent._legEnd = agent._routeLength;
    if (_settings.legLength > 0.0f && end < agent._routeLength) {
        NavPoint along;
        if (_crowd->Mesh()->Nearest(PointAlongRoute(agent, end), Vec3(0.5f, 1.0f, 0.5f), along)) {
            target = along;
            agent._finalLeg = false;
            agent._legEnd = end;
        }
    }
    if (!_crowd->RequestTarget(agent._slot, target)) {
        agent._hasDestination = false;
        return false;
    }
    return true;
}

// Where its transform stands, still and with no target, under its present
// parameters (frozen or running).
void NavigationSystem::Settle(NavMeshAgent& agent) {
    NavPoint at;
    if (!_crowd->Mesh()->Nearest(agent.GetTransform().Position(), PlacementExtents(agent), at)) {
        Detach(agent);
        return;
    }
    _crowd->Place(agent._slot, at);
    agent._pushed = agent.Params();
    _crowd->SetParams(agent._slot, agent._pushed);
}

void NavigationSystem::AgentEnabled(NavMeshAgent& agent) {
    if (!agent._registered) {
        agent._registered = true;
        _agents.emplace_back(&agent);
    }
    agent._frozen = false;
    agent._hasDestination = false;
    agent._closing = false;
    agent._velocity = Vec3(0.0f);
    if (agent._slot >= 0 && _crowd) {
        // Out of the freeze, from where it stands now (someone may have moved it).
        Settle(agent);
    }
}

void NavigationSystem::AgentDisabled(NavMeshAgent& agent) {
    if (!agent._registered) {
        return;
    }
    agent._frozen = true;
    agent._hasDestination = false;
    agent._closing = false;
    agent._velocity = Vec3(0.0f);
    if (!BelongsInCrowd(agent)) {
        Detach(agent);
    } else if (agent._slot >= 0 && _crowd) {
        Settle(agent);
    }
}

void NavigationSystem::AgentDestroyed(NavMeshAgent& agent) {
    if (!agent._registered) {
        return;
    }
    Detach(agent);
    agent._registered = false;
    EraseRef(_agents, agent);
}

bool NavigationSystem::SetDestination(NavMeshAgent& agent, const Vec3& target) {
    if (!agent.IsActiveAndEnabled() || agent.DestroyPending() || !Attach(agent)) {
        return false;
    }
    NavPoint point;
    if (!ReachableTarget(agent, target, point)) {
        return false;
    }
    agent._destination = point.position;
    agent._destinationPolygon = point.polygon;
    agent._hasDestination = true;
    agent._closing = false;
    return agent._stopped || PlanRoute(agent, point);
}

void NavigationSystem::StoppedChanged(NavMeshAgent& agent) {
    if (agent._slot < 0 || !_crowd || !agent._hasDestination) {
        return;
    }
    if (agent._stopped) {
        _crowd->ResetTarget(agent._slot);
    } else {
        RequestDestination(agent);
    }
}

bool NavigationSystem::Warp(NavMeshAgent& agent, const Vec3& position) {
    agent._hasDestination = false;
    agent._velocity = Vec3(0.0f);
    agent._offMeshReported = false;
    agent.GetTransform().SetPosition(position);
    NavMesh* mesh = CurrentMesh();
    if (agent._slot >= 0 && mesh != nullptr) {
        NavPoint at;
        if (mesh->Nearest(position, PlacementExtents(agent), at)) {
            _crowd->Place(agent._slot, at);
            agent.GetTransform().SetPosition(at.position);
            return true;
        }
        Detach(agent);
    }
    if (!Attach(agent)) {
        return false;
    }
    agent.GetTransform().SetPosition(_crowd->Position(agent._slot));
    return true;
}

float NavigationSystem::RemainingDistance(const NavMeshAgent& agent) const {
    if (!agent._hasDestination) {
        return 0.0f;
    }
    if (agent._slot < 0 || !_crowd || agent._stopped) {
        return glm::length(agent._destination - agent.GetTransform().Position());
    }
    const float beyondLeg = agent._routeLength - agent._legEnd;
    if (_crowd->PathReady(agent._slot)) {
        return _crowd->RemainingDistance(agent._slot) + beyondLeg;
    }
    // The leg was asked for and is not planned yet.
    return glm::length(PointAlongRoute(agent, agent._legEnd) - agent.GetTransform().Position()) + beyondLeg;
}

Vec3 NavigationSystem::PointAlongRoute(const NavMeshAgent& agent, float distance) {
    const std::vector<Vec3>& route = agent._route;
    for (size_t i = 1; i < route.size(); ++i) {
        const float segment = glm::length(route[i] - route[i - 1]);
        if (distance <= segment && segment > 0.0f) {
            return glm::mix(route[i - 1], route[i], distance / segment);
        }
        distance -= segment;
    }
    return route.empty() ? agent._destination : route.back();
}

void NavigationSystem::SurfaceEnabled(NavMeshSurface& surface) {
    EraseRef(_surfaces, surface);
    _surfaces.emplace_back(&surface);
}

void NavigationSystem::SurfaceDisabled(NavMeshSurface& surface) {
    EraseRef(_surfaces, surface);
    if (_crowd && surface._mesh && _crowd->Mesh() == surface._mesh) {
        // Its mesh goes with it; the next step moves everyone to the surface
        // before it, if there is one.
        DropCrowd();
    }
}

void NavigationSystem::SceneUnloading(Scene& scene) {
    (void)scene;
    for (const auto& ref : _agents) {
        if (NavMeshAgent* agent = ref.Get()) {
            agent->_registered = false;
            agent->_frozen = false;
            agent->_hasDestination = false;
            agent->_slot = -1;
            agent->_velocity = Vec3(0.0f);
        }
    }
    _agents.clear();
    _surfaces.clear();
    _crowd.reset();
}

std::optional<Vec3> NavigationSystem::SamplePosition(const Vec3& point, float maxDistance) {
    NavMesh* mesh = CurrentMesh();
    NavPoint found;
    if (mesh == nullptr || !mesh->NearestWithin(point, maxDistance, found)) {
        return std::nullopt;
    }
    return found.position;
}

std::vector<Vec3> NavigationSystem::FindPath(const Vec3& from, const Vec3& to) {
    NavMesh* mesh = CurrentMesh();
    NavPoint start;
    NavPoint end;
    if (mesh == nullptr || !mesh->Nearest(from, Vec3(1.0f, 2.0f, 1.0f), start) ||
        !mesh->NearestWithin(to, kDestinationReach, end)) {
        return {};
    }
    return mesh->FindPath(start, end);
}

int NavigationSystem::CrowdedAgents() const {
    return _crowd ? _crowd->DenseCount() : 0;
}

void NavigationSystem::PhysicsStep(Engine& engine, float dt) {
    (void)engine;
    if (CurrentMesh() == nullptr || !_crowd) {
        return;
    }
    const bool pushAll = _settingsChanged;
    if (_settingsChanged) {
        _crowd->ApplySettings(_settings);
        _settingsChanged = false;
    }
    SyncAgents();
    if (!_crowd || dt <= 0.0f) {
        return;
    }
    for (const auto& ref : _agents) {
        NavMeshAgent& agent = *ref;
        if (agent._slot < 0) {
            continue;
        }
        if (agent._frozen) {
            const Vec3 stands = agent.GetTransform().Position();
            const Vec3 held = _crowd->Position(agent._slot);
            if (std::hypot(stands.x - held.x, stands.z - held.z) > kMovedDistance) {
                Settle(agent);
            }
        }
        if (agent._slot >= 0 && (pushAll || agent.Params() != agent._pushed)) {
            agent._pushed = agent.Params();
            _crowd->SetParams(agent._slot, agent._pushed);
        }
    }
    _crowd->Update(dt);
    ParentFrame frame;
    for (const auto& ref : _agents) {
        if (ref->_slot >= 0 && !ref->_frozen) {
            StepAgent(*ref, dt, frame);
        }
    }
}

void NavigationSystem::StepAgent(NavMeshAgent& agent, float dt, ParentFrame& frame) {
    const int slot = agent._slot;
    Transform& transform = agent.GetTransform();
    const Transform* parent = transform.Parent();
    if (parent != nullptr && parent != frame.parent) {
        frame.parent = parent;
        frame.inverse = glm::inverse(parent->LocalToWorld());
        frame.rotation = parent->Rotation();
        frame.inverseRotation = glm::inverse(frame.rotation);
    }
    const Vec3 position = _crowd->Position(slot);
    if (parent != nullptr) {
        transform.SetLocalPosition(Vec3(frame.inverse * Vec4(position, 1.0f)));
    } else {
        transform.SetPosition(position);
    }
    const Vec3 velocity = _crowd->Velocity(slot);
    agent._velocity = velocity;
    if (std::hypot(velocity.x, velocity.z) > kTurnMinSpeed) {
        const Vec3 forward = parent != nullptr
                                 ? glm::normalize(frame.rotation * transform.LocalRotation()) * kForward
                                 : transform.Forward();
        const float heading = glm::degrees(std::atan2(forward.x, forward.z));
        const float wanted = glm::degrees(std::atan2(velocity.x, velocity.z));
        const float turn = agent.angularSpeed > 0.0f ? agent.angularSpeed * dt : 360.0f;
        const float delta = std::clamp(DeltaAngle(heading, wanted), -turn, turn);
        const Quat rotation = AngleAxis(heading + delta, kUp);
        if (parent != nullptr) {
            transform.SetLocalRotation(frame.inverseRotation * rotation);  // normalized there
        } else {
            transform.SetRotation(rotation);
        }
    }
    // An agent that carries others moved their parent's frame.
    if (frame.parent != nullptr && frame.parent->IsChildOf(transform)) {
        frame.parent = nullptr;
    }
    agent._closing = false;
    if (!agent._hasDestination || agent._stopped) {
        return;
    }
    if (_crowd->PathFailed(slot)) {
        agent._hasDestination = false;
        return;
    }
    if (!_crowd->PathReady(slot)) {
        return;
    }
    const float remaining = _crowd->RemainingDistance(slot);
    if (!agent._finalLeg) {
        if (remaining < 0.5f * _settings.legLength) {
            RequestLeg(agent, agent._legEnd - remaining);
        }
        return;
    }
    if (remaining <= std::max(agent.stoppingDistance, kArrivalSlack)) {
        // An agent left holding its target pushes back at whoever passes it.
        _crowd->ResetTarget(slot);
        agent._hasDestination = false;
    } else {
        agent._closing = remaining <= kClosingRadii * agent.radius;
    }
}

}  // namespace platform
