#include "platform/render/ui/CanvasRenderer.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>

#include "platform/core/Camera.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/JsonFields.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/data/Resources.h"
#include "platform/render/ui/TextRasterizer.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiRaycast.h"
#include "platform/ui/UiRect.h"
#include "platform/ui/Widget.h"

namespace platform {

namespace {

constexpr float kPi = 3.14159265358979f;
// Frames a texture may go unused before it is freed: long enough for a
// screen to blink off and on, short enough that a counting timer's old
// digits do not pile up.
constexpr std::uint64_t kTextureMaxAge = 120;
constexpr int kMaxTextureSide = 2048;
constexpr float kPressedShade = 0.8f;
constexpr float kPressedScale = 0.95f;
const Vec4 kMissingColor{1.0f, 0.0f, 1.0f, 1.0f};
// Pictures rasterised at this fraction of their shown size or less are soft
// enough to draw from their colour grid.
constexpr float kSoftDetail = 0.5f;

// A rectangle of the picture in layout pixels with the texture coordinates
// of its bottom-left and top-right corners (textures hold their top row
// first, so v falls as y rises).
struct Quad {
    Vec2 min;
    Vec2 max;
    Vec2 uvMin;
    Vec2 uvMax;
};

Quad WholeQuad(Vec2 min, Vec2 max) {
    return Quad{min, max, Vec2(0.0f, 1.0f), Vec2(1.0f, 0.0f)};
}

// Keeps the part of each quad between lo and hi along one axis.
std::vector<Quad> Clip(const std::vector<Quad>& quads, int axis, float lo, float hi) {
    std::vector<Quad> kept;
    for (Quad q : quads) {
        const float from = std::max(q.min[axis], lo);
        const float to = std::min(q.max[axis], hi);
        if (to <= from) {
            continue;
        }
        const float span = q.max[axis] - q.min[axis];
        const float uvFrom = q.uvMin[axis] + (q.uvMax[axis] - q.uvMin[axis]) * (from - q.min[axis]) / span;
        const float uvTo = q.uvMin[axis] + (q.uvMax[axis] - q.uvMin[axis]) * (to - q.min[axis]) / span;
        q.min[axis] = from;
        q.max[axis] = to;
        q.uvMin[axis] = uvFrom;
        q.uvMax[axis] = uvTo;
        kept.push_back(q);
    }
    return kept;
}

int RasterSide(float pixels) {
    // Small pictures get their exact size; larger ones step by 8 pixels so a
    // size that creeps (a window being dragged) does not rasterise each frame.
    const float side = std::max(1.0f, std::ceil(pixels - 0.01f));
    const int rounded =
        side <= 64.0f ? static_cast<int>(side) : static_cast<int>(std::ceil(side / 8.0f) * 8.0f);
    return std::min(rounded, kMaxTextureSide);
}

float ShadowStrength(const Vec4& color) {
    // A shadow helps light text over a bright sky; under dark text it would
    // only smudge it.
    const float luminance = 0.2126f * color.r + 0.7152f * color.g + 0.0722f * color.b;
    return 0.65f * std::clamp((luminance - 0.35f) / 0.4f, 0.0f, 1.0f);
}

}  // namespace

// Layout pixels to drawn positions: the widget's own and its ancestors'
// transform effects, each about its widget's pivot.
struct CanvasRenderer::Affine {
    Vec2 x{1.0f, 0.0f};
    Vec2 y{0.0f, 1.0f};
    Vec2 t{0.0f};
    bool identity = true;

