#include "platform/data/AssetsDigest.h"

#include <openssl/evp.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/core/JsonFields.h"

namespace platform {
namespace fs = std::filesystem;

namespace {

// SHA-256 fed in pieces, read out as hex.
class Sha256 {
public:
    Sha256() : _context(EVP_MD_CTX_new(), EVP_MD_CTX_free) {
        if (!_context || EVP_DigestInit_ex(_context.get(), EVP_sha256(), nullptr) != 1) {
            throw std::runtime_error("SHA-256 is not available");
        }
    }
    void Add(const char* data, std::size_t size) { EVP_DigestUpdate(_context.get(), data, size); }
    void Add(const std::string& text) { Add(text.data(), text.size()); }
    std::string Hex() {
        std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
        unsigned int size = 0;
        EVP_DigestFinal_ex(_context.get(), digest.data(), &size);
        static constexpr char kDigits[] = "0123456789abcdef";
        std::string hex;
        for (unsigned int i = 0; i < size; ++i) {
            hex += kDigits[digest[i] >> 4];
            hex += kDigits[digest[i] & 15];
        }
        return hex;
    }

private:
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> _context;
};

bool IsHexDigest(const nlohmann::json& value) {
    if (!value.is_string()) {
        return false;
    }
    const auto& text = value.get_ref<const std::string&>();
    return text.size() == 64 && std::all_of(text.begin(), text.end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
           });
}

}  // namespace

AssetsDigest AssetsDigest::Of(const fs::path& folder) {
    AssetsDigest digest;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) {
            continue;
        }
        std::ifstream in(it->path(), std::ios::binary);
        if (!in) {
            throw DataError(it->path().string(), "", "cannot be read");
        }
        Sha256 file;
        std::array<char, 1 << 16> buffer{};
        while (in.read(buffer.data(), buffer.size()) || in.gcount() > 0) {
            file.Add(buffer.data(), static_cast<std::size_t>(in.gcount()));
        }
        digest.files[it->path().lexically_relative(folder).generic_string()] = file.Hex();
    }
    if (ec) {
        throw DataError(folder.string(), "", "cannot be listed: " + ec.message());
    }
    // The map keeps the paths sorted, so the total does not depend on the
    // order the folder lists them in.
    Sha256 total;
    for (const auto& [path, hash] : digest.files) {
        total.Add(path);
        total.Add(std::string(1, '\0'));
        total.Add(hash);
        total.Add("\n");
    }
    digest.total = total.Hex();
    return digest;
}

nlohmann::json AssetsDigest::ToJson() const {
    return {{"sha256", total}, {"files", files}};
}

AssetsDigest AssetsDigest::FromJson(const nlohmann::json& json, const std::string& file) {
    if (!json.is_object() || !json.contains("sha256") || !IsHexDigest(json["sha256"]) ||
        !json.contains("files") || !json["files"].is_object()) {
        throw DataError(file, "/assets", "expected {\"sha256\": 64 hex digits, \"files\": {path: digest}}");
    }
    AssetsDigest digest;
    digest.total = json["sha256"].get<std::string>();
    for (const auto& [path, hash] : json["files"].items()) {
        if (!IsHexDigest(hash)) {
            throw DataError(file, "/assets/files/" + path, "expected 64 hex digits");
        }
        digest.files[path] = hash.get<std::string>();
    }
    return digest;
}

std::string AssetsDigest::Difference(const AssetsDigest& other) const {
    if (total == other.total) {
        return {};
    }
    std::vector<std::string> changes;
    for (const auto& [path, hash] : files) {
        const auto there = other.files.find(path);
        if (there == other.files.end()) {
            changes.push_back(path + " is missing");
        } else if (there->second != hash) {
            changes.push_back(path + " differs");
        }
    }
    for (const auto& [path, hash] : other.files) {
        if (files.count(path) == 0) {
            changes.push_back(path + " is new");
        }
    }
    if (changes.empty()) {
        return "the files are the same but their digest is not";
    }
    constexpr std::size_t kNamed = 3;
    std::string line;
    for (std::size_t i = 0; i < std::min(kNamed, changes.size()); ++i) {
        line += (i == 0 ? "" : ", ") + changes[i];
    }
    if (changes.size() > kNamed) {
        line += " (and " + std::to_string(changes.size() - kNamed) + " more)";
    }
    return line;
}

}  // namespace platform
