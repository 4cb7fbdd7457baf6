#include "platform/ui/OperationRegistry.h"

namespace platform {

OperationRegistry& OperationRegistry::Instance() {
    static OperationRegistry registry;
    return registry;
}

void OperationRegistry::Register(const std::string& componentType, const std::string& operation,
                                 Operation op) {
    _operations[{componentType, operation}] = std::move(op);
}

void OperationRegistry::Register(const std::string& componentType, const std::string& operation,
                                 std::function<void(Component& target)> op) {
    Register(componentType, operation,
             Operation([op = std::move(op)](Component& target, const OperationArgument&) { op(target); }));
}

const OperationRegistry::Operation* OperationRegistry::Find(const std::string& componentType,
                                                            const std::string& operation) const {
    auto it = _operations.find({componentType, operation});
    return it == _operations.end() ? nullptr : &it->second;
}

std::vector<std::string> OperationRegistry::OperationsOf(const std::string& componentType) const {
    std::vector<std::string> names;
    for (auto it = _operations.lower_bound({componentType, std::string()});
         it != _operations.end() && it->first.first == componentType; ++it) {
        names.push_back(it->first.second);
    }
    return names;
}

}  // namespace platform