    Vec2 Apply(Vec2 p) const { return identity ? p : x * p.x + y * p.y + t; }
    // This transform, then `outer`.
    void Then(const Affine& outer) {
        if (outer.identity) {
            return;
        }
        const Vec2 ax = x;
        const Vec2 ay = y;
        x = outer.x * ax.x + outer.y * ax.y;
        y = outer.x * ay.x + outer.y * ay.y;
        t = outer.Apply(t);
        identity = false;
    }
    // This transform, then `outer` (a scale by `s` and turn by `radians`
    // about `pivot`).
    void Then(Vec2 pivot, Vec2 s, float radians) {
        const float c = std::cos(radians);
        const float n = std::sin(radians);
        auto outer = [&](Vec2 v) {
            return Vec2(c * v.x * s.x - n * v.y * s.y, n * v.x * s.x + c * v.y * s.y);
        };
        const Vec2 origin = Apply(Vec2(0.0f)) - pivot;
        const Vec2 ax = x;
        const Vec2 ay = y;
        x = outer(ax);
        y = outer(ay);
        t = outer(origin) + pivot;
        identity = false;
    }
};

namespace {

using Place = std::function<Vec2(Vec2)>;

Vec4 Premultiplied(const Vec4& straight) {
    return Vec4(Vec3(straight) * straight.a, straight.a);
}

void AddQuad(std::vector<UiVertex>& out, const Quad& q, const Vec4& color, float param, const Place& place) {
    const std::array<UiVertex, 4> corners{
        UiVertex{place(q.min), q.uvMin, color, param},
        UiVertex{place(Vec2(q.max.x, q.min.y)), Vec2(q.uvMax.x, q.uvMin.y), color, param},
        UiVertex{place(q.max), q.uvMax, color, param},
        UiVertex{place(Vec2(q.min.x, q.max.y)), Vec2(q.uvMin.x, q.uvMax.y), color, param},
    };
    for (int i : {0, 1, 2, 0, 2, 3}) {
        out.push_back(corners[static_cast<std::size_t>(i)]);
    }
}

// Local texture coordinates (0..1 over the image) to where the image lies
// in its texture, an atlas page or its own.
Quad Mapped(Quad q, const UiTextureCache::Entry& entry) {
    q.uvMin = entry.uvOffset + q.uvMin * entry.uvScale;
    q.uvMax = entry.uvOffset + q.uvMax * entry.uvScale;
    return q;
}

void EmitPlain(UiBatch& batch, const std::vector<Quad>& quads, const Vec4& straight, const Place& place) {
    std::vector<UiVertex> vertices;
    for (const Quad& q : quads) {
        AddQuad(vertices, q, Premultiplied(straight), 0.0f, place);
    }
    batch.Add(UiBatch::Program::Plain, 0, vertices.data(), vertices.size());
}

// Quads of a texture drawn through its tile map: transparent tiles are left
// out, tiles of one colour become plain quads, only the rest are sampled.
void EmitMapped(UiBatch& batch, UiBatch::Program program, const UiTextureCache::Entry& entry,
                const std::vector<Quad>& quads, const Vec4& straight, float param, const Place& place,
                Vec2 texelsPerPixel) {
    const Vec4 tint = Premultiplied(straight);
    std::vector<UiVertex> plain;
    std::vector<UiVertex> sampled;
    // Parts showing one texel to a pixel are sampled nearest.
    std::vector<UiVertex> exact;
    const Vec2 texels(static_cast<float>(entry.width), static_cast<float>(entry.height));
    for (Quad q : quads) {
        // The middle of a picture whose borders meet has no texels of its
        // own: it stretches the one line where they meet.
        if (q.uvMax.x == q.uvMin.x) {
            q.uvMin.x -= 0.5f / texels.x;
            q.uvMax.x += 0.5f / texels.x;
        }
        if (q.uvMax.y == q.uvMin.y) {
            q.uvMin.y += 0.5f / texels.y;
            q.uvMax.y -= 0.5f / texels.y;
        }
        const Vec2 uvSpan = q.uvMax - q.uvMin;
        const Vec2 uvLow = glm::min(q.uvMin, q.uvMax);
        const Vec2 uvHigh = glm::max(q.uvMin, q.uvMax);
        auto positionAt = [&](Vec2 uv) { return q.min + (uv - q.uvMin) / uvSpan * (q.max - q.min); };
        auto uvAt = [&](Vec2 p) { return q.uvMin + (p - q.min) / (q.max - q.min) * uvSpan; };
        for (const UiTextureCache::Tile& tile : entry.tiles) {
            const Vec2 low = glm::max(uvLow, Vec2(tile.x0, tile.y0) / texels);
            const Vec2 high = glm::min(uvHigh, Vec2(tile.x1, tile.y1) / texels);
            if (high.x <= low.x || high.y <= low.y) {
                continue;
            }
            const Vec2 a = positionAt(low);
            const Vec2 b = positionAt(high);
            Quad part;
            part.min = glm::min(a, b);
            part.max = glm::max(a, b);
            part.uvMin = uvAt(part.min);
            part.uvMax = uvAt(part.max);
            if (tile.smooth) {
                // The corner colours, blended to where this part's corners
                // fall inside the tile.
                const Vec2 size(static_cast<float>(tile.x1 - tile.x0), static_cast<float>(tile.y1 - tile.y0));
                auto colorAt = [&](Vec2 uv) {
                    const Vec2 f =
                        glm::clamp((uv * texels - Vec2(tile.x0, tile.y0)) / size, Vec2(0.0f), Vec2(1.0f));
                    const Vec4 top = glm::mix(tile.corners[0], tile.corners[1], f.x);
                    const Vec4 bottom = glm::mix(tile.corners[2], tile.corners[3], f.x);
                    return glm::mix(top, bottom, f.y) * tint;
                };
                const std::array<UiVertex, 4> k{
                    UiVertex{place(part.min), part.uvMin, colorAt(part.uvMin), 0.0f},
                    UiVertex{place(Vec2(part.max.x, part.min.y)), Vec2(part.uvMax.x, part.uvMin.y),
                             colorAt(Vec2(part.uvMax.x, part.uvMin.y)), 0.0f},
                    UiVertex{place(part.max), part.uvMax, colorAt(part.uvMax), 0.0f},
                    UiVertex{place(Vec2(part.min.x, part.max.y)), Vec2(part.uvMin.x, part.uvMax.y),
                             colorAt(Vec2(part.uvMin.x, part.uvMax.y)), 0.0f},
                };
                for (int i : {0, 1, 2, 0, 2, 3}) {
                    plain.push_back(k[static_cast<std::size_t>(i)]);
                }
            } else {
                // One texel to a pixel (within a hundredth) is drawn exact.
                const Vec2 scale = glm::abs(uvSpan * texels / (q.max - q.min)) / texelsPerPixel;
                const bool oneToOne = std::abs(scale.x - 1.0f) < 0.01f && std::abs(scale.y - 1.0f) < 0.01f;
                AddQuad(oneToOne ? exact : sampled, Mapped(part, entry), tint, param, place);
            }
        }
    }
    // The parts of one picture never overlap, so its plain ones may go first.
    batch.Add(UiBatch::Program::Plain, 0, plain.data(), plain.size());
    batch.Add(program, entry.texture, exact.data(), exact.size(), true);
    batch.Add(program, entry.texture, sampled.data(), sampled.size());
}

// A soft picture as coloured triangles on its colour grid: no texture
// fetch at all, which a full-screen vignette needs on a software rasterizer.
void EmitMesh(UiBatch& batch, const UiTextureCache::Entry& entry, const Quad& q, const Vec4& straight,
              const Place& place) {
    const Vec4 tint = Premultiplied(straight);
    const int columns = entry.meshColumns;
    const auto corner = [&](int c, int r) {
        const float u = std::min(
            1.0f, static_cast<float>(c * UiTextureCache::kMeshStep) / static_cast<float>(entry.width));
        const float v = std::min(
            1.0f, static_cast<float>(r * UiTextureCache::kMeshStep) / static_cast<float>(entry.height));
        const Vec2 p(q.min.x + u * (q.max.x - q.min.x), q.max.y - v * (q.max.y - q.min.y));
        return UiVertex{place(p), Vec2(u, v),
                        entry.meshColors[static_cast<std::size_t>(r * (columns + 1) + c)] * tint, 0.0f};
    };
    std::vector<UiVertex> vertices;
    for (int r = 0; r < entry.meshRows; ++r) {
        for (int c = 0; c < columns; ++c) {
            const std::array<UiVertex, 4> k{corner(c, r), corner(c + 1, r), corner(c + 1, r + 1),
                                            corner(c, r + 1)};
            if (k[0].color.a <= 0.0f && k[1].color.a <= 0.0f && k[2].color.a <= 0.0f &&
                k[3].color.a <= 0.0f) {
                continue;
            }
            for (int i : {0, 1, 2, 0, 2, 3}) {
                vertices.push_back(k[static_cast<std::size_t>(i)]);
            }
        }
    }
    batch.Add(UiBatch::Program::Plain, 0, vertices.data(), vertices.size());
}

// The part of a quad swept from `origin` by amount of a full turn, as a fan
// of triangles from its centre: the sweep's ends and every corner between
// them lie on the rectangle's outline, so the fan covers it exactly.
void EmitRadial(UiBatch& batch, UiBatch::Program program, unsigned texture, const Quad& q, float amount,
                int origin, bool clockwise, const Vec4& straight, const Place& place) {
    const Vec2 center = (q.min + q.max) * 0.5f;
    const Vec2 half = (q.max - q.min) * 0.5f;
    if (half.x <= 0.0f || half.y <= 0.0f) {
        return;
    }
    static constexpr std::array<float, 4> kOriginAngle{-90.0f, 0.0f, 90.0f,
                                                       180.0f};  // bottom, right, top, left
    const float start = kOriginAngle[static_cast<std::size_t>(std::clamp(origin, 0, 3))] * kPi / 180.0f;
    const float sweep = amount * 2.0f * kPi * (clockwise ? -1.0f : 1.0f);
    std::vector<float> angles{start};
    const float cornerAngle = std::atan2(half.y, half.x);
    const std::array<float, 4> corners{cornerAngle, kPi - cornerAngle, kPi + cornerAngle,
                                       2.0f * kPi - cornerAngle};
    // Corners passed on the way, in sweep order (two turns covers any start).
    std::vector<std::pair<float, float>> passed;
    for (int turn = -2; turn <= 2; ++turn) {
        for (float corner : corners) {
            const float a = corner + static_cast<float>(turn) * 2.0f * kPi;
            const float along = (a - start) / sweep;
            if (along > 0.0f && along < 1.0f) {
                passed.emplace_back(along, a);
            }
        }
    }
    std::sort(passed.begin(), passed.end());
    for (const auto& [along, a] : passed) {
        angles.push_back(a);
    }
    angles.push_back(start + sweep);
    auto onOutline = [&](float a) {
        const Vec2 d(std::cos(a), std::sin(a));
        const float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
        const float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
        return center + d * std::min(tx, ty);
    };
    auto uvAt = [&](Vec2 p) { return q.uvMin + (q.uvMax - q.uvMin) * ((p - q.min) / (q.max - q.min)); };
    const Vec4 color = Premultiplied(straight);
    std::vector<UiVertex> vertices;
    for (std::size_t i = 0; i + 1 < angles.size(); ++i) {
        for (Vec2 p : {center, onOutline(angles[i]), onOutline(angles[i + 1])}) {
            vertices.push_back(UiVertex{place(p), uvAt(p), color, 0.0f});
        }
    }
    batch.Add(program, texture, vertices.data(), vertices.size(), false, 3);
}

}  // namespace

CanvasRenderer::CanvasRenderer(std::string fontFile)
    : _batch(std::make_unique<UiBatch>()), _text(std::make_unique<TextRasterizer>(std::move(fontFile))) {}

CanvasRenderer::~CanvasRenderer() = default;

const CanvasRenderer::Slot& CanvasRenderer::PictureSlot(const std::string& name, const Scene& scene,
                                                        const Resources& resources) {
    if (auto it = _pictures.find(name); it != _pictures.end()) {
        return it->second;
    }
    Slot slot;
    try {
        if (std::optional<Picture> picture = resources.LoadPicture(name)) {
            slot.picture.emplace(*picture);
        } else {
            slot.failed = true;
            scene.GetEngine().GetLog().Error("no picture \"" + name + "\" (pictures/" + name +
                                             ".png or .json in " + resources.AssetsDir().string() + ")");
        }
    } catch (const DataError& e) {
        slot.failed = true;
        scene.GetEngine().GetLog().Error(std::string("picture \"") + name + "\": " + e.what());
    }
    return _pictures.emplace(name, std::move(slot)).first->second;
}

const UiTextureCache::Entry* CanvasRenderer::PictureTexture(const std::string& name,
                                                            const PictureRasterizer& picture, bool overlay,
                                                            Vec2 rasterSize, bool mayRasterize) {
    int width = static_cast<int>(rasterSize.x);
    int height = static_cast<int>(rasterSize.y);
    if (picture.IsBitmap()) {
        width = static_cast<int>(picture.Size().x);
        height = static_cast<int>(picture.Size().y);
    }
    const std::string key =
        (overlay ? "o:" : "p:") + name + ":" + std::to_string(width) + "x" + std::to_string(height);
    if (const UiTextureCache::Entry* entry = _textures.Find(key, _frame)) {
        return entry;
    }
    if (!mayRasterize) {
        return nullptr;
    }
    const RgbaImage image =
        overlay ? picture.RasterizeOverlay(width, height) : picture.Rasterize(width, height);
    ++_stats.rasterized;
    return &_textures.Insert(key, image, UiTextureCache::Content::Picture, Soft(picture), _frame);
}

bool CanvasRenderer::Soft(const PictureRasterizer& picture) {
    return !picture.IsBitmap() && picture.Detail() <= kSoftDetail;
}

UiRect CanvasRenderer::Fitted(const PictureRasterizer& picture, const UiRect& rect) {
    if (picture.GetFit() != PictureRasterizer::Fit::Contain) {
        return rect;
    }
    const Vec2 size = rect.Size();
    const float aspect = picture.Size().x / picture.Size().y;
    const Vec2 fitted =
        size.x > size.y * aspect ? Vec2(size.y * aspect, size.y) : Vec2(size.x, size.x / aspect);
    UiRect shown;
    shown.min = rect.Center() - fitted * 0.5f;
    shown.max = shown.min + fitted;
    return shown;
}

Vec2 CanvasRenderer::RasterSize(const PictureRasterizer& picture, const Widget& widget, Vec2 shownSize,
                                bool sliced) const {
    if (sliced) {
        const float scale = widget.ScaleFactor();
        return Vec2(RasterSide(picture.Size().x * scale * _ratio.x),
                    RasterSide(picture.Size().y * scale * _ratio.y));
    }
    return Vec2(RasterSide(shownSize.x * _ratio.x * picture.Detail()),
                RasterSide(shownSize.y * _ratio.y * picture.Detail()));
}

void CanvasRenderer::Warm(const Image& image, const Widget& widget, const Scene& scene,
                          const Resources& resources) {
    const Slot& slot = PictureSlot(image.Picture(), scene, resources);
    if (!slot.picture) {
        return;
    }
    const PictureRasterizer& picture = *slot.picture;
    const UiRect shown = Fitted(picture, widget.ScreenRect());
    if (shown.max.x <= shown.min.x || shown.max.y <= shown.min.y) {
        return;
    }
    const Vec2 size = RasterSize(picture, widget, shown.Size(), picture.Sliced() && !picture.IsBitmap());
    for (bool overlay : {false, true}) {
        if (overlay && !picture.HasOverlay()) {
            continue;
        }
        const std::size_t before = _stats.rasterized;
        if (PictureTexture(image.Picture(), picture, overlay, size, _warmBudget > 0) == nullptr) {
            return;
        }
        if (_stats.rasterized > before) {
            --_warmBudget;
        }
    }
}

void CanvasRenderer::WarmHidden(const Transform& t, const Scene& scene, const Resources& resources) {
    const GameObject& object = t.GetGameObject();
    if (object.DestroyPending()) {
        return;
    }
    if (!object.ActiveInHierarchy()) {
        const Image* image = object.GetComponent<Image>();
        const Widget* widget = object.GetComponent<Widget>();
        if (image != nullptr && widget != nullptr && image->Enabled() && !image->Picture().empty()) {
            Warm(*image, *widget, scene, resources);
        }
    }
    for (const Transform* child : t.Children()) {
        WarmHidden(*child, scene, resources);
    }
}

void CanvasRenderer::DrawImage(const Image& image, const Widget& widget, const UiRect& rect,
                               const Affine& affine, float shade, const Scene& scene,
                               const Resources& resources) {
    const Vec4 tint(Vec3(image.Color()) * shade, image.Color().a);
    auto place = [&affine](Vec2 p) { return affine.Apply(p); };
    const PictureRasterizer* picture = nullptr;
    if (!image.Picture().empty()) {
        const Slot& slot = PictureSlot(image.Picture(), scene, resources);
        picture = slot.picture ? &*slot.picture : nullptr;
        if (slot.failed) {
            EmitPlain(*_batch, {WholeQuad(rect.min, rect.max)}, Vec4(Vec3(kMissingColor), tint.a), place);
            return;
        }
    }

    const UiRect shown = picture != nullptr ? Fitted(*picture, rect) : rect;
    if (picture != nullptr && picture->Surround() && shown != rect) {
        const Vec4& surround = *picture->Surround();
        const Vec4 color(Vec3(surround) * Vec3(tint), surround.a * tint.a);
        std::vector<Quad> margins;
        if (shown.min.x > rect.min.x) {
            margins.push_back(WholeQuad(rect.min, Vec2(shown.min.x, rect.max.y)));
            margins.push_back(WholeQuad(Vec2(shown.max.x, rect.min.y), rect.max));
        }
        if (shown.min.y > rect.min.y) {
            margins.push_back(WholeQuad(rect.min, Vec2(rect.max.x, shown.min.y)));
            margins.push_back(WholeQuad(Vec2(rect.min.x, shown.max.y), rect.max));
        }
        EmitPlain(*_batch, margins, color, place);
    }
    const Vec2 size = shown.Size();
    const float amount = image.FillAmount();
    if (amount <= 0.0f || size.x <= 0.0f || size.y <= 0.0f) {
        return;
    }

    std::vector<Quad> quads;
    const bool sliced = picture != nullptr && picture->Sliced() && !picture->IsBitmap() &&
                        !(image.fillMethod == Image::FillMethod::Radial && amount < 1.0f);
    if (sliced) {
        // Corners keep their drawn size (picture pixels times the canvas
        // scale) and the middle stretches; a widget too small for both
        // borders shrinks them in proportion.
        const float scale = widget.ScaleFactor();
        const PictureRasterizer::Border& b = picture->GetBorder();
        const Vec2 natural = picture->Size();
        float left = b.left * scale;
        float right = b.right * scale;
        float top = b.top * scale;
        float bottom = b.bottom * scale;
        if (left + right > size.x) {
            const float k = size.x / (left + right);
            left *= k;
            right *= k;
        }
        if (top + bottom > size.y) {
            const float k = size.y / (top + bottom);
            top *= k;
            bottom *= k;
        }
        const std::array<float, 4> xs{shown.min.x, shown.min.x + left, shown.max.x - right, shown.max.x};
        const std::array<float, 4> ys{shown.min.y, shown.min.y + bottom, shown.max.y - top, shown.max.y};
        const std::array<float, 4> us{0.0f, b.left / natural.x, 1.0f - b.right / natural.x, 1.0f};
        const std::array<float, 4> vs{1.0f, 1.0f - b.bottom / natural.y, b.top / natural.y, 0.0f};
        for (std::size_t j = 0; j < 3; ++j) {
            for (std::size_t i = 0; i < 3; ++i) {
                if (xs[i + 1] > xs[i] && ys[j + 1] > ys[j]) {
                    quads.push_back(Quad{Vec2(xs[i], ys[j]), Vec2(xs[i + 1], ys[j + 1]), Vec2(us[i], vs[j]),
                                         Vec2(us[i + 1], vs[j + 1])});
                }
            }
        }
    } else {
        quads.push_back(WholeQuad(shown.min, shown.max));
    }

    const bool radial = image.fillMethod == Image::FillMethod::Radial && amount < 1.0f;
    if (amount < 1.0f && !radial) {
        const int axis = image.fillMethod == Image::FillMethod::Vertical ? 1 : 0;
        const float extent = size[axis] * amount;
        quads = image.fillOrigin == 1 ? Clip(quads, axis, shown.max[axis] - extent, shown.max[axis])
                                      : Clip(quads, axis, shown.min[axis], shown.min[axis] + extent);
    }

    if (picture == nullptr) {
        if (radial) {
            EmitRadial(*_batch, UiBatch::Program::Plain, 0, quads.front(), amount, image.fillOrigin,
                       image.fillClockwise, tint, place);
        } else {
            EmitPlain(*_batch, quads, tint, place);
        }
        return;
    }
    const Vec2 rasterSize = RasterSize(*picture, widget, size, sliced);
    auto draw = [&](const UiTextureCache::Entry& entry, const Vec4& color) {
        if (radial) {
            EmitRadial(*_batch, UiBatch::Program::Picture, entry.texture, Mapped(quads.front(), entry),
                       amount, image.fillOrigin, image.fillClockwise, color, place);
        } else if (!entry.meshColors.empty() && !sliced && amount >= 1.0f) {
            EmitMesh(*_batch, entry, quads.front(), color, place);
        } else {
            // Texels per layout pixel of a picture shown at its raster size;
            // anything turned or scaled by an effect is filtered.
            const Vec2 texelsPerPixel = affine.identity ? _ratio : Vec2(1e6f);
            EmitMapped(*_batch, UiBatch::Program::Picture, entry, quads, color, 0.0f, place, texelsPerPixel);
        }
    };
    draw(*PictureTexture(image.Picture(), *picture, false, rasterSize, true), tint);
    if (picture->HasOverlay()) {
        draw(*PictureTexture(image.Picture(), *picture, true, rasterSize, true), Vec4(Vec3(shade), tint.a));
    }
}

void CanvasRenderer::DrawText(const Text& text, const Widget& widget, const UiRect& rect,
                              const Affine& affine, float shade) {
    if (!_text->Ready()) {
        if (!_fontReported) {
            _fontReported = true;
            text.GetLog().Error("text is not drawn: " + _text->Error());
        }
        return;
    }
    const int pixelSize =
        static_cast<int>(std::lround(static_cast<float>(text.fontSize) * widget.ScaleFactor() * _ratio.y));
    if (pixelSize < 2) {
        return;
    }
    const int wrap = std::max(1, static_cast<int>(std::floor(rect.Size().x * _ratio.x)));
    const auto alignment = text.alignment;
    const std::string key = "t:" + std::to_string(pixelSize) + ":" + std::to_string(wrap) + ":" +
                            std::to_string(static_cast<int>(alignment)) + ":" + text.text;
    const UiTextureCache::Entry* entry = _textures.Find(key, _frame);
    if (entry == nullptr) {
        const RgbaImage image = _text->Render(text.text, pixelSize, wrap, alignment);
        ++_stats.rasterized;
        if (image.Empty()) {
            return;
        }
        entry = &_textures.Insert(key, image, UiTextureCache::Content::Text, false, _frame);
    }
    const float pad = static_cast<float>(TextRasterizer::Padding(pixelSize));
    const Vec2 content =
        Vec2(static_cast<float>(entry->width) - 2.0f * pad, static_cast<float>(entry->height) - 2.0f * pad) /
        _ratio;
    float left = rect.Center().x - content.x * 0.5f;
    if (alignment == Text::Alignment::Left) {
        left = rect.min.x;
    } else if (alignment == Text::Alignment::Right) {
        left = rect.max.x - content.x;
    }
    Vec2 min(left, rect.Center().y - content.y * 0.5f);
    min -= Vec2(pad) / _ratio;
    if (affine.identity) {
        // Glyphs sampled off the pixel grid go soft: land the texture on
        // whole framebuffer pixels.
        min = glm::round(min * _ratio) / _ratio;
    }
    const Vec2 max = min + Vec2(static_cast<float>(entry->width), static_cast<float>(entry->height)) / _ratio;
    const Vec4 color(Vec3(text.Color()) * shade, text.Color().a);
    // Drawn whole: a line's gaps are small and its colour is the widget's.
    std::vector<UiVertex> vertices;
    AddQuad(vertices, Mapped(WholeQuad(min, max), *entry), Premultiplied(color), ShadowStrength(text.Color()),
            [&affine](Vec2 p) { return affine.Apply(p); });
    _batch->Add(UiBatch::Program::Text, entry->texture, vertices.data(), vertices.size(), affine.identity);
}

struct CanvasRenderer::WorldPanel {
    const Canvas* canvas = nullptr;
    float distance = 0.0f;
    // Canvas pixels to layout pixels.
    Affine placement;
};

std::vector<CanvasRenderer::WorldPanel> CanvasRenderer::WorldPanels(const Scene& scene, Vec2 layout) {
    std::vector<const Camera*> cameras;
    for (const Camera* camera : scene.FindObjectsOfType<Camera>()) {
        if (camera->IsActiveAndEnabled() && !camera->GetGameObject().DestroyPending()) {
            cameras.push_back(camera);
        }
    }
    std::stable_sort(cameras.begin(), cameras.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });

