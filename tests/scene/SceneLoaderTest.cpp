#include <gtest/gtest.h>

#include "GameRun.h"
#include "level/GeneralManager.h"
#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "services/SceneLoader.h"

namespace {

using scene_test::kDt;

// Two scenes built in code: 0 holds a loader, 1 an object named "Arrived".
struct TwoScenes {
    explicit TwoScenes(float delaySeconds, int target = 1) : engine(1) {
        engine.Scenes().RegisterScene(0, "First", [delaySeconds, target](platform::Scene& scene) {
            auto* loader = scene.CreateObject("Loader")->AddComponent<game::SceneLoader>();
            loader->scene = target;
            loader->delaySeconds = delaySeconds;
        });
        engine.Scenes().RegisterScene(1, "Second",
                                      [](platform::Scene& scene) { scene.CreateObject("Arrived"); });
        engine.GetLog().SetCapture(true);
        engine.GetLog().SetConsoleLevel(platform::LogLevel::Off);
        engine.Scenes().LoadSceneNow(0);
    }
    bool Arrived() { return engine.ActiveScene().Find("Arrived") != nullptr; }
    platform::Engine engine;
};

TEST(SceneLoader, LoadsItsSceneOnceTheDelayHasRunOut) {
    struct Case {
        float delay;
        int framesBefore;  // frames that still show the first scene
    };
    // The load is asked for in a frame and done at that frame's end; the
    // delay counts from the loader's Start, in the first frame.
    const Case cases[] = {{0.0f, 0}, {-1.0f, 0}, {0.5f, 30}, {2.0f, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delay);
        TwoScenes run(c.delay);
        for (int frame = 0; frame < c.framesBefore; ++frame) {
            run.engine.Frame(kDt);
            ASSERT_FALSE(run.Arrived()) << "loaded in frame " << frame + 1;
        }
        run.engine.Frame(kDt);
        EXPECT_TRUE(run.Arrived());
        // Loaded once: the second scene stays.
        for (int frame = 0; frame < 10; ++frame) {
            run.engine.Frame(kDt);
        }
        EXPECT_TRUE(run.Arrived());
    }
}

TEST(SceneLoader, AnUnknownSceneIsReportedAndTheSceneStays) {
    TwoScenes run(0.0f, 7);
    run.engine.Frame(kDt);
    run.engine.Frame(kDt);
    EXPECT_NE(run.engine.ActiveScene().Find("Loader"), nullptr);
    EXPECT_EQ(run.engine.GetLog().CountCaptured("Scene 7 is not in the build"), 1);
}

TEST(LoadingScene, LoadsTheGameSceneAtOnce) {
    scene_test::GameRun run(0);
    EXPECT_FALSE(game::GeneralManager::Instance);
    run.Frames(1);
    EXPECT_TRUE(game::GeneralManager::Instance);
    run.Frames(3);
    EXPECT_EQ(run.Object("SceneLoader"), nullptr);
    EXPECT_TRUE(run.Problems().empty());
}

}  // namespace
