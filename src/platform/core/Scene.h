#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Ref.h"
#include "platform/core/RoutineScheduler.h"

namespace platform {

class Engine;

// A scene owns its objects (in creation order), the order in which their
// components run, the pending destructions and the routines of its
// components. Destroying the scene destroys every object in it, with
// OnDisable and OnDestroy, so every Ref into it reads empty afterwards.
class Scene {
public:
    Scene(Engine& engine, int buildIndex, std::string name);
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    Engine& GetEngine() const { return _engine; }
    int BuildIndex() const { return _buildIndex; }
    const std::string& Name() const { return _name; }

    GameObject* CreateObject(std::string name, GameObject* parent = nullptr);

    // At the end of this frame, or once `delaySeconds` of game time have passed.
    void Destroy(GameObject* object, double delaySeconds = 0.0);
    void Destroy(Component* component, double delaySeconds = 0.0);

    // First match in creation order among active objects (or all, when asked).
    GameObject* Find(const std::string& name, bool includeInactive = false) const;
    GameObject* FindWithTag(const std::string& tag) const;
    std::vector<GameObject*> FindAllWithTag(const std::string& tag) const;
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& object : _objects) {
            if (!object->_destroyPending && (includeInactive || object->ActiveInHierarchy())) {
                if (T* found = object->GetComponent<T>()) {
                    return found;
                }
            }
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> found;
        for (const auto& object : _objects) {
            if (!object->_destroyPending && (includeInactive || object->ActiveInHierarchy())) {
                for (T* c : object->GetComponents<T>()) {
                    found.push_back(c);
                }
            }
        }
        return found;
    }
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return _objects; }
    std::vector<GameObject*> RootObjects() const;

    RoutineScheduler& Routines() { return _routines; }

    // While a batch is open, new components wait with Awake until the batch
    // closes (so a loaded file's references are all set first); then each
    // runs Awake and OnEnable in creation order. Batches nest.
    void BeginBatch();
    void EndBatch();
    // Closes a batch whose build failed: its components never wake.
    void AbandonBatch() { _batches.pop_back(); }

    // Frame steps, in the order the engine calls them.
    void RunStarts();
    void RunUpdates();
    void RunLateUpdates();
    void RunDestructions();

    // Hook plumbing for GameObject and Component.
    void RegisterComponent(Component& component);
    void ActivationChanged(Component& component, bool active);
    void CallHook(Component& component, const char* hook, void (Component::*method)());
    void ReportException(const std::string& where, const std::exception& e);

private:
    // False for a component that must wait while the game is paused.
    bool RunsNow(const Component& component) const;
    void Awaken(Component& component);
    void MarkDestroyPending(GameObject& object);
    void DestroyNow(GameObject& object, std::vector<const void*>& freed);
    void RetireComponent(Component& component);
    void MergeNewComponents();

    struct Delayed {
        Handle target;
        bool isObject;
        double due;
    };

    Engine& _engine;
    int _buildIndex;
    std::string _name;
    RoutineScheduler _routines;
    std::vector<std::unique_ptr<GameObject>> _objects;
    std::vector<Component*> _updateList;     // by execution order, then creation
    std::vector<Component*> _updateHooks;    // the part of _updateList that has an Update
    std::vector<Component*> _lateHooks;      // ... and a LateUpdate
    std::vector<Component*> _newComponents;  // join _updateList before the next Start step
    std::vector<std::vector<Component*>> _batches;
    std::vector<Ref<GameObject>> _pendingObjects;
    std::vector<Ref<Component>> _pendingComponents;
    std::vector<Delayed> _delayed;
    std::uint64_t _nextSequence = 1;
    bool _tearingDown = false;
    bool _startScanNeeded = false;  // something may be waiting for its Start
};

}  // namespace platform
