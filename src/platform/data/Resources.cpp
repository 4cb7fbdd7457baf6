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

namespace {

fs::path ProgramFolder(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if ((ec || self.empty()) && argv0 != nullptr) {
        self = fs::weakly_canonical(fs::path(argv0), ec);
    }
    return ec ? fs::path() : self.parent_path();
}

}  // namespace

const char* Resources::AssetsBelowPrefix() {
    return FREEZESHOT_ASSETS_BELOW_PREFIX;
}

std::vector<fs::path> Resources::AssetsCandidates(const char* argv0) {
    std::vector<fs::path> candidates;
    fs::path folder = ProgramFolder(argv0);
    for (int up = 0; up <= 3 && !folder.empty(); ++up) {
        candidates.push_back(folder / AssetsBelowPrefix());
        if (folder == folder.parent_path()) {
            break;
        }
        folder = folder.parent_path();
    }
    return candidates;
}

std::optional<fs::path> Resources::FindAssetsDir(const std::string& fromCommandLine, const char* argv0) {
    if (!fromCommandLine.empty()) {
        return fs::path(fromCommandLine);
    }
    if (const char* env = std::getenv("FREEZESHOT_ASSETS"); env != nullptr && *env != '\0') {
        return fs::path(env);
    }
    std::error_code ec;
    for (const fs::path& candidate : AssetsCandidates(argv0)) {
        if (fs::is_directory(candidate / "scenes", ec)) {
            return candidate;
        }
    }
    return std::nullopt;
}

}  // namespace platform
