#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

// The animation state of a figure, kept headless: named bools, floats and
// triggers, a speed and the on/off switch (the component's enabled flag).
// A renderer reads it to pose the figure procedurally; nothing here moves a
// bone.
//
// CurrentState() is the first name in `states` whose bool is set (with no
// `states`, the first set bool in name order), else `defaultState`.
// StateTime() counts seconds of game time in that state, times speed; it
// restarts when the state changes and stands still while the animator is off.
//
// Triggers are one-shots (a shot, a fall): the pose code takes one with
// ConsumeTrigger, which answers true once. A trigger nobody consumed lapses
// when the second frame after the one it was set in begins, so a renderer
// that draws after every frame sees it once, whether it was set during a
// frame or between two, and it cannot fire long after the fact.
class Animator : public Component {
public:
    FREEZESHOT_COMPONENT(Animator)

    void DescribeFields(FieldVisitor& fields) override;
    void Awake() override;
    void Update() override;

    void SetBool(const std::string& name, bool value);
    // False for a bool never set.
    bool GetBool(const std::string& name) const;
    void SetFloat(const std::string& name, float value);
    // Zero for a float never set.
    float GetFloat(const std::string& name) const;

    void SetTrigger(const std::string& name);
    void ResetTrigger(const std::string& name);
    // Looks without consuming.
    bool IsTriggerSet(const std::string& name) const;
    bool ConsumeTrigger(const std::string& name);
    // The live triggers, in name order.
    std::vector<std::string> PendingTriggers() const;

    const std::string& CurrentState() const { return _state; }
    float StateTime() const { return _stateTime; }

    float Speed() const { return speed; }
    void SetSpeed(float value) { speed = value; }

    float speed = 1.0f;
    std::vector<std::string> states;
    std::string defaultState = "Idle";

private:
    bool TriggerLive(std::int64_t setInFrame) const;
    void RefreshState();

    std::map<std::string, bool> _bools;
    std::map<std::string, float> _floats;
    std::map<std::string, std::int64_t> _triggers;  // the frame count when set
    std::string _state;
    float _stateTime = 0.0f;
};

}  // namespace platform
