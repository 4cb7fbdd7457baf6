#pragma once

#include <filesystem>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace layers {

// The table of src/layers.txt: which folder may include which, and which
// outside libraries a header name belongs to.
struct IncludeRules {
    std::map<std::string, std::set<std::string>> allowed;             // folder -> folders and <libraries>
    std::map<std::string, std::vector<std::string>> libraryPrefixes;  // <library> -> header prefixes
};

// A malformed table: the message names the file, the line and the problem.
class RulesError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

IncludeRules ParseRules(const std::string& text, const std::string& fileName);

// Every #include under srcRoot that crosses a layer the wrong way, as
// "path/File.cpp:LINE: what was included and why it may not be"; also a
// source file that no folder of the table holds.
std::vector<std::string> CheckTree(const IncludeRules& rules, const std::filesystem::path& srcRoot);

}  // namespace layers
