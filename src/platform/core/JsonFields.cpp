#include "platform/core/JsonFields.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>

#include "platform/core/Component.h"

namespace platform {
namespace {

using nlohmann::json;

std::string Describe(const json& value) {
    switch (value.type()) {
        case json::value_t::null:
            return "null";
        case json::value_t::boolean:
            return "a boolean";
        case json::value_t::string:
            return "a string";
        case json::value_t::array:
            return "an array";
        case json::value_t::object:
            return "an object";
        default:
            return "a number";
    }
}

class Reader final : public FieldVisitor {
public:
    Reader(const json& fields, const JsonFieldContext& context) : _fields(fields), _context(context) {}

    std::vector<std::string> seen;

    void Field(const char* name, bool& value) override {
        if (const json* v = Take(name)) {
            Expect(name, v->is_boolean(), "a boolean", *v);
            value = v->get<bool>();
        }
    }
    void Field(const char* name, int& value) override {
        if (const json* v = Take(name)) {
            value = ReadInt(Where(name), *v);
        }
    }
    void Field(const char* name, float& value) override {
        if (const json* v = Take(name)) {
            value = ReadFloat(name, *v);
        }
    }
    void Field(const char* name, float& value, float minimum) override {
        if (const json* v = Take(name)) {
            const float read = ReadFloat(name, *v);
            if (read < minimum) {
                std::ostringstream wanted;
                wanted << "expected a number of " << minimum << " or more, got " << v->dump();
                Fail(name, wanted.str());
            }
            value = read;
        }
    }
    void Field(const char* name, std::string& value) override {
        if (const json* v = Take(name)) {
            Expect(name, v->is_string(), "a string", *v);
            value = v->get<std::string>();
        }
    }
    void Field(const char* name, Vec2& value) override {
        if (const json* v = Take(name)) {
            ReadVector(name, *v, &value.x, 2);
        }
    }
    void Field(const char* name, Vec3& value) override {
        if (const json* v = Take(name)) {
            ReadVector(name, *v, &value.x, 3);
        }
    }
    void Field(const char* name, Vec4& value) override {
        if (const json* v = Take(name)) {
            ReadVector(name, *v, &value.x, 4);
        }
    }
    void Field(const char* name, std::vector<int>& value) override {
        if (const json* v = Take(name)) {
            Expect(name, v->is_array(), "an array of integers", *v);
            CheckLength(name, *v);
            value.clear();
            for (const auto& item : *v) {
                value.push_back(ReadInt(Where(name), item));
            }
        }
    }
    void Field(const char* name, std::vector<float>& value) override {
        if (const json* v = Take(name)) {
            Expect(name, v->is_array(), "an array of numbers", *v);
            CheckLength(name, *v);
            value.clear();
            for (const auto& item : *v) {
                value.push_back(ReadFloat(name, item));
            }
        }
    }
    void Field(const char* name, std::vector<std::string>& value) override {
        if (const json* v = Take(name)) {
            Expect(name, v->is_array(), "an array of strings", *v);
            CheckLength(name, *v);
            value.clear();
            for (const auto& item : *v) {
                Expect(name, item.is_string(), "an array of strings", *v);
                value.push_back(item.get<std::string>());
            }
        }
    }
    void EnumField(const char* name, int& value, const EnumNames& names) override {
        if (const json* v = Take(name)) {
            value = ReadEnum(Where(name), *v, names);
        }
    }
    void EnumMapField(const char* name, std::map<std::string, int>& value, const EnumNames& names) override {
        if (const json* v = Take(name)) {
            const std::string wanted = "an object mapping names to one of: " + Known(names);
            Expect(name, v->is_object(), wanted.c_str(), *v);
            CheckLength(name, *v);
            std::map<std::string, int> read;
            for (const auto& [key, item] : v->items()) {
                read[key] = ReadEnum(Where(name) + "/" + key, item, names);
            }
            value = std::move(read);
        }
    }
    void Reference(const char* name, const RefField& ref) override {
        if (const json* v = Take(name)) {
            if (v->is_null()) {
                ref.assign(nullptr);
                return;
            }
            Expect(name, v->is_string(), "a path string or null", *v);
            Defer(name, [path = v->get<std::string>(), ref, where = Where(name),
                         file = _context.file](const PathResolver& resolve) {
                GameObject* target = resolve(path);
                if (target == nullptr) {
                    throw DataError(file, where, "no object at path '" + path + "'");
                }
                if (!ref.assign(target)) {
                    throw DataError(file, where, "object '" + path + "' has no " + ref.typeName);
                }
            });
        }
    }
    void ReferenceList(const char* name, const RefListField& list) override {
        if (const json* v = Take(name)) {
            Expect(name, v->is_array(), "an array of path strings", *v);
            CheckLength(name, *v);
            std::vector<std::string> paths;
            for (const auto& item : *v) {
                Expect(name, item.is_string() || item.is_null(), "an array of path strings", *v);
                paths.push_back(item.is_null() ? std::string() : item.get<std::string>());
            }
            Defer(name,
                  [paths, list, where = Where(name), file = _context.file](const PathResolver& resolve) {
                      list.clear();
                      for (size_t i = 0; i < paths.size(); ++i) {
                          GameObject* target = paths[i].empty() ? nullptr : resolve(paths[i]);
                          const std::string at = where + "/" + std::to_string(i);
                          if (!paths[i].empty() && target == nullptr) {
                              throw DataError(file, at, "no object at path '" + paths[i] + "'");
                          }
                          if (!list.append(target)) {
                              throw DataError(file, at, "object '" + paths[i] + "' has no " + list.typeName);
                          }
                      }
                  });
        }
    }

private:
    const json* Take(const char* name) {
        seen.emplace_back(name);
        auto it = _fields.find(name);
        return it == _fields.end() ? nullptr : &*it;
    }
    std::string Where(const char* name) const { return _context.jsonPath + "/" + name; }
    [[noreturn]] void Fail(const char* name, const std::string& problem) const {
        FailAt(Where(name), problem);
    }
    [[noreturn]] void FailAt(const std::string& where, const std::string& problem) const {
        throw DataError(_context.file, where, problem);
    }
    static std::string Known(const EnumNames& names) {
        std::string known;
        for (const char* n : names.names) {
            known += known.empty() ? n : std::string(", ") + n;
        }
        return known;
    }
    // A name of the enumeration, or its number.
    int ReadEnum(const std::string& where, const json& v, const EnumNames& names) const {
        if (v.is_string()) {
            for (size_t i = 0; i < names.names.size(); ++i) {
                if (v == names.names[i]) {
                    return static_cast<int>(i);
                }
            }
            FailAt(where, "unknown value " + JsonText(v) + " (one of: " + Known(names) + ")");
        }
        if (!v.is_number()) {
            FailAt(where, "expected one of: " + Known(names) + ", got " + Describe(v));
        }
        const int raw = ReadInt(where, v);
        if (raw < 0 || raw >= static_cast<int>(names.names.size())) {
            FailAt(where, "value " + std::to_string(raw) + " is out of range");
        }
        return raw;
    }
    void Expect(const char* name, bool ok, const char* wanted, const json& got) const {
        if (!ok) {
            Fail(name, std::string("expected ") + wanted + ", got " + Describe(got));
        }
    }
    int ReadInt(const std::string& where, const json& v) const {
        if (v.is_number_integer()) {
            const auto raw = v.get<std::int64_t>();
            if (raw < std::numeric_limits<int>::min() || raw > std::numeric_limits<int>::max()) {
                FailAt(where, "integer " + JsonText(v) + " is out of range");
            }
            return static_cast<int>(raw);
        }
        if (v.is_number_float()) {
            const double d = v.get<double>();
            if (std::floor(d) == d && std::abs(d) < 2147483647.0) {
                return static_cast<int>(d);
            }
        }
        FailAt(where, "expected an integer, got " + (v.is_number() ? JsonText(v) : Describe(v)));
    }
    float ReadFloat(const char* name, const json& v) const {
        return ReadJsonFloat(v, _context.file, Where(name));
    }
    void CheckLength(const char* name, const json& v) const {
        if (v.size() > kMaxFieldArrayLength) {
            Fail(name, std::to_string(v.size()) + " entries, more than the limit of " +
                           std::to_string(kMaxFieldArrayLength));
        }
    }
    void ReadVector(const char* name, const json& v, float* out, int n) const {
        const std::string wanted = "an array of " + std::to_string(n) + " numbers";
        Expect(name, v.is_array() && static_cast<int>(v.size()) == n, wanted.c_str(), v);
        for (int i = 0; i < n; ++i) {
            Expect(name, v[static_cast<size_t>(i)].is_number(), wanted.c_str(), v);
            out[i] = ReadJsonFloat(v[static_cast<size_t>(i)], _context.file,
                                   Where(name) + "/" + std::to_string(i));
        }
    }
    void Defer(const char* name, std::function<void(const PathResolver&)> step) {
        if (!_context.defer) {
            Fail(name, "references cannot be set here");
        }
        _context.defer(std::move(step));
    }

