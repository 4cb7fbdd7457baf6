#pragma once

#include <array>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/PixelRect.h"
#include "platform/render/RenderList.h"
#include "platform/render/gl/MeshBatch.h"
#include "platform/render/gl/MeshGeometry.h"

namespace platform {

class BlobShadowPass;
class MeshPass;
class ParticlePass;
class Resources;
class Scene;
class SkyPass;

// What the last Render drew, for tests, the benchmark and a debug overlay.
struct RenderStats {
    int cameras = 0;
    int shapes = 0;  // primitives drawn after layer, frustum and size culling, over all cameras
    int vertices = 0;
    int drawCalls = 0;
    int shadows = 0;
    int particles = 0;
};

// Draws a scene's 3D view into the current GL framebuffer: every active
// camera in ascending depth (the first clears to the sky, later ones clear
// only depth and draw over), each showing the mesh renderers, figures and
// particles on the layers it sees. Needs the window's GL context current
// for its whole life; the constructor throws std::runtime_error when a
// shader does not build.
class SceneRenderer {
public:
    SceneRenderer();
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    // `size` is the drawable size in pixels; the cameras' aspect follows it.
    // With `view`, the world is drawn (and cleared) only inside it: what lies
    // outside is left as it was, for the screens to paint over (the scope's
    // dark surround), and a software rasteriser shades none of it. Leaves
    // depth testing, blending, culling and scissoring off for whatever draws
    // next.
    void Render(Scene& scene, const Resources& resources, Vec2 size, std::optional<PixelRect> view = {});

    const RenderStats& Stats() const { return _stats; }
    // Models and materials are read once; after editing them, forget them.
    void ForgetAssets() { _list.ForgetAssets(); }

    // Distance fog toward the horizon colour: where it starts, where it is
    // thickest, and how thick that is (0..1).
    // The sky shades from the horizon colour up to the light's sky colour;
    // off, it is the horizon colour alone (a software rasteriser saves a
    // millisecond or two a frame on two cores).
    bool skyGradient = true;
    float fogStart = 70.0f;
    float fogEnd = 340.0f;
    float fogMax = 0.8f;
    // Exposure: how much of the light's colour reaches a surface facing the
    // sun, and of its ambient everywhere; sun plus ambient near 1 keeps pale
    // sand from burning out.
    float sunScale = 0.42f;
    float ambientScale = 1.3f;
    // Shapes whose bounding sphere is at least this many pixels across in
    // radius get the full mesh; smaller ones the next levels down. Through
    // the scope most of a runner's parts are 5 to 20 pixels across in
    // radius: below 12 the fewest sides read the same, and the zoomed crowd
    // sends far fewer triangles.
    float fullDetailPixels = 20.0f;
    float lowDetailPixels = 12.0f;
    // Shapes smaller than this (radius in pixels) are left out: a number
    // patch or an ear too far away to show.
    float smallestPixels = 1.0f;

private:
    // Culls to the part ndcMin..ndcMax of the view.
    void DrawCamera(const Camera& camera, Vec2 size, bool first, Vec2 ndcMin, Vec2 ndcMax);

    RenderList _list;
    std::unique_ptr<MeshPass> _meshPass;
    std::unique_ptr<SkyPass> _skyPass;
    std::unique_ptr<BlobShadowPass> _shadowPass;
    std::unique_ptr<ParticlePass> _particlePass;
    RenderStats _stats;

    // Every primitive at every level of detail, on the CPU: batches copy
    // them out transformed.
    std::array<std::array<MeshData, MeshGeometry::kDetailLevels>, kPrimitiveMeshCount> _geometry;

    // Reused every frame so drawing allocates nothing once warm.
    MeshBatch _closed;
    MeshBatch _open;
    MeshBatch _transparentBatch;
    std::vector<std::pair<float, const DrawItem*>> _transparent;
    std::vector<BlobShadow> _shadows;
    std::vector<std::pair<float, const Particle*>> _blendedOrder;
    std::vector<Particle> _blended;
    std::vector<Particle> _additive;
};

}  // namespace platform