    std::vector<WorldPanel> panels;
    for (const Camera* camera : cameras) {
        const std::size_t first = panels.size();
        const float tanHalf = std::tan(glm::radians(camera->FieldOfView()) * 0.5f);
        for (const Canvas* canvas : scene.FindObjectsOfType<Canvas>()) {
            const GameObject& object = canvas->GetGameObject();
            if (!canvas->Enabled() || !canvas->InWorld() || !object.ActiveInHierarchy() ||
                object.DestroyPending() || !camera->SeesLayer(object.Layer())) {
                continue;
            }
            const Vec2 size = canvas->sizeDelta;
            const Vec2 world = canvas->worldSize;
            if (size.x <= 0.0f || size.y <= 0.0f || world.x <= 0.0f || world.y <= 0.0f) {
                continue;
            }
            const Vec3 at = camera->WorldToViewportPoint(canvas->GetTransform().Position());
            if (at.z <= camera->NearClip() || at.z >= camera->FarClip() || tanHalf <= 0.0f) {
                continue;
            }
            // Square to the view, every point of the panel is at one depth,
            // where the perspective is a plain scale.
            const float pixelsPerUnit = layout.y / (2.0f * at.z * tanHalf);
            const Vec2 scale = world / size * pixelsPerUnit;
            WorldPanel panel;
            panel.canvas = canvas;
            panel.distance = at.z;
            panel.placement.x = Vec2(scale.x, 0.0f);
            panel.placement.y = Vec2(0.0f, scale.y);
            panel.placement.t = Vec2(at) * layout - size * canvas->pivot * scale;
            panel.placement.identity = false;
            panels.push_back(panel);
        }
        std::stable_sort(panels.begin() + static_cast<std::ptrdiff_t>(first), panels.end(),
                         [](const WorldPanel& a, const WorldPanel& b) { return a.distance > b.distance; });
    }
    return panels;
}

