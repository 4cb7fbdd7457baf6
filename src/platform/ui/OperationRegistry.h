#pragma once

#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Component.h"
#include "platform/ui/OperationArgument.h"

namespace platform {

// Named operations of named component types, so data (a button's click
// bindings) can call game code by name: ("GeneralManager", "ManualGameStart").
// Like the component registry, each library registers its operations from
// its Register...Components function; registering a name again replaces it.
// Main thread only.
class OperationRegistry {
public:
    using Operation = std::function<void(Component& target, const OperationArgument& argument)>;

    static OperationRegistry& Instance();

    void Register(const std::string& componentType, const std::string& operation, Operation op);
    void Register(const std::string& componentType, const std::string& operation,
                  std::function<void(Component& target)> op);

    // A member function of T, taking nothing, an int, a float or a string.
    template <class T>
    void Register(const std::string& operation, void (T::*method)()) {
        Register(T::StaticTypeName, operation, [method](Component& c, const OperationArgument&) {
            if (auto* target = dynamic_cast<T*>(&c)) {
                (target->*method)();
            }
        });
    }
    template <class T>
    void Register(const std::string& operation, void (T::*method)(int)) {
        Register(T::StaticTypeName, operation, [method](Component& c, const OperationArgument& argument) {
            if (auto* target = dynamic_cast<T*>(&c)) {
                (target->*method)(argument.AsInt());
            }
        });
    }
    template <class T>
    void Register(const std::string& operation, void (T::*method)(float)) {
        Register(T::StaticTypeName, operation, [method](Component& c, const OperationArgument& argument) {
            if (auto* target = dynamic_cast<T*>(&c)) {
                (target->*method)(argument.AsFloat());
            }
        });
    }
    template <class T>
    void Register(const std::string& operation, void (T::*method)(const std::string&)) {
        Register(T::StaticTypeName, operation, [method](Component& c, const OperationArgument& argument) {
            if (auto* target = dynamic_cast<T*>(&c)) {
                (target->*method)(argument.Text());
            }
        });
    }

    // Null when nobody registered it.
    const Operation* Find(const std::string& componentType, const std::string& operation) const;
    // The operations of one type, in name order.
    std::vector<std::string> OperationsOf(const std::string& componentType) const;

private:
    std::map<std::pair<std::string, std::string>, Operation> _operations;
};

}  // namespace platform
