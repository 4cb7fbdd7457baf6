#include "platform/physics/TriggerTracker.h"

#include <algorithm>
#include <exception>
#include <iterator>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/physics/PhysicsRecords.h"
#include "platform/physics/Rigidbody.h"

namespace platform {
namespace {

void DeliverTrigger(GameObject& object, Collider& other) {
    const Ref<Collider> otherRef(&other);
    // By index: a handler may add components to the object.
    for (size_t i = 0; i < object.Components().size(); ++i) {
        Component* component = object.Components()[i].get();
        Collider* live = otherRef.Get();
        if (live == nullptr) {
            return;
        }
        if (component->DestroyPending() || !component->IsActiveAndEnabled()) {
            continue;
        }
        try {
            component->OnTriggerEnter(*live);
        } catch (const std::exception& e) {
            // As with the other hooks: one broken behaviour must not stop the frame.
            component->GetLog().Error(std::string("Exception in ") + component->TypeName() +
                                      ".OnTriggerEnter: " + e.what());
        }
    }
}

}  // namespace

void TriggerTracker::Collect(const btCollisionDispatcher& dispatcher) {
    const int count = dispatcher.getNumManifolds();
    for (int i = 0; i < count; ++i) {
        const btPersistentManifold* manifold = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = manifold->getBody0();
        const btCollisionObject* b = manifold->getBody1();
        if (a->hasContactResponse() && b->hasContactResponse()) {
            continue;  // two solids: a contact, not a trigger
        }
        for (int p = 0; p < manifold->getNumContacts(); ++p) {
            const btManifoldPoint& point = manifold->getContactPoint(p);
            if (point.getDistance() > 0.0f) {
                continue;
            }
            const auto* first = PhysicsRecords::ColliderOf(*a, point.m_index0);
            const auto* second = PhysicsRecords::ColliderOf(*b, point.m_index1);
            if (first != nullptr && second != nullptr && first != second) {
                _overlaps.emplace_back(std::min(first->id, second->id), std::max(first->id, second->id));
            }
            break;
        }
    }
}

void TriggerTracker::Dispatch(const PhysicsRecords& records) {
    std::sort(_overlaps.begin(), _overlaps.end());
    _overlaps.erase(std::unique(_overlaps.begin(), _overlaps.end()), _overlaps.end());
    std::vector<Pair> fresh;
    std::set_difference(_overlaps.begin(), _overlaps.end(), _previousOverlaps.begin(),
                        _previousOverlaps.end(), std::back_inserter(fresh));
    _previousOverlaps.swap(_overlaps);
    _overlaps.clear();
    if (fresh.empty()) {
        return;
    }
    // Handlers may disable, destroy or move anything, so each call starts from
    // weak references resolved afresh.
    struct Event {
        Ref<Collider> first;
        Ref<Collider> second;
    };
    std::vector<Event> events;
    events.reserve(fresh.size());
    for (const Pair& pair : fresh) {
        const auto* first = records.FindCollider(pair.first);
        const auto* second = records.FindCollider(pair.second);
        if (first != nullptr && second != nullptr) {
            events.push_back(Event{first->collider, second->collider});
        }
    }
    auto notify = [](const Ref<Collider>& self, const Ref<Collider>& other) {
        Collider* a = self.Get();
        Collider* b = other.Get();
        if (a == nullptr || b == nullptr || !a->IsActiveAndEnabled() || !b->IsActiveAndEnabled()) {
            return;
        }
        GameObject& object = a->GetGameObject();
        DeliverTrigger(object, *b);
        // A collider on a child of a body reports to the body's object as well.
        a = self.Get();
        b = other.Get();
        if (a == nullptr || b == nullptr) {
            return;
        }
        Rigidbody* body = a->AttachedRigidbody();
        if (body != nullptr && &body->GetGameObject() != &object) {
            DeliverTrigger(body->GetGameObject(), *b);
        }
    };
    for (const Event& event : events) {
        notify(event.first, event.second);
        notify(event.second, event.first);
    }
}

void TriggerTracker::Clear() {
    _overlaps.clear();
    _previousOverlaps.clear();
}

}  // namespace platform