CanvasRenderer::Affine CanvasRenderer::Effects(const Widget& widget, const UiRect& rect, float& shade) {
    // Innermost first, each about its own widget's pivot.
    Affine affine;
    for (const Transform* t = &widget.GetTransform(); t != nullptr; t = t->Parent()) {
        const GameObject& owner = t->GetGameObject();
        const Widget* holder = owner.GetComponent<Widget>();
        if (holder == nullptr) {
            continue;
        }
        const Vec2 scale(t->LocalScale());
        // A panel in the world is drawn square to the view whichever way its
        // object is turned: its turn is no roll on the screen.
        const Canvas* canvas = owner.GetComponent<Canvas>();
        const bool inWorld = canvas != nullptr && canvas->InWorld();
        const Vec3 turned = t->LocalRotation() * kRight;
        const float radians = inWorld ? 0.0f : std::atan2(turned.y, turned.x);
        const Button* button = owner.GetComponent<Button>();
        const bool pressed =
            button != nullptr && button->Pressed() && button->Interactable() && button->Enabled();
        const bool moved = scale != Vec2(1.0f) || std::abs(radians) > 1e-6f;
        if (!moved && !pressed) {
            continue;
        }
        const UiRect around = holder == &widget ? rect : holder->ScreenRect();
        if (moved) {
            affine.Then(around.min + around.Size() * holder->pivot, scale, radians);
        }
        if (pressed) {
            // About the centre, whatever the pivot: the button sinks in
            // place rather than toward its anchor.
            affine.Then(around.Center(), Vec2(kPressedScale), 0.0f);
            shade *= kPressedShade;
        }
    }
    return affine;
}

