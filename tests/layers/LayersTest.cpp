#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "IncludeRules.h"
#include "support/TempDir.h"

namespace layers {
namespace {

namespace fs = std::filesystem;

const fs::path kSource = FREEZESHOT_SOURCE_DIR;

std::string Read(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) {
        text += "  " + line + "\n";
    }
    return text;
}

TEST(IncludeLayers, EveryIncludeOfTheSourceTreeKeepsToItsLayer) {
    const fs::path table = kSource / "src" / "layers.txt";
    const IncludeRules rules = ParseRules(Read(table), table.string());
    const std::vector<std::string> violations = CheckTree(rules, kSource / "src");
    EXPECT_TRUE(violations.empty()) << "includes that cross a layer the wrong way (the table is " << table
                                    << "):\n"
                                    << Joined(violations);
}

// A small tree of its own: an engine folder below a game folder below the program.
class IncludeRulesTest : public ::testing::Test {
protected:
    IncludeRulesTest() {
        rules = ParseRules(R"(# a comment
platform/core:
platform/physics: platform/core <bullet>
platform/render/components: platform/core
platform/render: platform/core platform/render/components <gl>
level: platform/core platform/physics platform/render/components  # trailing comment
app: level platform/core platform/render
<bullet> = bt Bullet
<gl> = epoxy/
)",
                           "layers.txt");
        dir.Write("platform/core/Math.h", "#pragma once\n");
        dir.Write("platform/physics/World.h", "#include <btBulletDynamicsCommon.h>\n");
        dir.Write("platform/render/components/Mesh.h", "#include \"platform/core/Math.h\"\n");
        dir.Write("platform/render/Window.h", "#include <epoxy/gl.h>\n");
        dir.Write("level/Manager.h", "#pragma once\n");
        dir.Write("app/main.cpp", "#include \"level/Manager.h\"\n#include \"platform/render/Window.h\"\n");
    }
    std::vector<std::string> Check() { return CheckTree(rules, dir.Path()); }

    IncludeRules rules;
    testing_support::TempDir dir;
};

TEST_F(IncludeRulesTest, AnIncludeThatCrossesALayerTheWrongWayIsNamedWithItsFileAndLine) {
    ASSERT_TRUE(Check().empty()) << Joined(Check());
    struct Case {
        const char* file;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"platform/core/Bad.cpp", "#include <vector>\n\n  #  include \"level/Manager.h\"\n",
         "platform/core/Bad.cpp:3: \"level/Manager.h\" is in level, which platform/core may not include"},
        {"level/Bad.cpp", "#include \"app/main.cpp\"\n",
         "level/Bad.cpp:1: \"app/main.cpp\" is in app, which level may not include"},
        // The render components are open to the game; the window is not.
        {"level/Look.cpp",
         "#include \"platform/render/components/Mesh.h\"\n#include \"platform/render/Window.h\"\n",
         "level/Look.cpp:2: \"platform/render/Window.h\" is in platform/render, which level may not include"},
        {"level/Gl.cpp", "#include <epoxy/gl.h>\n",
         "level/Gl.cpp:1: <epoxy/gl.h> is of <gl>, which level may not include"},
        {"platform/render/Bt.cpp", "#include <BulletCollision/btShape.h>\n",
         "platform/render/Bt.cpp:1: <BulletCollision/btShape.h> is of <bullet>, which platform/render may "
         "not include"},
        {"level/Typo.cpp", "#include \"level/Manger.h\"\n",
         "level/Typo.cpp:1: \"level/Manger.h\" names no file under src/"},
        {"tools/Stray.cpp", "", "tools/Stray.cpp: no folder of the table holds this file"},
    };
    for (const Case& c : cases) {
        const fs::path file = dir.Write(c.file, c.text);
        EXPECT_EQ(Check(), std::vector<std::string>{c.expected});
        fs::remove(file);
    }
    // A header beside the file, named without its folder, is the file's own folder.
    dir.Write("level/Near.cpp", "#include \"Manager.h\"\n");
    EXPECT_TRUE(Check().empty()) << Joined(Check());
}

TEST(IncludeRulesTable, AMalformedTableIsRefusedWithItsLineAndProblem) {
    const std::pair<const char*, const char*> cases[] = {
        {"a: b\nb:\na: b\n", "layers.txt:3: a has two lines"},
        {"a: c\n", "layers.txt:1: c is not described in the table"},
        {"a: <sdl>\n", "layers.txt:1: <sdl> is not described in the table"},
        {"a: a\n", "layers.txt:1: a names itself"},
        {"just words\n", "layers.txt:1: a folder line is"},
        {"<x> =\n", "layers.txt:1: a library line is"},
        {"<x> = X\n<x> = Y\n", "layers.txt:2: <x> is described twice"},
    };
    for (const auto& [text, expected] : cases) {
        try {
            ParseRules(text, "layers.txt");
            ADD_FAILURE() << "accepted: " << text;
        } catch (const RulesError& e) {
            EXPECT_NE(std::string(e.what()).find(expected), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace layers
