#include "platform/data/ComponentRegistry.h"

#include "platform/core/JsonFields.h"

namespace platform {

ComponentRegistry& ComponentRegistry::Instance() {
    static ComponentRegistry registry;
    return registry;
}

void ComponentRegistry::Register(const std::string& name, Factory factory) {
    _factories[name] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(const std::string& name) const {
    auto it = _factories.find(name);
    return it == _factories.end() ? nullptr : it->second();
}

std::vector<std::string> ComponentRegistry::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, factory] : _factories) {
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> ComponentRegistry::FieldsOf(const std::string& name) const {
    auto component = Create(name);
    return component ? FieldNames(*component) : std::vector<std::string>{};
}

void ComponentRegistry::LimitPerLoad(const std::string& name, LoadLimit limit) {
    _loadLimits[name] = std::move(limit);
}

const ComponentRegistry::LoadLimit* ComponentRegistry::LoadLimitOf(const std::string& name) const {
    auto it = _loadLimits.find(name);
    return it == _loadLimits.end() ? nullptr : &it->second;
}

}  // namespace platform
