#pragma once

#include <map>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/render/Model.h"

namespace platform {

class Resources;

// Composed models by name (assets/models/<name>.json), parsed once.
class ModelLibrary {
public:
    // Throws DataError naming `file` and the JSON path of what is wrong.
    static Model Parse(const nlohmann::json& document, const std::string& name, const std::string& file);

    // Null for a missing or malformed model; `error` (when given) then says
    // why, once per name: later calls answer null with an empty error, so a
    // caller logging it every frame logs it once.
    const Model* Find(const Resources& resources, const std::string& name, std::string* error = nullptr);
    void Clear() { _models.clear(); }

private:
    std::map<std::string, std::unique_ptr<Model>> _models;  // null: missing or malformed
};

}  // namespace platform
