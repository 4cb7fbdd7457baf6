#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"

namespace platform {

// A parsed template file: one root object that Instantiate copies.
struct Prefab {
    std::string file;  // for messages
    nlohmann::json root;
};

// A material by name (assets/materials/<name>.json).
struct Material {
    std::string name;
    Vec4 color{1.0f};
    float shininess = 0.2f;
    // 0..1: how much of its colour it shows unlit (signs, lamps, lenses).
    float emission = 0.0f;
};

// A picture by name: a PNG under assets/pictures/, or a picture the renderer
// draws itself from a small description (assets/pictures/<name>.json).
struct Picture {
    std::string name;
    std::filesystem::path file;
    nlohmann::json description;
};

// Loads resources by path under the assets folder: "Maps/Map_3" finds
// assets/Maps/Map_3.json. A missing resource is an ordinary answer (empty);
// a file that exists but is malformed throws DataError.
class Resources {
public:
    // The assets' place under an install prefix (and under the build tree):
    // share/freezeshot/assets unless the build chose another data folder.
    static const char* AssetsBelowPrefix();

    explicit Resources(std::filesystem::path assetsDir);

    const std::filesystem::path& AssetsDir() const { return _assets; }

    // Parsed once and kept: a level places the same templates again and again.
    std::shared_ptr<const Prefab> LoadPrefab(const std::string& path) const;
    // Drops what LoadPrefab kept for `path`, so the next load reads the file
    // again (one rewritten in place, as a fuzzer's input is).
    void ForgetPrefab(const std::string& path) const { _prefabs.erase(path); }
    std::optional<Material> LoadMaterial(const std::string& name) const;
    std::optional<Picture> LoadPicture(const std::string& name) const;
    // Any JSON file by path (no extension); empty when missing.
    std::optional<nlohmann::json> LoadJson(const std::string& path) const;
    // A JSON file is at `path` (no extension) and opens for reading; whether
    // it is well formed is for the loading to find out.
    bool CanRead(const std::string& path) const;

    // A JSON file read whole; DataError naming the file when it cannot be
    // read or parsed.
    static nlohmann::json ParseJsonFile(const std::filesystem::path& file);
    // Scenes and templates say {"format": 1}; anything else is refused.
    static void CheckFormat(const nlohmann::json& document, const std::string& file);

    // The assets folder: --assets, then $FREEZESHOT_ASSETS, then the nearest
    // folder at or above the program's own (up to three levels) that holds
    // AssetsBelowPrefix(): an installed program's prefix, or the build tree,
    // which links its assets there. Found from where the program really is
    // (/proc/self/exe), so a program run through PATH or a link finds its
    // own; argv0 is the fallback. Empty when none is found.
    static std::optional<std::filesystem::path> FindAssetsDir(const std::string& fromCommandLine,
                                                              const char* argv0);
    // Where FindAssetsDir looked beside the program, for a message.
    static std::vector<std::filesystem::path> AssetsCandidates(const char* argv0);

private:
    std::optional<std::filesystem::path> Locate(const std::string& path, const char* extension) const;

    std::filesystem::path _assets;
    mutable std::map<std::string, std::shared_ptr<const Prefab>> _prefabs;
};

}  // namespace platform