    const json& _fields;
    const JsonFieldContext& _context;
};

class NameCollector final : public FieldVisitor {
public:
    std::vector<std::string> names;
    void Field(const char* name, bool&) override { names.emplace_back(name); }
    void Field(const char* name, int&) override { names.emplace_back(name); }
    void Field(const char* name, float&) override { names.emplace_back(name); }
    void Field(const char* name, float&, float) override { names.emplace_back(name); }
    void Field(const char* name, std::string&) override { names.emplace_back(name); }
    void Field(const char* name, Vec2&) override { names.emplace_back(name); }
    void Field(const char* name, Vec3&) override { names.emplace_back(name); }
    void Field(const char* name, Vec4&) override { names.emplace_back(name); }
    void Field(const char* name, std::vector<int>&) override { names.emplace_back(name); }
    void Field(const char* name, std::vector<float>&) override { names.emplace_back(name); }
    void Field(const char* name, std::vector<std::string>&) override { names.emplace_back(name); }
    void EnumField(const char* name, int&, const EnumNames&) override { names.emplace_back(name); }
    void EnumMapField(const char* name, std::map<std::string, int>&, const EnumNames&) override {
        names.emplace_back(name);
    }
    void Reference(const char* name, const RefField&) override { names.emplace_back(name); }
    void ReferenceList(const char* name, const RefListField&) override { names.emplace_back(name); }
};

class Writer final : public FieldVisitor {
public:
    explicit Writer(bool withReferences) : _withReferences(withReferences) {}
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    void Field(const char* name, bool& v) override { out[name] = v; }
    void Field(const char* name, int& v) override { out[name] = v; }
    void Field(const char* name, float& v) override { out[name] = v; }
    void Field(const char* name, float& v, float) override { out[name] = v; }
    void Field(const char* name, std::string& v) override { out[name] = v; }
    void Field(const char* name, Vec2& v) override { out[name] = {v.x, v.y}; }
    void Field(const char* name, Vec3& v) override { out[name] = {v.x, v.y, v.z}; }
    void Field(const char* name, Vec4& v) override { out[name] = {v.x, v.y, v.z, v.w}; }
    void Field(const char* name, std::vector<int>& v) override { out[name] = v; }
    void Field(const char* name, std::vector<float>& v) override { out[name] = v; }
    void Field(const char* name, std::vector<std::string>& v) override { out[name] = v; }
    void EnumField(const char* name, int& v, const EnumNames& names) override { out[name] = Named(v, names); }
    void EnumMapField(const char* name, std::map<std::string, int>& v, const EnumNames& names) override {
        nlohmann::ordered_json map = nlohmann::ordered_json::object();
        for (const auto& [key, value] : v) {
            map[key] = Named(value, names);
        }
        out[name] = map;
    }
    void Reference(const char* name, const RefField&) override {
        if (_withReferences) {
            out[name] = "<reference>";
        }
    }
    void ReferenceList(const char* name, const RefListField&) override {
        if (_withReferences) {
            out[name] = "<references>";
        }
    }

private:
    bool _withReferences;
    static nlohmann::ordered_json Named(int v, const EnumNames& names) {
        return v >= 0 && v < static_cast<int>(names.names.size())
                   ? nlohmann::ordered_json(names.names[static_cast<size_t>(v)])
                   : nlohmann::ordered_json(v);
    }
};

}  // namespace

float ReadJsonFloat(const json& value, const std::string& file, const std::string& where) {
    if (!value.is_number()) {
        throw DataError(file, where, "expected a number, got " + Describe(value));
    }
    const double d = value.get<double>();
    if (!std::isfinite(d) || std::abs(d) > static_cast<double>(std::numeric_limits<float>::max())) {
        throw DataError(file, where, "number " + JsonText(value) + " is out of range");
    }
    return static_cast<float>(d);
}

void ReadFields(FieldOwner& component, const json& fields, const JsonFieldContext& context) {
    if (!fields.is_object()) {
        throw DataError(context.file, context.jsonPath,
                        "expected an object of fields, got " + Describe(fields));
    }
    Reader reader(fields, context);
    component.DescribeFields(reader);
    if (context.strict) {
        for (const auto& [key, value] : fields.items()) {
            if (std::find(reader.seen.begin(), reader.seen.end(), key) == reader.seen.end()) {
                throw DataError(context.file, context.jsonPath + "/" + key,
                                std::string("unknown field of ") + component.TypeName());
            }
        }
    }
}

std::vector<std::string> FieldNames(FieldOwner& component) {
    NameCollector collector;
    component.DescribeFields(collector);
    return collector.names;
}

nlohmann::ordered_json WriteFields(FieldOwner& component, bool withReferences) {
    Writer writer(withReferences);
    component.DescribeFields(writer);
    return writer.out;
}

}  // namespace platform
