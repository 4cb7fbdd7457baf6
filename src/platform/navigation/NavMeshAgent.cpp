#include "platform/navigation/NavMeshAgent.h"

#include "platform/core/Engine.h"
#include "platform/core/Fields.h"
#include "platform/core/Log.h"
#include "platform/navigation/NavigationSystem.h"

namespace platform {

void NavMeshAgent::DescribeFields(FieldVisitor& fields) {
    fields.Field("speed", speed);
    fields.Field("acceleration", acceleration);
    fields.Field("angularSpeed", angularSpeed);
    fields.Field("radius", radius);
    fields.Field("height", height);
    fields.Field("stoppingDistance", stoppingDistance);
    fields.Field("avoidOthers", avoidOthers);
}

NavigationSystem* NavMeshAgent::System() const {
    if (_system == nullptr) {
        _system = GetEngine().GetSystem<NavigationSystem>();
        if (_system == nullptr && !_missingSystemReported) {
            _missingSystemReported = true;
            GetLog().Error("NavMeshAgent on '" + Name() +
                           "' cannot move: the engine has no NavigationSystem");
        }
    }
    return _system;
}

CrowdAgentParams NavMeshAgent::Params() const {
    return CrowdAgentParams{radius, height, speed, acceleration, _frozen, _closing, !avoidOthers};
}

void NavMeshAgent::OnEnable() {
    if (NavigationSystem* system = System()) {
        system->AgentEnabled(*this);
    }
}

void NavMeshAgent::OnDisable() {
    if (NavigationSystem* system = System()) {
        system->AgentDisabled(*this);
    }
}

void NavMeshAgent::OnDestroy() {
    if (NavigationSystem* system = System()) {
        system->AgentDestroyed(*this);
    }
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
    NavigationSystem* system = System();
    return system != nullptr && system->SetDestination(*this, target);
}

float NavMeshAgent::RemainingDistance() const {
    if (!_hasDestination) {
        return 0.0f;
    }
    NavigationSystem* system = System();
    return system != nullptr ? system->RemainingDistance(*this) : 0.0f;
}

void NavMeshAgent::SetIsStopped(bool stopped) {
    if (stopped == _stopped) {
        return;
    }
    _stopped = stopped;
    if (NavigationSystem* system = System()) {
        system->StoppedChanged(*this);
    }
}

bool NavMeshAgent::Warp(const Vec3& position) {
    NavigationSystem* system = System();
    if (system == nullptr) {
        GetTransform().SetPosition(position);
        return false;
    }
    return system->Warp(*this, position);
}

}  // namespace platform
