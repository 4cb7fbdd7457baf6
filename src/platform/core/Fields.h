#pragma once

#include "platform/core/FieldVisitor.h"
#include "platform/core/GameObject.h"

namespace platform {

namespace detail {
template <class T>
const char* RefTypeName() {
    if constexpr (std::is_same_v<T, GameObject>) {
        return "GameObject";
    } else if constexpr (requires { T::StaticTypeName; }) {
        return T::StaticTypeName;
    } else {
        return typeid(T).name();
    }
}

template <class T>
T* Pick(GameObject* object) {
    if (object == nullptr) {
        return nullptr;
    }
    if constexpr (std::is_same_v<T, GameObject>) {
        return object;
    } else {
        return object->GetComponent<T>();
    }
}
}  // namespace detail

template <class T>
void FieldVisitor::Field(const char* name, Ref<T>& ref) {
    Reference(name, RefField{detail::RefTypeName<T>(), [&ref](GameObject* object) {
                                 T* picked = detail::Pick<T>(object);
                                 ref = picked;
                                 return picked != nullptr || object == nullptr;
                             }});
}

template <class T>
void FieldVisitor::Field(const char* name, std::vector<Ref<T>>& refs) {
    ReferenceList(name, RefListField{detail::RefTypeName<T>(), [&refs] { refs.clear(); },
                                     [&refs](GameObject* object) {
                                         T* picked = detail::Pick<T>(object);
                                         refs.emplace_back(picked);
                                         return picked != nullptr || object == nullptr;
                                     }});
}

}  // namespace platform
