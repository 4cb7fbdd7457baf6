#include "platform/navigation/NavCrowd.h"

#include <algorithm>

#include <DetourCommon.h>
#include <DetourCrowd.h>
#include <DetourProximityGrid.h>

namespace platform {

namespace {

// Reaches no one, so a frozen agent gathers no neighbours and nothing pushes
// it; others still find it, since they search with their own reach.
constexpr float kFrozenReach = 0.01f;

// Obstacle avoidance parameter sets of the crowd.
constexpr unsigned char kOpenAvoidance = 0;
constexpr unsigned char kDenseAvoidance = 1;

dtCrowdAgentParams ToDetour(const CrowdAgentParams& params, const CrowdSettings& settings, bool dense) {
    dtCrowdAgentParams out{};
    out.radius = params.radius;
    out.height = params.height;
    out.obstacleAvoidanceType = dense ? kDenseAvoidance : kOpenAvoidance;
    out.queryFilterType = 0;
    out.userData = nullptr;
    if (params.frozen) {
        out.maxSpeed = 0.0f;
        out.maxAcceleration = 0.0f;
        out.collisionQueryRange = kFrozenReach;
        out.pathOptimizationRange = kFrozenReach;
        out.separationWeight = 0.0f;
        out.updateFlags = 0;
        return out;
    }
    out.maxSpeed = params.speed;
    out.maxAcceleration = params.acceleration;
    const float reach = dense ? settings.denseQueryRadii : settings.collisionQueryRadii;
    // Alone, it gathers no neighbours: nobody to dodge or be pushed off.
    out.collisionQueryRange = params.alone ? kFrozenReach : std::max(kFrozenReach, params.radius * reach);
    out.pathOptimizationRange = std::max(kFrozenReach, params.radius * settings.pathOptimizationRadii);
    out.separationWeight = settings.separationWeight;
    unsigned char flags = 0;
    if (settings.anticipateTurns) {
        flags |= DT_CROWD_ANTICIPATE_TURNS;
    }
    const int quality = dense ? std::min(settings.avoidanceQuality, settings.denseAvoidanceQuality)
                              : settings.avoidanceQuality;
    if (quality > 0 && !params.closing && !params.alone) {
        flags |= DT_CROWD_OBSTACLE_AVOIDANCE;
    }
    if (settings.separationWeight > 0.0f && !params.alone) {
        flags |= DT_CROWD_SEPARATION;
    }
    if (settings.optimizeVisibility) {
        flags |= DT_CROWD_OPTIMIZE_VIS;
    }
    if (settings.optimizeTopology) {
        flags |= DT_CROWD_OPTIMIZE_TOPO;
    }
    out.updateFlags = flags;
    return out;
}

}  // namespace

NavCrowd::NavCrowd(std::shared_ptr<NavMesh> mesh, int capacity, float maxAgentRadius,
                   const CrowdSettings& settings)
    : _mesh(std::move(mesh)),
      _capacity(std::max(1, capacity)),
      _settings(settings),
      _slots(static_cast<size_t>(_capacity)) {
    _crowd = dtAllocCrowd();
    if (_crowd != nullptr && !_crowd->init(_capacity, std::max(0.05f, maxAgentRadius), &_mesh->Detour())) {
        dtFreeCrowd(_crowd);
        _crowd = nullptr;
    }
    if (_crowd != nullptr) {
        ApplySettings(settings);
    }
}

NavCrowd::~NavCrowd() {
    dtFreeCrowd(_crowd);
}

void NavCrowd::ApplySettings(const CrowdSettings& settings) {
    _settings = settings;
    // Starts from Detour's defaults for the weights; only the sampling varies.
    dtObstacleAvoidanceParams avoidance = *_crowd->getObstacleAvoidanceParams(0);
    struct Sampling {
        unsigned char divs;
        unsigned char rings;
        unsigned char depth;
    };
    static constexpr Sampling kQualities[] = {{5, 2, 1}, {5, 2, 1}, {5, 2, 2}, {7, 2, 3}, {7, 3, 3}};
    const auto apply = [&](unsigned char index, int quality) {
        const Sampling& sampling = kQualities[std::clamp(quality, 0, 4)];
        avoidance.adaptiveDivs = sampling.divs;
        avoidance.adaptiveRings = sampling.rings;
        avoidance.adaptiveDepth = sampling.depth;
        _crowd->setObstacleAvoidanceParams(index, &avoidance);
    };
    apply(kOpenAvoidance, settings.avoidanceQuality);
    apply(kDenseAvoidance, std::min(settings.avoidanceQuality, settings.denseAvoidanceQuality));
}

int NavCrowd::Add(const NavPoint& at, const CrowdAgentParams& params) {
    const dtCrowdAgentParams detour = ToDetour(params, _settings, false);
    const int slot = _crowd->addAgent(&at.position.x, &detour);
    if (slot >= 0) {
        _slots[static_cast<size_t>(slot)] = Slot{params, false};
        // The crowd searches for the polygon again with its own small box;
        // the caller has found it already, so use that.
        Place(slot, at);
    }
    return slot;
}

void NavCrowd::Remove(int slot) {
    _crowd->removeAgent(slot);
    _slots[static_cast<size_t>(slot)] = Slot{};
}

void NavCrowd::SetParams(int slot, const CrowdAgentParams& params) {
    _slots[static_cast<size_t>(slot)].params = params;
    Push(slot);
}

void NavCrowd::Push(int slot) {
    const Slot& entry = _slots[static_cast<size_t>(slot)];
    const dtCrowdAgentParams detour = ToDetour(entry.params, _settings, entry.dense);
    _crowd->updateAgentParameters(slot, &detour);
}

void NavCrowd::SortDensity() {
    // In at `enter` neighbours; out below half as many, counted at the usual
    // reach now and then (an eighth of the crush each update, so a crush
    // costs few counts): the shorter reach of a crush may find nobody.
    constexpr unsigned kRecountEvery = 8;
    const int enter = _settings.denseNeighbours;
    ++_updates;
    for (int slot = 0; slot < _capacity; ++slot) {
        const dtCrowdAgent* agent = _crowd->getAgent(slot);
        Slot& entry = _slots[static_cast<size_t>(slot)];
        if (agent == nullptr || !agent->active) {
            continue;
        }
        bool dense = entry.dense;
        if (enter <= 0 || entry.params.frozen) {
            dense = false;
        } else if (!entry.dense) {
            dense = agent->nneis >= enter;
        } else if ((static_cast<unsigned>(slot) + _updates) % kRecountEvery == 0) {
            dense = NeighboursWithin(slot, entry.params.radius * _settings.collisionQueryRadii) >= enter / 2;
        }
        if (dense != entry.dense) {
            entry.dense = dense;
            Push(slot);
        }
    }
}

// Others about the agent within `reach`, from the crowd's grid of the last update.
int NavCrowd::NeighboursWithin(int slot, float reach) const {
    const dtCrowdAgent* agent = _crowd->getAgent(slot);
    const float* at = agent->npos;
    constexpr int kMaxIds = 32;
    unsigned short ids[kMaxIds];
    const int found = _crowd->getGrid()->queryItems(at[0] - reach, at[2] - reach, at[0] + reach,
                                                    at[2] + reach, ids, kMaxIds);
    int count = 0;
    for (int i = 0; i < found; ++i) {
        if (ids[i] == slot) {
            continue;
        }
        const float* other = _crowd->getAgent(ids[i])->npos;
        const float dx = other[0] - at[0];
        const float dz = other[2] - at[2];
        count += dx * dx + dz * dz <= reach * reach ? 1 : 0;
    }
    return count;
}

int NavCrowd::DenseCount() const {
    return static_cast<int>(
        std::count_if(_slots.begin(), _slots.end(), [](const Slot& s) { return s.dense; }));
}

bool NavCrowd::RequestTarget(int slot, const NavPoint& target) {
    return _crowd->requestMoveTarget(slot, target.polygon, &target.position.x);
}

void NavCrowd::ResetTarget(int slot) {
    _crowd->resetMoveTarget(slot);
}

void NavCrowd::Place(int slot, const NavPoint& at) {
    dtCrowdAgent* agent = _crowd->getEditableAgent(slot);
    _crowd->resetMoveTarget(slot);
    agent->corridor.reset(at.polygon, &at.position.x);
    agent->boundary.reset();
    agent->partial = false;
    agent->topologyOptTime = 0.0f;
    agent->targetReplanTime = 0.0f;
    agent->nneis = 0;
    agent->ncorners = 0;
    agent->state = DT_CROWDAGENT_STATE_WALKING;
    dtVcopy(agent->npos, &at.position.x);
    dtVset(agent->disp, 0.0f, 0.0f, 0.0f);
    dtVset(agent->dvel, 0.0f, 0.0f, 0.0f);
    dtVset(agent->nvel, 0.0f, 0.0f, 0.0f);
    dtVset(agent->vel, 0.0f, 0.0f, 0.0f);
}

void NavCrowd::Update(float dt) {
    SortDensity();
    _crowd->update(dt, nullptr);
}

Vec3 NavCrowd::Position(int slot) const {
    const float* p = _crowd->getAgent(slot)->npos;
    return {p[0], p[1], p[2]};
}

dtPolyRef NavCrowd::Polygon(int slot) const {
    return _crowd->getAgent(slot)->corridor.getFirstPoly();
}

Vec3 NavCrowd::Velocity(int slot) const {
    const float* v = _crowd->getAgent(slot)->vel;
    return {v[0], v[1], v[2]};
}

bool NavCrowd::PathReady(int slot) const {
    return _crowd->getAgent(slot)->targetState == DT_CROWDAGENT_TARGET_VALID;
}

bool NavCrowd::PathFailed(int slot) const {
    return _crowd->getAgent(slot)->targetState == DT_CROWDAGENT_TARGET_FAILED;
}

float NavCrowd::RemainingDistance(int slot) const {
    const dtCrowdAgent* agent = _crowd->getAgent(slot);
    Vec3 from(agent->npos[0], agent->npos[1], agent->npos[2]);
    float distance = 0.0f;
    for (int i = 0; i < agent->ncorners; ++i) {
        const Vec3 corner(agent->cornerVerts[i * 3], agent->cornerVerts[i * 3 + 1],
                          agent->cornerVerts[i * 3 + 2]);
        distance += glm::length(corner - from);
        from = corner;
    }
    const bool reachesEnd =
        agent->ncorners > 0 && (agent->cornerFlags[agent->ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
    if (!reachesEnd) {
        const float* end = agent->corridor.getTarget();
        distance += glm::length(Vec3(end[0], end[1], end[2]) - from);
    }
    return distance;
}

}  // namespace platform
