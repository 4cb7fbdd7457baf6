#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {

class FieldOwner;
class Log;

// The --set Type.field=value overrides: applied to every component of that
// type as it is created, after its data-file fields and before Awake, and to
// the settings of platform services that describe their fields.
class ComponentOverrides {
public:
    struct Entry {
        std::string type;
        std::string field;
        nlohmann::json value;
    };

    // "Type.field=value"; the value is read as JSON when it parses (3, 0.5,
    // true, [1,2]) and as a plain string otherwise. False, with `error` set,
    // for text that is not of that shape.
    bool Parse(const std::string& text, std::string& error);
    void Add(Entry entry) { _entries.push_back(std::move(entry)); }
    const std::vector<Entry>& Entries() const { return _entries; }
    bool Empty() const { return _entries.empty(); }

    // Applies what names this component's type; a value that does not fit
    // the field is logged and skipped (the arguments were checked at start).
    void Apply(FieldOwner& component, Log& log) const;
    // The check at start: applies what names this component's type to it
    // (a blank one), and throws DataError ("--set Type", "/field", problem)
    // for the first value that does not fit.
    void Check(FieldOwner& component) const;

private:
    std::vector<Entry> _entries;
};

}  // namespace platform
