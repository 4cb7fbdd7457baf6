#pragma once

#include <map>
#include <string>

#include "platform/data/Resources.h"

namespace platform {

// Materials by name, read once (Resources reads the file on every call).
// A name that is empty, missing or malformed draws in plain grey.
class MaterialLibrary {
public:
    MaterialLibrary();

    // `error` (when given) says why a named material fell back to grey, the
    // first time only.
    const Material& Find(const Resources& resources, const std::string& name, std::string* error = nullptr);
    const Material& Fallback() const { return _fallback; }
    void Clear() { _materials.clear(); }

private:
    std::map<std::string, Material> _materials;
    Material _fallback;
};

}  // namespace platform
