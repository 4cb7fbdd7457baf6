#pragma once

#include "platform/core/Object.h"

namespace platform {

// Says which reference was empty on standard error, then aborts.
[[noreturn]] void FailEmptyRef(Handle handle);

// A weak, checked reference to a game object or component. It never owns;
// Get() is null once the named object has been destroyed (at the end of the
// frame it was destroyed in, or when its scene was unloaded).
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object)
        : _handle(object != nullptr ? static_cast<const Object*>(object)->GetHandle() : Handle{}) {}

    T* Get() const {
        Object* object = Object::Resolve(_handle);
        // The slot's generation matches the one taken from a T, so it is that T.
        return object != nullptr ? static_cast<T*>(object) : nullptr;
    }
    // Reaching through an empty reference is a programming error: it stops
    // the program with a message rather than touch freed memory.
    T* operator->() const { return &**this; }
    T& operator*() const {
        T* object = Get();
        if (object == nullptr) {
            FailEmptyRef(_handle);
        }
        return *object;
    }
    explicit operator bool() const { return Get() != nullptr; }

    Handle GetHandle() const { return _handle; }
    void Reset() { _handle = {}; }

    template <class U>
    bool operator==(const Ref<U>& other) const {
        return _handle == other.GetHandle();
    }
    bool operator==(const T* other) const { return Get() == other; }

private:
    Handle _handle;
};

// The rule of a kind that keeps one live instance in a static Ref: `self`
// takes the place when it is free (or already its own) and true is
// returned; false when another one lives, and the caller removes itself.
template <class T>
bool ClaimInstance(Ref<T>& instance, T* self) {
    if (instance && instance.Get() != self) {
        return false;
    }
    instance = self;
    return true;
}

}  // namespace platform
