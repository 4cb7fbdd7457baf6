#include "platform/animation/Animator.h"

#include "platform/core/Fields.h"
#include "platform/core/Time.h"

namespace platform {

void Animator::DescribeFields(FieldVisitor& fields) {
    fields.Field("speed", speed);
    fields.Field("states", states);
    fields.Field("defaultState", defaultState);
}

void Animator::Awake() {
    // The data file may have named another default state.
    RefreshState();
}

void Animator::Update() {
    RefreshState();
    _stateTime += GetTime().DeltaTime() * speed;
}

void Animator::SetBool(const std::string& name, bool value) {
    _bools[name] = value;
    RefreshState();
}

bool Animator::GetBool(const std::string& name) const {
    auto it = _bools.find(name);
    return it != _bools.end() && it->second;
}

void Animator::SetFloat(const std::string& name, float value) {
    _floats[name] = value;
}

float Animator::GetFloat(const std::string& name) const {
    auto it = _floats.find(name);
    return it != _floats.end() ? it->second : 0.0f;
}

bool Animator::TriggerLive(std::int64_t setInFrame) const {
    return GetTime().FrameCount() <= setInFrame + 1;
}

void Animator::SetTrigger(const std::string& name) {
    _triggers[name] = GetTime().FrameCount();
}

void Animator::ResetTrigger(const std::string& name) {
    _triggers.erase(name);
}

bool Animator::IsTriggerSet(const std::string& name) const {
    auto it = _triggers.find(name);
    return it != _triggers.end() && TriggerLive(it->second);
}

bool Animator::ConsumeTrigger(const std::string& name) {
    auto it = _triggers.find(name);
    if (it == _triggers.end()) {
        return false;
    }
    const bool live = TriggerLive(it->second);
    _triggers.erase(it);
    return live;
}

std::vector<std::string> Animator::PendingTriggers() const {
    std::vector<std::string> names;
    for (const auto& [name, frame] : _triggers) {
        if (TriggerLive(frame)) {
            names.push_back(name);
        }
    }
    return names;
}

void Animator::RefreshState() {
    // Runs every frame for every figure: pick by reference, copy only on a change.
    const std::string* state = &defaultState;
    if (states.empty()) {
        for (const auto& [name, on] : _bools) {
            if (on) {
                state = &name;
                break;
            }
        }
    } else {
        for (const std::string& name : states) {
            if (GetBool(name)) {
                state = &name;
                break;
            }
        }
    }
    if (*state != _state) {
        _state = *state;
        _stateTime = 0.0f;
    }
}

}  // namespace platform
