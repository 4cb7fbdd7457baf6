#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {

// A fresh, uniquely named folder that is removed with everything in it when
// the test is done (tests run in parallel processes).
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& Path() const { return _path; }
    std::filesystem::path operator/(const std::string& name) const { return _path / name; }

    // Names of the entries directly inside, sorted.
    std::vector<std::string> Names() const;

private:
    std::filesystem::path _path;
};

// Whole-file helpers for checking that a damaged file is kept byte for byte.
std::string ReadFileBytes(const std::filesystem::path& path);
void WriteFileBytes(const std::filesystem::path& path, const std::string& bytes);

}  // namespace platform
