#pragma once

// The field description interface; Fields.h adds the reference helpers.

#include <functional>
#include <initializer_list>
#include <map>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace platform {

class GameObject;

// A reference field, type-erased: the loader resolves a path to an object and
// offers it; Assign answers false when the object (or the component of the
// wanted type on it) does not fit.
struct RefField {
    const char* typeName;
    std::function<bool(GameObject*)> assign;
};

// A list of references: each element is offered in turn.
struct RefListField {
    const char* typeName;
    std::function<void()> clear;
    std::function<bool(GameObject*)> append;
};

struct EnumNames {
    std::vector<const char*> names;  // value i is names[i]
};

// Every component describes its fields once, by visiting them; the same
// description loads data files, applies --set overrides and dumps state.
class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    virtual void Field(const char* name, bool& value) = 0;
    virtual void Field(const char* name, int& value) = 0;
    virtual void Field(const char* name, float& value) = 0;
    // A number that may not be below `minimum` (a duration, say).
    virtual void Field(const char* name, float& value, float minimum) = 0;
    virtual void Field(const char* name, std::string& value) = 0;
    virtual void Field(const char* name, Vec2& value) = 0;
    virtual void Field(const char* name, Vec3& value) = 0;
    virtual void Field(const char* name, Vec4& value) = 0;  // colours: r, g, b, a
    virtual void Field(const char* name, std::vector<int>& value) = 0;
    virtual void Field(const char* name, std::vector<float>& value) = 0;
    virtual void Field(const char* name, std::vector<std::string>& value) = 0;
    virtual void EnumField(const char* name, int& value, const EnumNames& names) = 0;
    // An object giving each of its keys a value of the enumeration:
    // {"key": "name", ...}.
    virtual void EnumMapField(const char* name, std::map<std::string, int>& value,
                              const EnumNames& names) = 0;
    virtual void Reference(const char* name, const RefField& ref) = 0;
    virtual void ReferenceList(const char* name, const RefListField& list) = 0;

    template <class E>
    requires std::is_enum_v<E>
    void Field(const char* name, E& value, const EnumNames& names) {
        int raw = static_cast<int>(value);
        EnumField(name, raw, names);
        value = static_cast<E>(raw);
    }
    template <class E>
    requires std::is_enum_v<E>
    void Field(const char* name, std::map<std::string, E>& value, const EnumNames& names) {
        std::map<std::string, int> raw;
        for (const auto& [key, item] : value) {
            raw.emplace(key, static_cast<int>(item));
        }
        EnumMapField(name, raw, names);
        value.clear();
        for (const auto& [key, item] : raw) {
            value.emplace(key, static_cast<E>(item));
        }
    }

    template <class T>
    void Field(const char* name, Ref<T>& ref);
    template <class T>
    void Field(const char* name, std::vector<Ref<T>>& refs);
};

// Anything that describes its fields: every component, and platform services
// whose settings come from data and --set (the ad simulation, for one).
class FieldOwner {
public:
    virtual ~FieldOwner() = default;
    virtual const char* TypeName() const = 0;
    virtual void DescribeFields(FieldVisitor& fields) = 0;
};

}  // namespace platform
