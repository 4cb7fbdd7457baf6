#include "platform/data/Resources.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/core/JsonFields.h"

namespace platform {
namespace fs = std::filesystem;

nlohmann::json Resources::ParseJsonFile(const fs::path& file) {
    std::ifstream in(file);
    if (!in) {
        throw DataError(file.string(), "", "cannot be read");
    }
    std::stringstream text;
    text << in.rdbuf();
    try {
        return nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::exception& e) {
        // Besides syntax errors, a number too large for a double (1e999) is refused here.
        throw DataError(file.string(), "", std::string("is not valid JSON: ") + e.what());
    }
}

void Resources::CheckFormat(const nlohmann::json& document, const std::string& file) {
    const auto format = document.find("format");
    if (format == document.end() || !format->is_number_integer() || *format != 1) {
        throw DataError(file, "/format",
                        format == document.end() ? std::string("unsupported or missing format (expected 1)")
                                                 : "unsupported format " + format->dump() + " (expected 1)");
    }
}

Resources::Resources(fs::path assetsDir) : _assets(std::move(assetsDir)) {}

std::optional<fs::path> Resources::Locate(const std::string& path, const char* extension) const {
    const fs::path relative(path);
    // Resource paths name files inside the assets folder and nowhere else.
    if (path.empty() || relative.is_absolute()) {
        return std::nullopt;
    }
    for (const auto& part : relative) {
        if (part == "..") {
            return std::nullopt;
        }
    }
    fs::path file = _assets / relative;
    file += extension;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return std::nullopt;
    }
    return file;
}

std::optional<nlohmann::json> Resources::LoadJson(const std::string& path) const {
    auto file = Locate(path, ".json");
    if (!file) {
        return std::nullopt;
    }
    return ParseJsonFile(*file);
}

bool Resources::CanRead(const std::string& path) const {
    const auto file = Locate(path, ".json");
    return file && std::ifstream(*file).good();
}

std::shared_ptr<const Prefab> Resources::LoadPrefab(const std::string& path) const {
    if (auto it = _prefabs.find(path); it != _prefabs.end()) {
        return it->second;
    }
    auto file = Locate(path, ".json");
    if (!file) {
        return nullptr;
    }
    nlohmann::json document = ParseJsonFile(*file);
    if (!document.is_object() || !document.contains("object")) {
        throw DataError(file->string(), "", "a template needs an \"object\"");
    }
    CheckFormat(document, file->string());
    auto prefab = std::make_shared<Prefab>(Prefab{file->string(), document["object"]});
    _prefabs.emplace(path, prefab);
    return prefab;
}

std::optional<Material> Resources::LoadMaterial(const std::string& name) const {
    auto file = Locate("materials/" + name, ".json");
    if (!file) {
        return std::nullopt;
    }
    const nlohmann::json document = ParseJsonFile(*file);
    Material material{name};
    try {
        if (document.contains("color")) {
            const auto& c = document.at("color");
            material.color = Vec4(c.at(0).get<float>(), c.at(1).get<float>(), c.at(2).get<float>(),
                                  c.size() > 3 ? c.at(3).get<float>() : 1.0f);
        }
        material.shininess = document.value("shininess", material.shininess);
    } catch (const nlohmann::json::exception& e) {
        throw DataError(file->string(), "/color", std::string("expected [r, g, b(, a)]: ") + e.what());
    }
    if (document.contains("emission")) {
        if (!document.at("emission").is_number()) {
            throw DataError(file->string(), "/emission", "expected a number from 0 to 1");
        }
        material.emission = document.at("emission").get<float>();
    }
    return material;
}

std::optional<Picture> Resources::LoadPicture(const std::string& name) const {
    if (auto png = Locate("pictures/" + name, ".png")) {
        return Picture{name, *png, {}};
    }
    if (auto described = Locate("pictures/" + name, ".json")) {
        return Picture{name, *described, ParseJsonFile(*described)};
    }
    return std::nullopt;
}

fs::path Resources::FindAssetsDir(const std::string& fromCommandLine, const char* argv0) {
    if (!fromCommandLine.empty()) {
        return fromCommandLine;
    }
    if (const char* env = std::getenv("FREEZESHOT_ASSETS"); env != nullptr && *env != '\0') {
        return env;
    }
    std::error_code ec;
    if (argv0 != nullptr) {
        const fs::path exe = fs::weakly_canonical(fs::path(argv0), ec).parent_path();
        for (const fs::path& candidate :
             {exe / "assets", exe / "../share/freezeshot/assets", exe / "../assets"}) {
            if (fs::is_directory(candidate / "scenes", ec)) {
                return candidate;
            }
        }
    }
#ifdef FREEZESHOT_SOURCE_ASSETS
    return FREEZESHOT_SOURCE_ASSETS;
#else
    return "assets";
#endif
}

}  // namespace platform
