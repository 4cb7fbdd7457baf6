#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "GlTestWindow.h"
#include "support/TempDir.h"

using namespace platform;

namespace {

std::uint32_t BigEndian(const std::vector<unsigned char>& bytes, std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

TEST(WindowTest, ReadsBackWhatWasDrawnBottomUpAndWritesItAsPng) {
    REQUIRE_GL();
    Window& window = *render_test::GlTestWindow::Get().Window();
    const Vec2 size = window.Size();
    ASSERT_EQ(size, Vec2(render_test::GlTestWindow::kWidth, render_test::GlTestWindow::kHeight));
    // Bottom half red, top half blue.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, static_cast<int>(size.x), static_cast<int>(size.y) / 2);
    glClearColor(1.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);

    const Screenshot shot = window.ReadPixels();
    ASSERT_EQ(shot.Width(), static_cast<int>(size.x));
    ASSERT_EQ(shot.Height(), static_cast<int>(size.y));
    // Row 0 is the bottom; the window is opaque whatever alpha was drawn.
    EXPECT_EQ(shot.Pixel(3, 2), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(shot.Pixel(3, shot.Height() - 2), glm::u8vec4(0, 0, 255, 255));
    EXPECT_EQ(shot.Pixel(-1, 0), glm::u8vec4(0));
    EXPECT_EQ(shot.Pixel(0, shot.Height()), glm::u8vec4(0));

    testing_support::TempDir dir;
    const std::string file = (dir.Path() / "shot.png").string();
    std::string error;
    ASSERT_TRUE(window.SavePng(file, &error)) << error;
    std::ifstream in(file, std::ios::binary);
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)),
                                         std::istreambuf_iterator<char>());
    ASSERT_GT(png.size(), 33u);
    EXPECT_EQ(std::vector<unsigned char>(png.begin(), png.begin() + 8),
              (std::vector<unsigned char>{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'}));
    EXPECT_EQ(BigEndian(png, 16), static_cast<std::uint32_t>(shot.Width()));
    EXPECT_EQ(BigEndian(png, 20), static_cast<std::uint32_t>(shot.Height()));

    EXPECT_FALSE(window.SavePng((dir.Path() / "no" / "such" / "dir.png").string(), &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos);
    EXPECT_FALSE(Screenshot().SavePng(file, &error));
}

// A picture that does not all reach the disk is a failed write, not a
// cut-off PNG reported as taken.
TEST(ScreenshotTest, AWriteThatDoesNotAllGetThereFails) {
    // Large enough (and noisy enough) that the encoded picture passes any
    // stdio buffer, as a window's does.
    const int side = 256;
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(side * side * 4));
    std::uint32_t noise = 1;
    for (std::uint8_t& byte : rgba) {
        noise = noise * 1664525u + 1013904223u;
        byte = static_cast<std::uint8_t>(noise >> 24);
    }
    const Screenshot shot(side, side, rgba);
    testing_support::TempDir dir;
    struct Case {
        std::string file;
        bool written;
        std::string error;
    };
    const std::vector<Case> cases = {
        {(dir.Path() / "shot.png").string(), true, ""},
        {"/dev/full", false, "could not be written in full"},
        {(dir.Path() / "missing" / "shot.png").string(), false, "cannot write"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(shot.SavePng(c.file, &error), c.written) << c.file;
        EXPECT_NE(error.find(c.error), std::string::npos) << c.file << ": " << error;
    }
    EXPECT_GT(std::filesystem::file_size(cases[0].file), static_cast<std::uintmax_t>(side * side));
}

// Without the wait, a software rasteriser lets the program queue frame
// after frame, each kept whole until drawn. The frame loop waits before it
// draws; a loop that does not is still held to one frame queued by Swap.
TEST(WindowTest, AtMostOneFrameIsQueuedWhetherTheLoopWaitsOrNot) {
    REQUIRE_GL();
    Window& window = *render_test::GlTestWindow::Get().Window();
    const Vec2 size = window.Size();
    // Clears just short of the whole window are drawn as quads: enough of
    // them keep the rasteriser busy well past the next swap.
    const auto heavyFrame = [&] {
        glEnable(GL_SCISSOR_TEST);
        glScissor(1, 1, static_cast<int>(size.x) - 2, static_cast<int>(size.y) - 2);
        for (int i = 0; i < 600; ++i) {
            glClearColor(static_cast<float>(i % 2), 0.0f, 0.0f, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        return glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    };
    for (const bool loopWaits : {false, true}) {
        SCOPED_TRACE(loopWaits ? "the loop waits before drawing" : "only Swap waits");
        GLsync heavy = heavyFrame();
        window.Swap();
        if (loopWaits) {
            window.WaitForLastFrame();
            EXPECT_EQ(glClientWaitSync(heavy, 0, 0), static_cast<GLenum>(GL_ALREADY_SIGNALED));
            window.WaitForLastFrame();  // nothing left to wait for
        }
        glClear(GL_COLOR_BUFFER_BIT);
        window.Swap();
        EXPECT_EQ(glClientWaitSync(heavy, 0, 0), static_cast<GLenum>(GL_ALREADY_SIGNALED));
        glDeleteSync(heavy);
    }
}

TEST(WindowTest, VsyncCanBeTurnedOffAndOn) {
    REQUIRE_GL();
    Window& window = *render_test::GlTestWindow::Get().Window();
    // The driver may refuse; what it reports must then stay as it was.
    const bool before = window.Vsync();
    if (window.SetVsync(!before)) {
        EXPECT_EQ(window.Vsync(), !before);
    } else {
        EXPECT_EQ(window.Vsync(), before);
    }
    window.SetVsync(false);
}

}  // namespace

// Full screen covers the display the window is on, and back in a window the
// size it had returns: the drawable and the window's own size both follow,
// so the game's layout and its pointer mapping do.
TEST(WindowFullscreenTest, CoversTheDisplayAndGivesBackTheWindowedSize) {
    REQUIRE_GL();
    Window& window = *render_test::GlTestWindow::Get().Window();
    const Vec2 windowed = window.Size();
    SDL_Rect bounds;
    ASSERT_EQ(SDL_GetDisplayBounds(0, &bounds), 0) << SDL_GetError();
    ASSERT_NE(Vec2(bounds.w, bounds.h), windowed) << "the display must differ from the window for this test";
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        window.SetFullscreen(true);
        EXPECT_TRUE(window.IsFullscreen());
        EXPECT_EQ(window.Size(), Vec2(bounds.w, bounds.h));
        EXPECT_EQ(window.WindowSize(), Vec2(bounds.w, bounds.h));
        window.SetFullscreen(false);
        EXPECT_FALSE(window.IsFullscreen());
        EXPECT_EQ(window.Size(), windowed);
        EXPECT_EQ(window.WindowSize(), windowed);
    }
}
