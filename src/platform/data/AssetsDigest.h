#pragma once

#include <filesystem>
#include <map>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

// What a folder of assets holds, by content: the SHA-256 of every file
// (under its path in the folder, with '/' between parts) and one SHA-256
// over them all. A recorded session keeps it, so a replay can tell that it
// runs on the assets the session had, and name the files that differ.
struct AssetsDigest {
    std::string total;                         // 64 hex digits
    std::map<std::string, std::string> files;  // path -> 64 hex digits

    // Throws DataError naming the file that cannot be read.
    static AssetsDigest Of(const std::filesystem::path& folder);

    nlohmann::json ToJson() const;
    // Throws DataError (file, "/assets", problem) for a malformed one.
    static AssetsDigest FromJson(const nlohmann::json& json, const std::string& file);

    // Empty when the two hold the same; else the files that differ, in one
    // line: "scenes/Game.json differs, Maps/Map_7.json is new, ... (and 3 more)",
    // `other` being the one at hand and this the one expected.
    std::string Difference(const AssetsDigest& other) const;
};

}  // namespace platform
