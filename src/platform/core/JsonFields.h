#pragma once

#include <cstddef>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Fields.h"

namespace platform {

class Component;

// A value as JSON text for a message. Strings that are not UTF-8 (a --set
// value, a key set by hand) have their bad bytes replaced: an error about a
// bad value must never fail on the value itself.
template <class Json>
std::string JsonText(const Json& value, int indent = -1) {
    return value.dump(indent, ' ', false, Json::error_handler_t::replace);
}

// Bad data: the message names the file, the JSON path and the problem.
class DataError : public std::runtime_error {
public:
    DataError(const std::string& file, const std::string& jsonPath, const std::string& problem)
        : std::runtime_error(file + ": " + jsonPath + ": " + problem), _problem(problem) {}
    // The problem alone, for a caller that names the place its own way.
    const std::string& Problem() const { return _problem; }

private:
    std::string _problem;
};

// The longest array a data file may give a field (a list of numbers, names or
// references): far above any real one, and it keeps a hostile file from
// asking for unbounded work.
inline constexpr std::size_t kMaxFieldArrayLength = 4096;

// A JSON number as a float, refused (DataError at `where`) when it is not a
// number or does not fit a float (1e39, or 1e999 read as infinity).
float ReadJsonFloat(const nlohmann::json& value, const std::string& file, const std::string& where);

// Resolves a reference path of the file being read; null when nothing is there.
using PathResolver = std::function<GameObject*(const std::string& path)>;

struct JsonFieldContext {
    std::string file;
    std::string jsonPath;  // where the fields object sits, e.g. "/objects/3/components/0"
    // Reference fields are handed over here, to be resolved once every
    // object of the file exists (the step throws DataError for a path that
    // names nothing fitting); null refuses references.
    std::function<void(std::function<void(const PathResolver&)> step)> defer;
    // Every key of the object must be a described field.
    bool strict = true;
};

// Sets the component's described fields from a JSON object. Throws DataError
// for an unknown field (when strict) or a value of the wrong type.
void ReadFields(FieldOwner& component, const nlohmann::json& fields, const JsonFieldContext& context);

// The field names a component describes, in order.
std::vector<std::string> FieldNames(FieldOwner& component);

// Every described field as JSON (references as placeholders, or left out
// when `withReferences` is false).
nlohmann::ordered_json WriteFields(FieldOwner& component, bool withReferences = true);

}  // namespace platform
