#pragma once

#include <memory>
#include <string>

#include "platform/core/Math.h"
#include "platform/render/Screenshot.h"

struct SDL_Window;

namespace platform {

struct WindowSettings {
    std::string title = "Freezeshot";
    int width = 1280;
    int height = 720;
    bool vsync = true;
    bool fullscreen = false;
    // For tests and benchmarks: the window exists (and draws) but is not shown.
    bool hidden = false;
};

// The game's window and its OpenGL 3.3 core context (GL calls go through
// epoxy). One per program; the context is current on the creating thread.
// SDL's video subsystem is started here and stopped when the window goes,
// so input backends may use SDL events while it lives.
class Window {
public:
    // Null, with the reason in `error`, when there is no display to open a
    // window on or no OpenGL 3.3 core context to be had.
    static std::unique_ptr<Window> Create(const WindowSettings& settings, std::string& error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    SDL_Window* SdlWindow() const { return _window; }

    // The drawable size in pixels: what the renderer draws and the engine's
    // screen size. It differs from WindowSize() on high-density screens.
    Vec2 Size() const;
    // In the window system's units, as SDL reports mouse positions.
    Vec2 WindowSize() const;

    // False when the driver refuses (the setting stays as it was).
    bool SetVsync(bool on);
    bool Vsync() const { return _vsync; }
    // Desktop full screen and back; the drawable size changes with it.
    // Full screen is a borderless window covering the display the window is
    // on, made by moving and sizing the window itself: SDL's own desktop
    // full screen asks the window manager, and with none (a bare X server)
    // the window keeps its size while SDL reports the display's, so the game
    // drew and mapped the pointer for a screen it did not have. Back in a
    // window, the size and place it had before are restored.
    void SetFullscreen(bool on);
    void ToggleFullscreen() { SetFullscreen(!_fullscreen); }
    bool IsFullscreen() const { return _fullscreen; }
    void SetTitle(const std::string& title);

    // Shows the frame. A frame loop calls WaitForLastFrame after its logic
    // and before it draws; if it did not, Swap waits for the frame before
    // this one itself, so at most one frame is ever queued behind the screen.
    // Offscreen and pbuffer surfaces swap at once, and without a wait a
    // software rasteriser lets the program run dozens of frames ahead, each
    // kept whole (llvmpipe holds every queued frame's binned triangles: well
    // over 100 MB with 60 figures) and the view lagging as far behind the
    // input.
    void Swap();
    // Returns once the frame last swapped is drawn. Waiting here, rather than
    // at the swap, lets the next frame's logic run while the last one is
    // rasterised, but never the next frame's drawing: the driver then holds
    // one frame's triangles at a time, not two, and every buffer the last
    // frame read is free to be refilled.
    void WaitForLastFrame();
    // The back buffer as drawn so far (call before Swap), rows bottom-up.
    Screenshot ReadPixels() const;
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

private:
    Window(SDL_Window* window, void* context);

    SDL_Window* _window = nullptr;
    void* _context = nullptr;
    bool _vsync = false;
    bool _fullscreen = false;
    // Where the window was before it went full screen.
    int _windowedX = 0;
    int _windowedY = 0;
    int _windowedW = 0;
    int _windowedH = 0;
    void* _frameFence = nullptr;  // GLsync of the last frame swapped
};

}  // namespace platform
