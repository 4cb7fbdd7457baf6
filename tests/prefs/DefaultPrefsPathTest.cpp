#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/prefs/DefaultPrefsPath.h"

namespace platform {
namespace {

namespace fs = std::filesystem;

// Puts an environment variable back the way the test found it.
class EnvRestorer {
public:
    explicit EnvRestorer(const char* name) : _name(name) {
        if (const char* value = std::getenv(name)) {
            _value = value;
        }
    }
    ~EnvRestorer() { Set(_value ? _value->c_str() : nullptr); }
    EnvRestorer(const EnvRestorer&) = delete;
    EnvRestorer& operator=(const EnvRestorer&) = delete;

    void Set(const char* value) const {
        if (value) {
            setenv(_name, value, 1);
        } else {
            unsetenv(_name);
        }
    }

private:
    const char* _name;
    std::optional<std::string> _value;
};

TEST(DefaultPrefsPath, PrefersXdgDataHomeThenHomeThenCurrentDirectory) {
    const EnvRestorer xdg("XDG_DATA_HOME");
    const EnvRestorer home("HOME");
    const fs::path fromHome = "/home/ada/.local/share/freezeshot/prefs.sqlite";
    const fs::path here = fs::current_path() / "prefs.sqlite";
    struct Case {
        const char* xdg;
        const char* home;
        fs::path expected;
    };
    const Case cases[] = {
        {"/data", "/home/ada", "/data/freezeshot/prefs.sqlite"},
        {nullptr, "/home/ada", fromHome},
        {"", "/home/ada", fromHome},
        {"relative/data", "/home/ada", fromHome},  // relative XDG paths are to be ignored
        {"/data", nullptr, "/data/freezeshot/prefs.sqlite"},
        {nullptr, nullptr, here},
        {nullptr, "", here},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("XDG_DATA_HOME=") + (c.xdg ? c.xdg : "(unset)") +
                     " HOME=" + (c.home ? c.home : "(unset)"));
        xdg.Set(c.xdg);
        home.Set(c.home);
        EXPECT_EQ(DefaultPrefsPath(), c.expected);
    }
}

}  // namespace
}  // namespace platform
