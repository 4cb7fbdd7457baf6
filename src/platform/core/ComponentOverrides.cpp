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
    try {
        entry.value = nlohmann::json::parse(value);
    } catch (const nlohmann::json::out_of_range&) {
        error = "--set " + text + ": the number is out of range";
        return false;
    } catch (const nlohmann::json::exception&) {
        entry.value = value;
    }
    _entries.push_back(std::move(entry));
    return true;
}

namespace {

void ApplyEntry(FieldOwner& component, const ComponentOverrides::Entry& entry) {
    nlohmann::json fields = nlohmann::json::object();
    fields[entry.field] = entry.value;
    ReadFields(component, fields, JsonFieldContext{"--set " + entry.type, "", nullptr, true});
}

}  // namespace

void ComponentOverrides::Apply(FieldOwner& component, Log& log) const {
    for (const Entry& entry : _entries) {
        if (entry.type != component.TypeName()) {
            continue;
        }
        try {
            ApplyEntry(component, entry);
        } catch (const DataError& e) {
            log.Error(e.what());
        }
    }
}

void ComponentOverrides::Check(FieldOwner& component) const {
    for (const Entry& entry : _entries) {
        if (entry.type == component.TypeName()) {
            ApplyEntry(component, entry);
        }
    }
}

}  // namespace platform
