#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "GlTest.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Log.h"
#include "platform/data/Assets.h"
#include "platform/render/ui/CanvasRenderer.h"
#include "platform/render/ui/PictureRasterizer.h"
#include "presentation/UIManager.h"
#include "scene/GameRun.h"

namespace {

using game::UIManager;
using scene_test::GameRun;

// Every picture name in a data file: "picture" fields and the lists of
// picture names the gun data bank holds.
void CollectPictures(const nlohmann::json& node, std::set<std::string>& names) {
    if (node.is_object()) {
        for (const auto& [key, value] : node.items()) {
            if (key == "picture" && value.is_string() && !value.get<std::string>().empty()) {
                names.insert(value.get<std::string>());
            } else if ((key == "nullImage" || key.find("Images") != std::string::npos ||
                        key == "shopSelectedGunImage") &&
                       (value.is_string() || value.is_array())) {
                for (const auto& name : value.is_array() ? value : nlohmann::json::array({value})) {
                    names.insert(name.get<std::string>());
                }
            } else {
                CollectPictures(value, names);
            }
        }
    } else if (node.is_array()) {
        for (const auto& child : node) {
            CollectPictures(child, names);
        }
    }
}

TEST(GamePictures, EveryPictureTheGameNamesDrawsWithoutError) {
    const platform::Resources resources(scene_test::AssetsDir());
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(resources.AssetsDir())) {
        const auto relative = std::filesystem::relative(entry.path(), resources.AssetsDir());
        if (entry.path().extension() == ".json" && *relative.begin() != "pictures") {
            std::ifstream in(entry.path());
            CollectPictures(nlohmann::json::parse(in), names);
        }
    }
    // The rank insignia the start and end screens show by rank.
    for (int rank = 1; rank <= 4; ++rank) {
        names.insert("Rank_" + std::to_string(rank));
    }
    ASSERT_GE(names.size(), 40u) << "the data files name fewer pictures than the game shows";

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const std::optional<platform::Picture> picture = resources.LoadPicture(name);
        ASSERT_TRUE(picture.has_value()) << "no picture \"" << name << "\"";
        try {
            const platform::PictureRasterizer rasterizer(*picture);
            // At its own size and at a small one (an icon on a small screen).
            const float fit = std::min(1.0f, 400.0f / std::max(rasterizer.Size().x, rasterizer.Size().y));
            for (float scale : {fit, 0.25f * fit}) {
                const int width = std::max(1, static_cast<int>(rasterizer.Size().x * scale));
                const int height = std::max(1, static_cast<int>(rasterizer.Size().y * scale));
                const platform::RgbaImage image = rasterizer.Rasterize(width, height);
                float covered = 0.0f;
                for (std::size_t i = 3; i < image.pixels.size(); i += 4) {
                    covered += static_cast<float>(image.pixels[i]) / 255.0f;
                }
                EXPECT_GT(covered, 0.01f * static_cast<float>(image.width * image.height))
                    << "it is all but empty";
            }
        } catch (const platform::DataError& e) {
            ADD_FAILURE() << e.what();
        }
    }
}

// Every file in the pictures folder is a picture that draws, named or not.
TEST(GamePictures, EveryFileInThePicturesFolderIsValid) {
    const platform::Resources resources(scene_test::AssetsDir());
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(resources.AssetsDir() / "pictures")) {
        const std::string name = entry.path().stem().string();
        SCOPED_TRACE(name);
        ++files;
        try {
            const platform::PictureRasterizer rasterizer(*resources.LoadPicture(name));
            EXPECT_FALSE(rasterizer.Rasterize(32, 32).Empty());
        } catch (const platform::DataError& e) {
            ADD_FAILURE() << e.what();
        }
    }
    EXPECT_GT(files, 0);
}

struct Screen {
    const char* name;
    std::function<void(GameRun&, UIManager&)> show;
};

