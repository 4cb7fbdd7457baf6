#include "IncludeRules.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace layers {
namespace fs = std::filesystem;

namespace {

std::vector<std::string> Words(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> words;
    for (std::string word; in >> word;) {
        words.push_back(word);
    }
    return words;
}

bool IsLibrary(const std::string& word) {
    return word.size() > 2 && word.front() == '<' && word.back() == '>';
}

// The longest folder of the table that holds `path` (relative to src/), or "".
std::string FolderOf(const IncludeRules& rules, const std::string& path) {
    std::string best;
    for (const auto& [folder, allowed] : rules.allowed) {
        if (path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
            path[folder.size()] == '/' && folder.size() > best.size()) {
            best = folder;
        }
    }
    return best;
}

// The library a system header belongs to, or "" for one any folder may use.
std::string LibraryOf(const IncludeRules& rules, const std::string& header) {
    for (const auto& [library, prefixes] : rules.libraryPrefixes) {
        for (const std::string& prefix : prefixes) {
            if (header.compare(0, prefix.size(), prefix) == 0) {
                return library;
            }
        }
    }
    return {};
}

}  // namespace

IncludeRules ParseRules(const std::string& text, const std::string& fileName) {
    IncludeRules rules;
    std::istringstream in(text);
    int number = 0;
    auto fail = [&](const std::string& problem) {
        throw RulesError(fileName + ":" + std::to_string(number) + ": " + problem);
    };
    std::vector<std::pair<int, std::string>> named;  // every name a rule uses, for the check below
    for (std::string line; std::getline(in, line);) {
        ++number;
        line = line.substr(0, line.find('#'));
        if (Words(line).empty()) {
            continue;
        }
        if (const auto equals = line.find('='); equals != std::string::npos) {
            const auto left = Words(line.substr(0, equals));
            const auto prefixes = Words(line.substr(equals + 1));
            if (left.size() != 1 || !IsLibrary(left[0]) || prefixes.empty()) {
                fail("a library line is '<name> = header-prefix...'");
            }
            if (!rules.libraryPrefixes.emplace(left[0], prefixes).second) {
                fail(left[0] + " is described twice");
            }
            continue;
        }
        const auto colon = line.find(':');
        const auto left =
            colon == std::string::npos ? std::vector<std::string>{} : Words(line.substr(0, colon));
        if (left.size() != 1 || IsLibrary(left[0])) {
            fail("a folder line is 'folder: folder... <library>...'");
        }
        std::set<std::string> allowed;
        for (const std::string& word : Words(line.substr(colon + 1))) {
            if (word == left[0]) {
                fail(word + " names itself (a folder may always include itself)");
            }
            allowed.insert(word);
            named.emplace_back(number, word);
        }
        if (!rules.allowed.emplace(left[0], std::move(allowed)).second) {
            fail(left[0] + " has two lines");
        }
    }
    for (const auto& [line, name] : named) {
        const bool known =
            IsLibrary(name) ? rules.libraryPrefixes.count(name) != 0 : rules.allowed.count(name) != 0;
        if (!known) {
            number = line;
            fail(name + " is not described in the table");
        }
    }
    return rules;
}

std::vector<std::string> CheckTree(const IncludeRules& rules, const fs::path& srcRoot) {
    static const std::regex includeLine(R"(^\s*#\s*include\s*([<"])([^">]+)[">])");
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(srcRoot)) {
        const auto extension = entry.path().extension();
        if (entry.is_regular_file() && (extension == ".h" || extension == ".cpp")) {
            files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());

    std::vector<std::string> violations;
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, srcRoot).generic_string();
        const std::string folder = FolderOf(rules, relative);
        if (folder.empty()) {
            violations.push_back(relative + ": no folder of the table holds this file");
            continue;
        }
        const std::set<std::string>& allowed = rules.allowed.at(folder);
        std::ifstream in(file);
        int number = 0;
        for (std::string line; std::getline(in, line);) {
            ++number;
            std::smatch match;
            if (!std::regex_search(line, match, includeLine)) {
                continue;
            }
            const std::string where = relative + ":" + std::to_string(number) + ": ";
            const std::string header = match[2];
            if (match[1] == "<") {
                const std::string library = LibraryOf(rules, header);
                if (!library.empty() && allowed.count(library) == 0) {
                    violations.push_back(where + "<" + header + "> is of " + library + ", which " + folder +
                                         " may not include");
                }
                continue;
            }
            std::string target;
            if (fs::exists(srcRoot / header)) {
                target = FolderOf(rules, fs::path(header).generic_string());
            } else if (fs::exists(file.parent_path() / header)) {
                target = folder;
            } else {
                violations.push_back(where + "\"" + header + "\" names no file under src/");
                continue;
            }
            if (target.empty()) {
                violations.push_back(where + "\"" + header + "\" is in no folder of the table");
            } else if (target != folder && allowed.count(target) == 0) {
                violations.push_back(where + "\"" + header + "\" is in " + target + ", which " + folder +
                                     " may not include");
            }
        }
    }
    return violations;
}

}  // namespace layers
