/*
 * Runs the life cycle of a scene's components, from registration to release. A new component gets
 * Awake and OnEnable at once or when its batch closes, then joins the sorted run lists in
 * RunStarts, after which RunUpdates and RunLateUpdates call it each frame. Destroy only marks and
 * queues; RunDestructions calls the closing hooks, takes the raw pointers out of the lists and
 * then frees the memory. The flags _awoken, _enabledCalled, _started and _destroyPending on each
 * component decide which hook may still run.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <exception>

#include "platform/core/ComponentOverrides.h"
#include "platform/core/Engine.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Log.h"

namespace platform {

// The scheduler keeps references to the engine's game time and frame count, so the engine's clock
// has to outlive the scene.
Scene::Scene(Engine& engine, int buildIndex, std::string name)
    : _engine(engine),
      _buildIndex(buildIndex),
      _name(std::move(name)),
      _routines(engine.GetTime().GameTimeRef(), engine.GetTime().FrameCountRef()) {
    _routines.SetErrorHandler([this](Handle owner, std::exception_ptr error) {
        // The cast relies on routines being started with a component's handle as owner. The handle
        // may no longer resolve, hence the fallback text below.
        auto* component = static_cast<Component*>(Object::Resolve(owner));
        const std::string where = std::string("a routine of ") +
                                  (component != nullptr ? component->TypeName() : "a destroyed component");
        // Rethrowing is the way to get at the type behind an exception_ptr; it lets a DataError
        // from a routine reach ReportException just as one from a hook does.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            ReportException(where, e);
        } catch (...) {
            _engine.GetLog().Error("Exception in " + where + ": unknown exception");
        }
    });
}

Scene::~Scene() {
    // Tells DestroyNow to leave parent links alone, since the whole tree goes anyway.
    _tearingDown = true;
    std::vector<const void*> freed;
    // Roots in creation order; each takes its children along.
    for (GameObject* root : RootObjects()) {
        MarkDestroyPending(*root);
        DestroyNow(*root, freed);
    }
    _updateList.clear();
    _updateHooks.clear();
    _lateHooks.clear();
    _newComponents.clear();
    _objects.clear();
}

GameObject* Scene::CreateObject(std::string name, GameObject* parent) {
    _objects.push_back(std::make_unique<GameObject>(*this, std::move(name)));
    GameObject* object = _objects.back().get();
    if (parent != nullptr) {
        object->GetTransform().SetParent(&parent->GetTransform(), false);
    }
    return object;
}

std::vector<GameObject*> Scene::RootObjects() const {
    std::vector<GameObject*> roots;
    for (const auto& object : _objects) {
        if (object->GetTransform().Parent() == nullptr) {
            roots.push_back(object.get());
        }
    }
    return roots;
}

GameObject* Scene::Find(const std::string& name, bool includeInactive) const {
    for (const auto& object : _objects) {
        // An object marked for destruction stays in _objects until RunDestructions, so the lookups
        // have to skip it themselves.
        if (!object->_destroyPending && object->Name() == name &&
            (includeInactive || object->ActiveInHierarchy())) {
            return object.get();
        }
    }
    return nullptr;
}

GameObject* Scene::FindWithTag(const std::string& tag) const {
    for (const auto& object : _objects) {
        if (!object->_destroyPending && object->ActiveInHierarchy() && object->CompareTag(tag)) {
            return object.get();
        }
    }
    return nullptr;
}

std::vector<GameObject*> Scene::FindAllWithTag(const std::string& tag) const {
    std::vector<GameObject*> found;
    for (const auto& object : _objects) {
        if (!object->_destroyPending && object->ActiveInHierarchy() && object->CompareTag(tag)) {
            found.push_back(object.get());
        }
    }
    return found;
}

// Since the exception stops here, the caller's loop goes on with the next component. Callers set
// their flags before the call, so a hook that throws is not tried again.
void Scene::CallHook(Component& component, const char* hook, void (Component::*method)()) {
    try {
        (component.*method)();
    } catch (const std::exception& e) {
        ReportException(std::string(component.TypeName()) + "." + hook, e);
    }
}

void Scene::ReportException(const std::string& where, const std::exception& e) {
    // A broken behaviour must not take the whole game down with it; bad
    // data (a template it placed, say) stops the program after the frame.
    _engine.GetLog().Error("Exception in " + where + ": " + e.what());
    if (dynamic_cast<const DataError*>(&e) != nullptr) {
        _engine.ReportDataError(e.what());
    }
}

void Scene::RegisterComponent(Component& component) {
    // The sequence number breaks ties between components of equal execution order, so the one
    // created first runs first.
    component._sequence = _nextSequence++;
    // This happens even while a batch is open, so a component can reach the run lists before its
    // Awake; the _awoken test in RunStarts holds it back until then.
    _newComponents.push_back(&component);
    if (!_batches.empty()) {
        _batches.back().push_back(&component);
    } else {
        Awaken(component);
    }
}

void Scene::BeginBatch() {
    _batches.emplace_back();
}

void Scene::EndBatch() {
    // The batch is taken off the stack before anything wakes. Components created by an Awake
    // therefore join the enclosing batch, or wake at once if there is none, instead of growing the
    // list being walked.
    std::vector<Component*> batch = std::move(_batches.back());
    _batches.pop_back();
    for (Component* component : batch) {
        Awaken(*component);
    }
}

void Scene::Awaken(Component& component) {
    // Overrides are applied before Awake so that the hook already sees the final values.
    _engine.Overrides().Apply(component, _engine.GetLog());
    component._awoken = true;
    CallHook(component, "Awake", &Component::Awake);
    // Awake runs even on an inactive component, but OnEnable does not. Awake may also have
    // destroyed or hidden the component, or switched it on through ActivationChanged, so all three
    // are checked afresh to keep OnEnable from running wrongly or twice.
    if (!component._destroyPending && component.IsActiveAndEnabled() && !component._enabledCalled) {
        component._enabledCalled = true;
        CallHook(component, "OnEnable", &Component::OnEnable);
    }
}

void Scene::ActivationChanged(Component& component, bool active) {
    // Before Awake there is nothing to report, as Awaken checks the state itself; after Destroy,
    // RetireComponent sends the last OnDisable.
    if (!component._awoken || component._destroyPending) {
        return;
    }
    if (active && !component._enabledCalled) {
        component._enabledCalled = true;
        // A component shown for the first time may still need its Start, and it may have joined
        // _updateList long ago, so the next RunStarts must scan again.
        _startScanNeeded = true;
        CallHook(component, "OnEnable", &Component::OnEnable);
    } else if (!active && component._enabledCalled) {
        component._enabledCalled = false;
        CallHook(component, "OnDisable", &Component::OnDisable);
    }
    // Routines stop only when the object itself is hidden; disabling just the component leaves
    // them running.
    if (!component._gameObject->ActiveInHierarchy()) {
        _routines.StopAll(component.GetHandle());
    }
}

void Scene::MergeNewComponents() {
    if (_newComponents.empty()) {
        return;
    }
    auto before = [](const Component* a, const Component* b) {
        const int oa = a->ExecutionOrder();
        const int ob = b->ExecutionOrder();
        return oa != ob ? oa < ob : a->_sequence < b->_sequence;
    };
    std::vector<Component*> fresh;
    fresh.swap(_newComponents);
    // A component destroyed before it joined gets no Start or Update; RunDestructions still
    // retires it.
    std::erase_if(fresh, [](const Component* c) { return c->_destroyPending; });
    std::sort(fresh.begin(), fresh.end(), before);
    // Appends the matching newcomers and merges the two sorted runs. With execution orders 0 and
    // 10 in the list and a newcomer of 5, the list becomes 0, 10, 5 and then 0, 5, 10. This relies
    // on an order that does not change once a component has joined.
    auto join = [&](std::vector<Component*>& list, unsigned hook) {
        const auto middle = static_cast<std::ptrdiff_t>(list.size());
        for (Component* c : fresh) {
            if ((c->FrameHooks() & hook) == hook) {
                list.push_back(c);
            }
        }
        std::inplace_merge(list.begin(), list.begin() + middle, list.end(), before);
    };
    // A mask of 0 matches every component, so _updateList gets them all, including those without a
    // frame hook that still need Start.
    join(_updateList, 0);
    join(_updateHooks, Component::kUpdateHook);
    join(_lateHooks, Component::kLateUpdateHook);
    for (Component* c : fresh) {
        c->_inUpdateList = true;
    }
    _startScanNeeded = true;
}

bool Scene::RunsNow(const Component& component) const {
    return !_engine.GetTime().Paused() || component.RunsWhilePaused();
}

void Scene::RunStarts() {
    // A Start may create objects whose components start in this same step.
    for (int pass = 0; pass < 16 && !_newComponents.empty(); ++pass) {
        MergeNewComponents();
        for (size_t i = 0; i < _updateList.size(); ++i) {
            Component* c = _updateList[i];
            if (!c->_started && c->_awoken && !c->_destroyPending && c->IsActiveAndEnabled()) {
                if (!RunsNow(*c)) {
                    // Waits for the game to resume: the scan below finds it then.
                    _startScanNeeded = true;
                    continue;
                }
                // Set before the call, so the scan further down does not start the component a
                // second time.
                c->_started = true;
                CallHook(*c, "Start", &Component::Start);
            }
        }
    }
    // Components that were hidden when they joined start once they are shown.
    if (!_startScanNeeded) {
        return;
    }
    // Cleared before the scan, not after it: a Start that shows another component sets the flag
    // again through ActivationChanged, and that request must survive for the next frame.
    _startScanNeeded = false;
    for (size_t i = 0; i < _updateList.size(); ++i) {
        Component* c = _updateList[i];
        if (!c->_started && c->_awoken && !c->_destroyPending && c->IsActiveAndEnabled()) {
            if (!RunsNow(*c)) {
                _startScanNeeded = true;
                continue;
            }
            c->_started = true;
            CallHook(*c, "Start", &Component::Start);
        }
    }
}

void Scene::RunUpdates() {
    for (size_t i = 0; i < _updateHooks.size(); ++i) {
        Component* c = _updateHooks[i];
        // The conditions are read at the moment of each call, because an earlier Update in the
        // same loop may have destroyed or hidden this component or paused the game.
        if (c->_started && !c->_destroyPending && c->IsActiveAndEnabled() && RunsNow(*c)) {
            CallHook(*c, "Update", &Component::Update);
        }
    }
}

void Scene::RunLateUpdates() {
    for (size_t i = 0; i < _lateHooks.size(); ++i) {
        Component* c = _lateHooks[i];
        // Checked anew, so a component hidden during its Update gets no LateUpdate in the same
        // frame.
        if (c->_started && !c->_destroyPending && c->IsActiveAndEnabled() && RunsNow(*c)) {
            CallHook(*c, "LateUpdate", &Component::LateUpdate);
        }
    }
}

void Scene::Destroy(GameObject* object, double delaySeconds) {
    if (object == nullptr || object->_destroyPending) {
        return;
    }
    if (delaySeconds > 0.0) {
        // Only a handle is stored and nothing is marked yet, so the object lives on normally until
        // its time, and may be destroyed earlier by other means.
        _delayed.push_back(Delayed{object->GetHandle(), true, _engine.GetTime().GameTime() + delaySeconds});
        return;
    }
    // The mark takes effect at once for the whole subtree: lookups and frame hooks skip it from
    // here on, while the memory stays valid until RunDestructions.
    MarkDestroyPending(*object);
    _pendingObjects.emplace_back(object);
}

void Scene::Destroy(Component* component, double delaySeconds) {
    if (component == nullptr || component->_destroyPending) {
        return;
    }
    if (delaySeconds > 0.0) {
        _delayed.push_back(
            Delayed{component->GetHandle(), false, _engine.GetTime().GameTime() + delaySeconds});
        return;
    }
    component->_destroyPending = true;
    _pendingComponents.emplace_back(component);
}

void Scene::MarkDestroyPending(GameObject& object) {
    object._destroyPending = true;
    for (auto& c : object._components) {
        c->_destroyPending = true;
    }
    for (Transform* child : object.GetTransform().Children()) {
        MarkDestroyPending(child->GetGameObject());
    }
}

void Scene::RetireComponent(Component& component) {
    if (component._enabledCalled) {
        component._enabledCalled = false;
        CallHook(component, "OnDisable", &Component::OnDisable);
    }
    // A component whose batch was abandoned never woke, so it gets no OnDestroy.
    if (component._awoken) {
        CallHook(component, "OnDestroy", &Component::OnDestroy);
    }
    // Comes after the hooks so that routines started by them are stopped too.
    _routines.StopAll(component.GetHandle());
}

// Calls the closing hooks, parents before children, and collects the addresses in freed. Nothing
// is released here, so hooks can still reach the other objects of the tree.
void Scene::DestroyNow(GameObject& object, std::vector<const void*>& freed) {
    for (size_t i = 0; i < object._components.size(); ++i) {
        RetireComponent(*object._components[i]);
    }
    // A copy, because each child removes itself from the parent's list during the call below.
    const auto children = object.GetTransform().Children();
    for (Transform* child : children) {
        DestroyNow(child->GetGameObject(), freed);
    }
    for (auto& c : object._components) {
        freed.push_back(c.get());
    }
    freed.push_back(&object);
    if (!_tearingDown && object.GetTransform().Parent() != nullptr) {
        // Quietly: the object is going, so no activation hooks.
        auto& siblings = object.GetTransform().Parent()->_children;
        std::erase(siblings, &object.GetTransform());
        object.GetTransform()._parent = nullptr;
    }
}

void Scene::RunDestructions() {
    const double now = _engine.GetTime().GameTime();
    // Delayed destructions whose time has come join this frame's.
    for (size_t i = 0; i < _delayed.size();) {
        // The slack absorbs rounding in the summed game time: something due at 7.0 still goes at
        // 6.9999995 instead of a frame later.
        if (_delayed[i].due <= now + 1e-6) {
            // Copied out because the erase shifts the next entry into this slot, which is also why
            // i does not advance.
            const Delayed d = _delayed[i];
            _delayed.erase(_delayed.begin() + static_cast<std::ptrdiff_t>(i));
            Object* target = Object::Resolve(d.target);
            if (target != nullptr) {
                if (d.isObject) {
                    Destroy(static_cast<GameObject*>(target));
                } else {
                    Destroy(static_cast<Component*>(target));
                }
            }
        } else {
            ++i;
        }
    }
    // OnDestroy may destroy more; keep going until nothing is left.
    for (int pass = 0; pass < 16 && (!_pendingObjects.empty() || !_pendingComponents.empty()); ++pass) {
        std::vector<const void*> freed;
        // The queues are moved into locals so that hooks can call Destroy freely; what they add
        // lands in the members and is handled by the next pass.
        auto objects = std::move(_pendingObjects);
        auto components = std::move(_pendingComponents);
        _pendingObjects.clear();
        _pendingComponents.clear();
        for (auto& ref : components) {
            Component* c = ref.Get();
            // Retiring it here as well would run OnDestroy twice, once now and once from
            // DestroyNow.
            if (c == nullptr || c->_gameObject->_destroyPending) {
                continue;  // goes with its object
            }
            RetireComponent(*c);
            freed.push_back(c);
        }
        for (auto& ref : objects) {
            if (GameObject* object = ref.Get()) {
                DestroyNow(*object, freed);
            }
        }
        if (freed.empty()) {
            continue;
        }
        // Sorted for the binary search in isFreed.
        std::sort(freed.begin(), freed.end());
        auto isFreed = [&freed](const void* p) { return std::binary_search(freed.begin(), freed.end(), p); };
        // These lists hold raw pointers, so they must be purged before the components are released
        // below.
        for (auto* list : {&_updateList, &_updateHooks, &_lateHooks}) {
            std::erase_if(*list, [&](Component* c) { return isFreed(c); });
        }
        std::erase_if(_newComponents, [&](Component* c) { return isFreed(c); });
        for (auto& object : _objects) {
            if (!isFreed(object.get())) {
                // Releases components that were destroyed on their own, while their object lives
                // on.
                std::erase_if(object->_components, [&](const auto& c) { return isFreed(c.get()); });
            }
        }
        // Components go first: their destructors may still look at their object.
        for (auto& object : _objects) {
            if (isFreed(object.get())) {
                object->_components.clear();
            }
        }
        std::erase_if(_objects, [&](const auto& object) { return isFreed(object.get()); });
    }
}

}  // namespace platform
