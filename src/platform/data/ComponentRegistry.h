#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Component.h"

namespace platform {

// Maps registered type names to factories, so data files can name the
// components they hold. Registration is explicit (each library has a
// Register...Components function) rather than by static initialisers, which a
// static library would silently drop.
class ComponentRegistry {
public:
    using Factory = std::function<std::unique_ptr<Component>()>;

    static ComponentRegistry& Instance();

    template <class T>
    void Register() {
        Register(T::StaticTypeName, [] { return std::make_unique<T>(); });
    }
    void Register(const std::string& name, Factory factory);

    bool Has(const std::string& name) const { return _factories.count(name) != 0; }
    // Null for a name nobody registered.
    std::unique_ptr<Component> Create(const std::string& name) const;
    std::vector<std::string> Names() const;

    // The fields a type describes (made from a throwaway instance).
    std::vector<std::string> FieldsOf(const std::string& name) const;

    // At most `limit` components of the types that share `kind` ("colliders")
    // in one load of a scene or template, its templates' insides included:
    // for the types whose cost grows faster than their count (bodies that
    // overlap make pairs).
    struct LoadLimit {
        std::string kind;
        std::size_t limit = 0;
    };
    void LimitPerLoad(const std::string& name, LoadLimit limit);
    // Null for a type without one.
    const LoadLimit* LoadLimitOf(const std::string& name) const;

private:
    std::map<std::string, Factory> _factories;
    std::map<std::string, LoadLimit> _loadLimits;
};

}  // namespace platform