const std::vector<Screen>& Screens() {
    static const std::vector<Screen> screens = {
        {"start", [](GameRun&, UIManager&) {}},
        {"stats", [](GameRun&, UIManager& ui) { ui.OpenStats(); }},
        {"shop", [](GameRun&, UIManager& ui) { ui.OpenShopUI(); }},
        {"play",
         [](GameRun& run, UIManager& ui) {
             ui.CloseStartUI();
             ui.OpenInGameUI();
             ui.OpenLightUI();
             ui.OpenKillIndicator();
             ui.OpenMoveRightUI();
             ui.OpenMoveBottomUI();
             ui.UpdatePlayerEscapeUI(0);
             run.Object("counterText")->SetActive(true);
         }},
        {"warnings",
         [](GameRun&, UIManager& ui) {
             ui.CloseStartUI();
             ui.OpenInGameUI();
             ui.OpenLightUI();
             ui.OpenGreenLight();
             ui.OpenAllFailWarning();
             ui.PlayHeadshotAnimation();
             ui.OpenWarningBloodUI();
             ui.OpenMoveLeftUI();
             for (int slot = 0; slot < 3; ++slot) {
                 ui.UpdatePlayerEscapeUI(slot);
             }
         }},
        {"scope",
         [](GameRun& run, UIManager& ui) {
             ui.CloseStartUI();
             ui.OpenInGameUI();
             ui.OpenLightUI();
             run.Object("ScopeOverlay")->SetActive(true);
         }},
        {"win",
         [](GameRun&, UIManager& ui) {
             ui.CloseStartUI();
             ui.OpenGameOverUI();
             ui.OpenWinUI();
             ui.OpenProgressUI();
             ui.OpenNextLevelButton();
         }},
        {"prize",
         [](GameRun&, UIManager& ui) {
             ui.CloseStartUI();
             ui.OpenGameOverUI();
             ui.OpenWinUI();
             ui.OpenProgressUI();
             ui.OpenWatchAdButton();
         }},
        {"fail",
         [](GameRun& run, UIManager& ui) {
             ui.CloseStartUI();
             ui.OpenGameOverUI();
             ui.OpenFailUI();
             ui.FailResultTextControl(true);
             run.Seconds(1.6);
         }},
        {"tutorial", [](GameRun&, UIManager& ui) { ui.OpenMainTutorialUI(); }},
    };
    return screens;
}

class GameScreens : public render_ui_test::GlTest {};

// Each screen of a level, on a wide, an ordinary and a squarish display:
// every picture it shows exists and draws (no magenta placeholder, nothing
// logged). With $FREEZESHOT_SCREENSHOTS set the shots are kept to look at.
TEST_F(GameScreens, EveryScreenDrawsWithoutAMissingPicture) {
    // One renderer for every run: they share the assets, so each picture is
    // drawn once per size.
    platform::CanvasRenderer renderer;
    for (const Screen& screen : Screens()) {
        SCOPED_TRACE(screen.name);
        GameRun run;
        run.Frames(2);
        auto* ui = run.Scene().FindObjectOfType<UIManager>();
        ASSERT_NE(ui, nullptr);
        screen.show(run, *ui);
        run.Frames(30);
        const auto& resources = run.engine->GetSystem<platform::Assets>()->GetResources();
        for (const platform::Vec2 size :
             {platform::Vec2(1280, 720), platform::Vec2(2520, 1080), platform::Vec2(1024, 768)}) {
            run.engine->SetScreenSize(size);
            const int width = static_cast<int>(size.x);
            const int height = static_cast<int>(size.y);
            // A sky over sand stands in for the 3D view.
            Target(width, height, platform::Vec4(0.53f, 0.78f, 0.95f, 1.0f));
            glEnable(GL_SCISSOR_TEST);
            glScissor(0, 0, width, height * 2 / 5);
            glClearColor(0.86f, 0.74f, 0.52f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            glDisable(GL_SCISSOR_TEST);
            renderer.Render(run.Scene(), resources, size);
            const platform::Screenshot shot = Read();
            Keep(shot, std::string("screen_") + screen.name + "_" + std::to_string(width) + "x" +
                           std::to_string(height));
            int magenta = 0;
            for (int y = 0; y < height; y += 2) {
                for (int x = 0; x < width; x += 2) {
                    const glm::u8vec4 p = shot.Pixel(x, y);
                    magenta += p.r > 245 && p.g < 10 && p.b > 245 ? 1 : 0;
                }
            }
            EXPECT_EQ(magenta, 0) << "a picture is missing at " << width << "x" << height;
        }
        for (const std::string& problem : run.Problems()) {
            EXPECT_THAT(problem, ::testing::Not(::testing::HasSubstr("picture"))) << problem;
            EXPECT_THAT(problem, ::testing::Not(::testing::HasSubstr("text is not drawn"))) << problem;
        }
    }
}

}  // namespace
