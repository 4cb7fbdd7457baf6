#include "platform/core/ComponentOverrides.h"

#include "platform/core/Component.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Log.h"

namespace platform {

bool ComponentOverrides::Parse(const std::string& text, std::string& error) {
    const auto eq = text.find('=');
    const auto dot = text.find('.');
    if (eq == std::string::npos || dot == std::string::npos || dot > eq || dot == 0 || dot + 1 == eq) {
        error = "--set expects Type.field=value, got '" + text + "'";
        return false;
    }
    Entry entry{text.substr(0, dot), text.substr(dot + 1, eq - dot - 1), {}};
    const std::string value = text.substr(eq + 1);
    entry.value = nlohmann::json::parse(value, nullptr, false);
    if (entry.value.is_discarded()) {
        entry.value = value;
    }
    _entries.push_back(std::move(entry));
    return true;
}

void ComponentOverrides::Apply(FieldOwner& component, Log& log) const {
    for (const Entry& entry : _entries) {
        if (entry.type != component.TypeName()) {
            continue;
        }
        nlohmann::json fields = nlohmann::json::object();
        fields[entry.field] = entry.value;
        try {
            ReadFields(component, fields, JsonFieldContext{"--set " + entry.type, "", nullptr, true});
        } catch (const DataError& e) {
            log.Error(e.what());
        }
    }
}

}  // namespace platform
