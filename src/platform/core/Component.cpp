#include "platform/core/Component.h"

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"

namespace platform {

void Component::DescribeFields(FieldVisitor& fields) {
    (void)fields;
}

Transform& Component::GetTransform() const {
    return _gameObject->GetTransform();
}
Scene& Component::GetScene() const {
    return _gameObject->GetScene();
}
Engine& Component::GetEngine() const {
    return GetScene().GetEngine();
}
const std::string& Component::Name() const {
    return _gameObject->Name();
}

void Component::SetEnabled(bool enabled) {
    if (_enabled == enabled) {
        return;
    }
    _enabled = enabled;
    if (_awoken && !_destroyPending && _gameObject->ActiveInHierarchy()) {
        GetScene().ActivationChanged(*this, enabled);
    }
}

bool Component::IsActiveAndEnabled() const {
    return _enabled && _gameObject->ActiveInHierarchy();
}

RoutineId Component::StartRoutine(Routine routine) {
    if (_destroyPending || !_gameObject->ActiveInHierarchy()) {
        // A hidden or dying owner could never finish it.
        return {};
    }
    return GetScene().Routines().Start(GetHandle(), std::move(routine));
}

void Component::StopRoutine(RoutineId id) {
    GetScene().Routines().Stop(id);
}
void Component::StopAllRoutines() {
    GetScene().Routines().StopAll(GetHandle());
}

namespace {
Routine InvokeLater(std::function<void()> action, double seconds) {
    co_await WaitForSeconds{seconds};
    action();
}
}  // namespace

RoutineId Component::Invoke(std::function<void()> action, double seconds) {
    return StartRoutine(InvokeLater(std::move(action), seconds));
}

Time& Component::GetTime() const {
    return GetEngine().GetTime();
}
Random& Component::GetRandom() const {
    return GetEngine().GetRandom();
}
Log& Component::GetLog() const {
    return GetEngine().GetLog();
}
Trace& Component::GetTrace() const {
    return GetEngine().GetTrace();
}
PrefsStore& Component::GetPrefs() const {
    return GetEngine().GetPrefs();
}

}  // namespace platform