void CanvasRenderer::DrawWidgets(const std::vector<Widget*>& widgets, const Affine* world, const Scene& scene,
                                 const Resources& resources) {
    for (Widget* widget : widgets) {
        const GameObject& object = widget->GetGameObject();
        const Image* image = object.GetComponent<Image>();
        const Text* text = object.GetComponent<Text>();
        const bool drawImage = image != nullptr && image->Enabled() && image->Color().a > 0.0f;
        const bool drawText =
            text != nullptr && text->Enabled() && text->Color().a > 0.0f && !text->text.empty();
        if (!drawImage && !drawText) {
            continue;
        }
        const UiRect rect = widget->ScreenRect();
        if (rect.max.x <= rect.min.x || rect.max.y <= rect.min.y) {
            continue;
        }

        float shade = 1.0f;
        Affine affine = Effects(*widget, rect, shade);
        if (world != nullptr) {
            affine.Then(*world);
        }

        if (drawImage) {
            DrawImage(*image, *widget, rect, affine, shade, scene, resources);
        }
        if (drawText) {
            DrawText(*text, *widget, rect, affine, shade);
        }
    }
}

std::optional<PixelRect> CanvasRenderer::OpenView(const Scene& scene, const Resources& resources,
                                                  Vec2 screenSize) {
    const Vec2 layout = scene.GetEngine().ScreenSize();
    if (layout.x <= 0.0f || layout.y <= 0.0f || screenSize.x <= 0.0f || screenSize.y <= 0.0f) {
        return std::nullopt;
    }
    std::optional<UiRect> open;
    for (const Widget* widget : UiDrawOrder(scene)) {
        const Image* image = widget->GetGameObject().GetComponent<Image>();
        if (image == nullptr || !image->Enabled() || image->Color().a < 1.0f || image->Picture().empty()) {
            continue;
        }
        const UiRect rect = widget->ScreenRect();
        const bool coversScreen =
            rect.min.x <= 0.0f && rect.min.y <= 0.0f && rect.max.x >= layout.x && rect.max.y >= layout.y;
        float shade = 1.0f;
        if (!coversScreen || !Effects(*widget, rect, shade).identity) {
            continue;
        }
        const Slot& slot = PictureSlot(image->Picture(), scene, resources);
        if (!slot.picture || !slot.picture->Surround() || slot.picture->Surround()->a < 1.0f) {
            continue;
        }
        const UiRect shown = Fitted(*slot.picture, rect);
        const UiRect inside{glm::max(shown.min, open ? open->min : Vec2(0.0f)),
                            glm::min(shown.max, open ? open->max : layout)};
        open = UiRect{inside.min, glm::max(inside.min, inside.max)};
    }
    if (!open) {
        return std::nullopt;
    }
    // Whole pixels, rounded outward so no pixel the picture leaves clear is
    // cut off.
    const Vec2 ratio = screenSize / layout;
    const glm::ivec2 min(glm::floor(open->min * ratio));
    const glm::ivec2 max(glm::ceil(open->max * ratio));
    return PixelRect{min.x, min.y, max.x - min.x, max.y - min.y};
}

