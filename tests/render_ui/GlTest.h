#pragma once

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "platform/core/Math.h"
#include "platform/render/Screenshot.h"
#include "platform/render/Window.h"

namespace render_ui_test {

// GL tests draw into a framebuffer object of the size each test asks for;
// one hidden window per suite supplies the context. Without a display SDL's
// offscreen driver renders through Mesa; with no GL context to be had at
// all the tests skip and say why.
class GlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        platform::WindowSettings settings;
        settings.width = 64;
        settings.height = 64;
        settings.vsync = false;
        settings.hidden = true;
        Error().clear();
        Shared() = platform::Window::Create(settings, Error());
    }
    static void TearDownTestSuite() { Shared().reset(); }

    void SetUp() override {
        if (!Shared()) {
            GTEST_SKIP() << "no OpenGL 3.3 context: " << Error();
        }
    }
    void TearDown() override { ReleaseTarget(); }

    // Binds a fresh width x height target cleared to `background`.
    void Target(int width, int height, platform::Vec4 background = platform::Vec4(0, 0, 0, 1)) {
        ReleaseTarget();
        _width = width;
        _height = height;
        glGenFramebuffers(1, &_framebuffer);
        glGenRenderbuffers(1, &_color);
        glBindRenderbuffer(GL_RENDERBUFFER, _color);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, _framebuffer);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _color);
        ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
        glViewport(0, 0, width, height);
        glClearColor(background.r, background.g, background.b, background.a);
        glClear(GL_COLOR_BUFFER_BIT);
    }

    platform::Screenshot Read() const {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(_width) * _height * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, _width, _height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return platform::Screenshot(_width, _height, std::move(pixels));
    }

    // Writes the shot under $FREEZESHOT_SCREENSHOTS, when set, to look at.
    static void Keep(const platform::Screenshot& shot, const std::string& name) {
        if (const char* dir = std::getenv("FREEZESHOT_SCREENSHOTS"); dir != nullptr && *dir != '\0') {
            shot.SavePng(std::string(dir) + "/" + name + ".png");
        }
    }

    int _width = 0;
    int _height = 0;

private:
    void ReleaseTarget() {
        if (_framebuffer != 0) {
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            glDeleteFramebuffers(1, &_framebuffer);
            glDeleteRenderbuffers(1, &_color);
            _framebuffer = 0;
            _color = 0;
        }
    }

    static std::unique_ptr<platform::Window>& Shared() {
        static std::unique_ptr<platform::Window> window;
        return window;
    }
    static std::string& Error() {
        static std::string error;
        return error;
    }

    GLuint _framebuffer = 0;
    GLuint _color = 0;
};

}  // namespace render_ui_test
