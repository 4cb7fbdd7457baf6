#pragma once

#include <functional>
#include <string>
#include <type_traits>

#include "platform/core/FieldVisitor.h"
#include "platform/core/Object.h"
#include "platform/core/Ref.h"
#include "platform/core/Routine.h"

namespace platform {

class Collider;
class Engine;
class FieldVisitor;
class GameObject;
class Log;
class PrefsStore;
class Random;
class Scene;
class Time;
class Trace;
class Transform;

// Declares a component's registered type name. Put it in the public part of
// every component class: FREEZESHOT_COMPONENT(GeneralManager)
#define FREEZESHOT_COMPONENT(Name)                       \
    static constexpr const char* StaticTypeName = #Name; \
    const char* TypeName() const override {              \
        return StaticTypeName;                           \
    }                                                    \
    unsigned FrameHooks() const override {               \
        return ::platform::FrameHooksOf<Name>();         \
    }

// The base of every behaviour. Hooks run only while the component is enabled
// and its object is active in the hierarchy, Awake aside (it runs once, on
// creation, after the fields are set). Destroyed components get OnDisable (if
// they were enabled and active) and OnDestroy at the end of the frame (step 8).
class Component : public Object, public FieldOwner {
public:
    Component() = default;
    ~Component() override = default;

    const char* TypeName() const override = 0;
    // Lower runs first in Start, Update and LateUpdate; ties in creation order.
    virtual int ExecutionOrder() const { return 0; }
    // While the game is paused only components that answer true here start
    // and update (the pause panel itself); every other one, with its
    // routines and the physics, waits for game time to move again.
    virtual bool RunsWhilePaused() const { return false; }
    void DescribeFields(FieldVisitor& fields) override;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnTriggerEnter(Collider& other) { (void)other; }
    virtual void OnDestroy() {}

    // Which of Update and LateUpdate the type overrides (kUpdateHook,
    // kLateUpdateHook), so the scene's per-frame loops skip the thousands of
    // colliders and bodies that have neither. FREEZESHOT_COMPONENT fills it in.
    static constexpr unsigned kUpdateHook = 1;
    static constexpr unsigned kLateUpdateHook = 2;
    virtual unsigned FrameHooks() const { return kUpdateHook | kLateUpdateHook; }

    GameObject& GetGameObject() const { return *_gameObject; }
    Transform& GetTransform() const;
    Scene& GetScene() const;
    Engine& GetEngine() const;
    const std::string& Name() const;

    bool Enabled() const { return _enabled; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    bool Started() const { return _started; }
    // Destroy() was called on it or its object; it runs no more hooks.
    bool DestroyPending() const { return _destroyPending; }

    // Runs the routine now up to its first wait; it ends with this component
    // or when its object is hidden.
    RoutineId StartRoutine(Routine routine);
    void StopRoutine(RoutineId id);
    void StopAllRoutines();
    // Calls `action` after `seconds` of game time, under the same rules as a routine.
    RoutineId Invoke(std::function<void()> action, double seconds);

    // Shortcuts to the engine's services.
    Time& GetTime() const;
    Random& GetRandom() const;
    Log& GetLog() const;
    Trace& GetTrace() const;
    PrefsStore& GetPrefs() const;

    template <class T>
    T* GetComponent() const;

    // Where its fields were read ("scenes/game.json: /objects/3/components/0"),
    // for a problem found only once the game runs; empty when built in code.
    const std::string& DataOrigin() const { return _dataOrigin; }
    void SetDataOrigin(std::string origin) { _dataOrigin = std::move(origin); }

private:
    friend class GameObject;
    friend class Scene;

    GameObject* _gameObject = nullptr;
    std::uint64_t _sequence = 0;  // creation order within the scene
    bool _enabled = true;
    bool _awoken = false;
    bool _started = false;
    bool _enabledCalled = false;  // OnEnable ran without a matching OnDisable
    bool _destroyPending = false;
    bool _inUpdateList = false;
    std::string _dataOrigin;
};

// A type overrides a hook when naming it through the type gives a member of
// some class other than Component.
template <class T>
constexpr unsigned FrameHooksOf() {
    unsigned hooks = 0;
    if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) {
        hooks |= Component::kUpdateHook;
    }
    if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) {
        hooks |= Component::kLateUpdateHook;
    }
    return hooks;
}

}  // namespace platform
