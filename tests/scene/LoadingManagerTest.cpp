#include <gtest/gtest.h>

#include "GameRun.h"
#include "level/GeneralManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/services/LocalAdService.h"
#include "platform/services/Services.h"
#include "platform/ui/Image.h"
#include "services/LoadingManager.h"

namespace {

using scene_test::kDt;

// Two scenes built in code: 0 holds the loading manager, 1 an object named
// "Arrived", over the local services with the app platform's check ending
// in `dependencyStatus`.
struct TwoScenes {
    explicit TwoScenes(const char* dependencyStatus = "Available") : engine(1) {
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
        nlohmann::json settings =
            platform::Services::ReadSettingsFile(scene_test::AssetsDir() / "settings.json");
        settings["appPlatformSimulation"]["dependencyStatus"] = dependencyStatus;
        services = engine.AddSystem(platform::Services::CreateLocal(engine, settings, {}));
        engine.Scenes().RegisterScene(0, "Loading", [](platform::Scene& scene) {
            scene.CreateObject("LoadingManager")->AddComponent<game::LoadingManager>();
        });
        engine.Scenes().RegisterScene(1, "Game",
                                      [](platform::Scene& scene) { scene.CreateObject("Arrived"); });
        engine.Scenes().LoadSceneNow(0);
    }
    bool Arrived() { return engine.ActiveScene().Find("Arrived") != nullptr; }
    // Frames until the game scene is there (limit: -1).
    int FramesUntilArrived(int limit = 1000) {
        for (int frame = 1; frame <= limit; ++frame) {
            engine.Frame(kDt);
            if (Arrived()) {
                return frame;
            }
        }
        return -1;
    }
    platform::Engine engine;
    platform::Services* services = nullptr;
};

TEST(LoadingManager, LoadsTheGameSceneThreeAndAHalfSecondsAfterItsFirstFrame) {
    TwoScenes run;
    // Start runs in frame 1; the wait ends 210 frames later.
    EXPECT_EQ(run.FramesUntilArrived(), 211);
    EXPECT_TRUE(dynamic_cast<platform::LocalAdService&>(run.services->Ads()).Initialized());
    EXPECT_TRUE(game::LoadingManager::appPlatformReady);
}

TEST(LoadingManager, AFailedDependencyCheckIsOneErrorLineAndStartUpGoesOn) {
    TwoScenes run("UnavailableMissing");
    EXPECT_EQ(run.FramesUntilArrived(), 211);
    EXPECT_FALSE(game::LoadingManager::appPlatformReady);
    int errors = 0;
    for (const auto& line : run.engine.GetLog().Captured()) {
        if (line.level == platform::LogLevel::Error) {
            ++errors;
            EXPECT_NE(line.text.find("UnavailableMissing"), std::string::npos) << line.text;
        }
    }
    EXPECT_EQ(errors, 1);
}

TEST(LoadingScene, ShowsItsProgressThenLoadsTheGameScene) {
    scene_test::GameRun run(0);
    run.Frames(105);
    EXPECT_FALSE(game::GeneralManager::Instance);
    // Half way through the wait, the bar is half full.
    platform::GameObject* fill = run.Object("LoadingFill");
    ASSERT_NE(fill, nullptr);
    EXPECT_NEAR(fill->GetComponent<platform::Image>()->FillAmount(), 0.5f, 0.02f);
    run.Frames(110);
    EXPECT_TRUE(game::GeneralManager::Instance);
    EXPECT_TRUE(run.Problems().empty());
}

}  // namespace
