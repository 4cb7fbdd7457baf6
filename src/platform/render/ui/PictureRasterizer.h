#pragma once

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Math.h"
#include "platform/data/Resources.h"
#include "platform/render/ui/RgbaImage.h"

namespace platform {

// Turns a picture into pixels on the CPU: a PNG file through stb_image, or a
// description (assets/pictures/<name>.json) drawn here with anti-aliased
// edges at whatever size the screen needs, so pictures stay sharp at any
// resolution. Construction reads and checks everything; a malformed
// description or an unreadable PNG throws DataError naming the file, the
// JSON path of the shape and the problem.
//
// A description, in picture pixels with y pointing down:
//   "size": [w, h]                 its natural size (required)
//   "border": n | [l, t, r, b]     nine-slice borders: the corners keep their
//                                  size and only the middle stretches
//   "fit": "stretch" | "contain"   contain keeps the aspect ratio, centred
//   "surround": colour             with contain, paints the rest of the
//                                  widget (a scope's dark field)
//   "detail": f                    in (0, 1]: rasterise at this fraction of
//                                  the size shown, for soft pictures that
//                                  cover the screen (a vignette)
//   "shapes": [...]                drawn in order, tinted by the widget
//   "overlay": [...]               drawn over them untinted (highlights and
//                                  white marks on a tinted button); only the
//                                  tint's alpha applies
// Every shape has a "type" and may have "fill" and "stroke" (a colour or a
// gradient), "strokeWidth" (inside the edge), "opacity", "blur" (edge
// softness in picture pixels, for glows) and "erase": true (cuts the shape
// out of what is below instead of painting).
//   rect     "rect": [x, y, w, h], "radius"          (rounded corners)
//   circle   "center": [x, y], "radius" or "radii": [rx, ry]
//   ring     "center", "radius", "width"             (band around radius)
//   polygon  "points": [[x, y], ...]                  (even-odd)
//   regular  "center", "radius", "sides", "rotation" (degrees, 0 = point up)
//   star     "center", "radius", "innerRadius", "points", "rotation"
//   line     "points": [[x, y], ...] or "from"/"to", "width", "cap": "round"|"butt"
// A colour is "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or [r, g, b(, a)] in
// 0..1; a gradient
// is {"linear": [x0, y0, x1, y1] or "radial": [cx, cy, r], "stops":
// [[t, colour], ...]}.
class PictureRasterizer {
public:
    enum class Fit { Stretch, Contain };
    // Nine-slice borders in picture pixels.
    struct Border {
        float left = 0.0f;
        float top = 0.0f;
        float right = 0.0f;
        float bottom = 0.0f;
    };

    explicit PictureRasterizer(const Picture& picture);
    // A description given directly; `file` names it in errors.
    PictureRasterizer(const nlohmann::json& description, std::string file);
    PictureRasterizer(const PictureRasterizer&);
    PictureRasterizer& operator=(const PictureRasterizer&);
    PictureRasterizer(PictureRasterizer&&) noexcept;
    PictureRasterizer& operator=(PictureRasterizer&&) noexcept;
    ~PictureRasterizer();

    // Natural size in picture pixels (a PNG's own size).
    Vec2 Size() const { return _size; }
    const Border& GetBorder() const { return _border; }
    bool Sliced() const;
    Fit GetFit() const { return _fit; }
    const std::optional<Vec4>& Surround() const { return _surround; }
    float Detail() const { return _detail; }
    bool HasOverlay() const;
    // A PNG has fixed pixels; a description draws at any size.
    bool IsBitmap() const { return !_bitmap.Empty(); }

    // The tinted layer at width x height pixels (a PNG gives its own pixels,
    // whatever size is asked).
    RgbaImage Rasterize(int width, int height) const;
    // The untinted layer; empty when the description has none.
    RgbaImage RasterizeOverlay(int width, int height) const;

    struct Shape;

private:
    void Parse(const nlohmann::json& description);
    RgbaImage Draw(const std::vector<Shape>& shapes, int width, int height) const;

    std::string _file;
    Vec2 _size{0.0f};
    Border _border;
    Fit _fit = Fit::Stretch;
    std::optional<Vec4> _surround;
    float _detail = 1.0f;
    std::vector<Shape> _shapes;
    std::vector<Shape> _overlay;
    RgbaImage _bitmap;
};

}  // namespace platform
