#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/PixelRect.h"
#include "platform/render/ui/FontLocator.h"
#include "platform/render/ui/PictureRasterizer.h"
#include "platform/render/ui/UiBatch.h"
#include "platform/render/ui/UiTextureCache.h"
#include "platform/ui/UiRect.h"

namespace platform {

class Image;
class Resources;
class Scene;
class Text;
class TextRasterizer;
class Transform;
class Widget;

// Draws the scene's widget trees over whatever is on screen (the 3D view is
// drawn first): every root Canvas in ascending sortOrder, every shown widget
// with an Image or a Text, in UiDrawOrder, the order the UI ray cast uses,
// so what is drawn in front is what takes the tap.
//
// World canvases (a bar over a figure's head) go first, under the screens:
// each camera that sees a canvas's layer shows it at the point its object
// projects to, scaled by its distance, square to the view, over the 3D
// picture (not hidden behind nearer things) and not at all when it is
// behind the camera. As such a panel is flat to the view, the perspective
// is a plain scale there, and it is drawn exactly as a screen canvas is.
//
// Pictures come from Resources by name and are drawn by PictureRasterizer at
// the size they show at (nine-sliced ones at their natural size times the
// canvas scale), each rasterised once per size and kept as a texture while
// some screen shows it. A picture that is missing or malformed is logged
// once and drawn as a magenta rectangle. Text goes through SDL_ttf at
// fontSize times the canvas scale, with a soft shadow under light text so it
// reads over the sky. A widget's Transform scale and z rotation (punch and
// spin effects) turn the drawn quads about its pivot, and a pressed button
// is drawn darker and a little smaller; neither changes any layout or tap.
// Pictures of hidden widgets under a root canvas are rasterised ahead, one
// a frame, so a screen shows at once when it opens.
//
// How it draws is shaped by llvmpipe, on which the game must hold 60 fps:
// pictures and text share atlas pages (a few draw calls a frame), the clear
// parts of a picture are not drawn and its flat parts are drawn without
// sampling (UiTextureCache's tile map), soft pictures (detail 0.5 or less)
// are drawn as colour grids, and parts shown one texel to a pixel are
// sampled nearest.
//
// Needs a current OpenGL 3.3 core context for its whole life.
class CanvasRenderer {
public:
    struct Stats {
        std::size_t drawCalls = 0;
        std::size_t vertices = 0;
        std::size_t textures = 0;    // cached, pictures and text together
        std::size_t rasterized = 0;  // pictures and texts drawn on the CPU this frame
        // Layout pixels filled (overdraw counted): sampled from a texture,
        // and plain; on llvmpipe the first cost several times the second.
        double sampledArea = 0.0;
        double plainArea = 0.0;
    };

    // By default the font fontconfig finds (FindUiFont).
    explicit CanvasRenderer(std::string fontFile = FindUiFont());
    CanvasRenderer(const CanvasRenderer&) = delete;
    CanvasRenderer& operator=(const CanvasRenderer&) = delete;
    ~CanvasRenderer();

    // screenSize is the framebuffer's size in pixels; the widgets are laid
    // out in the engine's ScreenSize and stretched onto it when they differ
    // (a high-density display).
    void Render(const Scene& scene, const Resources& resources, Vec2 screenSize);

    // The part of the framebuffer the screens leave to the 3D view: a
    // picture over the whole screen that paints the rest of it solid (the
    // scope's dark surround) hides the world outside the part it fits in, so
    // the world need not be drawn there (SceneRenderer's `view`). Null when
    // no screen hides any of it. Read from the scene as this frame draws it:
    // call it after the frame's logic.
    std::optional<PixelRect> OpenView(const Scene& scene, const Resources& resources, Vec2 screenSize);

    const Stats& LastStats() const { return _stats; }

private:
    struct Slot {
        std::optional<PictureRasterizer> picture;
        bool failed = false;
    };
    struct Affine;
    struct WorldPanel;

    // Every world canvas as each camera that sees its layer shows it,
    // cameras in ascending depth, farthest canvas first.
    static std::vector<WorldPanel> WorldPanels(const Scene& scene, Vec2 layout);
    // `world`, when given, places canvas pixels in the layout.
    void DrawWidgets(const std::vector<Widget*>& widgets, const Affine* world, const Scene& scene,
                     const Resources& resources);
    const Slot& PictureSlot(const std::string& name, const Scene& scene, const Resources& resources);
    void DrawImage(const Image& image, const Widget& widget, const UiRect& rect, const Affine& affine,
                   float shade, const Scene& scene, const Resources& resources);
    void DrawText(const Text& text, const Widget& widget, const UiRect& rect, const Affine& affine,
                  float shade);
    // The texture of a picture at a raster size; null when it is not cached
    // and may not be rasterised now.
    const UiTextureCache::Entry* PictureTexture(const std::string& name, const PictureRasterizer& picture,
                                                bool overlay, Vec2 rasterSize, bool mayRasterize);
    static bool Soft(const PictureRasterizer& picture);
    // Where a picture shows inside its widget's rectangle.
    static UiRect Fitted(const PictureRasterizer& picture, const UiRect& rect);
    Vec2 RasterSize(const PictureRasterizer& picture, const Widget& widget, Vec2 shownSize,
                    bool sliced) const;
    void Warm(const Image& image, const Widget& widget, const Scene& scene, const Resources& resources);
    void WarmHidden(const Transform& t, const Scene& scene, const Resources& resources);
    // Layout pixels to drawn positions for a widget's and its ancestors'
    // transform effects and pressed looks; `shade` darkens for the pressed.
    static Affine Effects(const Widget& widget, const UiRect& rect, float& shade);

    std::unique_ptr<UiBatch> _batch;
    std::unique_ptr<TextRasterizer> _text;
    UiTextureCache _textures;
    std::map<std::string, Slot> _pictures;
    std::string _assetsDir;
    bool _fontReported = false;
    Vec2 _ratio{1.0f};
    std::uint64_t _frame = 0;
    int _warmBudget = 0;
    Stats _stats;
};

}  // namespace platform
