#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/render/SceneRenderer.h"
#include "platform/render/Window.h"

namespace render_test {

// One hidden window and renderer for the whole test binary (making a GL
// context costs more than most tests). Without a display the offscreen
// driver draws through Mesa; a machine with no GL at all skips the tests
// that need it, saying why.
class GlTestWindow {
public:
    static constexpr int kWidth = 320;
    static constexpr int kHeight = 180;

    static GlTestWindow& Get() {
        static GlTestWindow instance;
        return instance;
    }

    platform::Window* Window() { return _window.get(); }
    platform::SceneRenderer* Renderer() { return _renderer.get(); }
    const std::string& Problem() const { return _problem; }

private:
    GlTestWindow() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        // Bigger pictures to look at: FREEZESHOT_TEST_WINDOW=1280x720.
        if (const char* size = std::getenv("FREEZESHOT_TEST_WINDOW")) {
            std::sscanf(size, "%dx%d", &settings.width, &settings.height);
        }
        settings.vsync = false;
        settings.hidden = true;
        _window = platform::Window::Create(settings, _problem);
        if (_window) {
            try {
                _renderer = std::make_unique<platform::SceneRenderer>();
            } catch (const std::exception& e) {
                _problem = e.what();
            }
        }
    }

    std::unique_ptr<platform::Window> _window;
    std::unique_ptr<platform::SceneRenderer> _renderer;
    std::string _problem;
};

// Skips the calling test when no GL context could be made.
#define REQUIRE_GL()                                                                                   \
    do {                                                                                               \
        if (::render_test::GlTestWindow::Get().Renderer() == nullptr) {                                \
            GTEST_SKIP() << "no OpenGL 3.3 context: " << ::render_test::GlTestWindow::Get().Problem(); \
        }                                                                                              \
    } while (false)

}  // namespace render_test