void CanvasRenderer::Render(const Scene& scene, const Resources& resources, Vec2 screenSize) {
    ++_frame;
    _stats = Stats{};
    if (resources.AssetsDir().string() != _assetsDir) {
        _assetsDir = resources.AssetsDir().string();
        _pictures.clear();
    }
    const Vec2 layout = scene.GetEngine().ScreenSize();
    if (layout.x <= 0.0f || layout.y <= 0.0f || screenSize.x <= 0.0f || screenSize.y <= 0.0f) {
        return;
    }
    _ratio = screenSize / layout;
    _batch->Clear();

    // The scene's panels go under the screens, farthest first.
    for (const WorldPanel& panel : WorldPanels(scene, layout)) {
        DrawWidgets(UiDrawOrder(*panel.canvas), &panel.placement, scene, resources);
    }
    DrawWidgets(UiDrawOrder(scene), nullptr, scene, resources);

    _batch->Draw(layout, screenSize);

    // Pictures of hidden widgets are drawn ahead, one a frame, and kept while
    // their widgets exist: the scope's first showing then costs no hitch.
    _warmBudget = 1;
    for (const Canvas* canvas : scene.FindObjectsOfType<Canvas>()) {
        if (canvas->Enabled() && canvas->IsRoot()) {
            WarmHidden(canvas->GetTransform(), scene, resources);
        }
    }
    _stats.drawCalls = _batch->DrawCalls();
    _stats.vertices = _batch->Vertices();
    _stats.sampledArea = _batch->SampledArea();
    _stats.plainArea = _batch->PlainArea();
    _textures.Evict(_frame, kTextureMaxAge);
    _stats.textures = _textures.Size();
}

}  // namespace platform
