#include "platform/render/SceneRenderer.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/Camera.h"
#include "platform/core/Scene.h"
#include "platform/render/gl/BlobShadowPass.h"
#include "platform/render/gl/MeshPass.h"
#include "platform/render/gl/ParticlePass.h"
#include "platform/render/gl/SkyPass.h"

namespace platform {

namespace {

// The six planes of a view, inward facing, from its view-projection matrix;
// the sides may close in on part of the view (ndcMin..ndcMax of -1..1).
class Frustum {
public:
    explicit Frustum(const Mat4& m, Vec2 ndcMin = Vec2(-1.0f), Vec2 ndcMax = Vec2(1.0f)) {
        const auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
        const Vec4 r0 = row(0);
        const Vec4 r1 = row(1);
        const Vec4 r2 = row(2);
        const Vec4 r3 = row(3);
        _planes = {
            r0 - ndcMin.x * r3, ndcMax.x * r3 - r0, r1 - ndcMin.y * r3, ndcMax.y * r3 - r1, r3 + r2, r3 - r2};
        for (Vec4& p : _planes) {
            p /= glm::length(Vec3(p));
        }
    }

    bool Touches(const Vec3& centre, float radius) const {
        for (const Vec4& p : _planes) {
            if (glm::dot(Vec3(p), centre) + p.w < -radius) {
                return false;
            }
        }
        return true;
    }

private:
    std::array<Vec4, 6> _planes;
};

Vec3 Horizon(const Vec3& sky) {
    return glm::mix(sky, Vec3(1.0f), 0.5f);
}

}  // namespace

SceneRenderer::SceneRenderer()
    : _meshPass(std::make_unique<MeshPass>()),
      _skyPass(std::make_unique<SkyPass>()),
      _shadowPass(std::make_unique<BlobShadowPass>()),
      _particlePass(std::make_unique<ParticlePass>()) {
    for (int mesh = 0; mesh < kPrimitiveMeshCount; ++mesh) {
        for (int detail = 0; detail < MeshGeometry::kDetailLevels; ++detail) {
            _geometry[static_cast<std::size_t>(mesh)][static_cast<std::size_t>(detail)] =
                MeshGeometry::Build(static_cast<PrimitiveMesh>(mesh), detail);
        }
    }
}

SceneRenderer::~SceneRenderer() = default;

void SceneRenderer::Render(Scene& scene, const Resources& resources, Vec2 size,
                           std::optional<PixelRect> view) {
    _stats = RenderStats{};
    _list.Build(scene, resources);
    _meshPass->BeginFrame();
    const int width = std::max(1, static_cast<int>(size.x));
    const int height = std::max(1, static_cast<int>(size.y));
    glViewport(0, 0, width, height);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Shapes wholly outside the view are left out before any vertex work.
    Vec2 ndcMin(-1.0f);
    Vec2 ndcMax(1.0f);
    if (view) {
        glEnable(GL_SCISSOR_TEST);
        glScissor(view->x, view->y, view->width, view->height);
        const Vec2 pixels(static_cast<float>(width), static_cast<float>(height));
        const auto toNdc = [&](int x, int y) {
            return glm::clamp(Vec2(static_cast<float>(x), static_cast<float>(y)) / pixels * 2.0f - 1.0f,
                              Vec2(-1.0f), Vec2(1.0f));
        };
        ndcMin = toNdc(view->x, view->y);
        ndcMax = toNdc(view->x + view->width, view->y + view->height);
    }
    bool first = true;
    for (const Camera* camera : _list.Cameras()) {
        DrawCamera(*camera, Vec2(static_cast<float>(width), static_cast<float>(height)), first, ndcMin,
                   ndcMax);
        first = false;
        ++_stats.cameras;
    }
    if (first) {
        // No camera: nothing of the world shows, as on a device.
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glUseProgram(0);
    // Start the GPU (with Mesa, its raster threads) on the world now, while
    // the program goes on to the interface and the next frame's logic.
    glFlush();
}

void SceneRenderer::DrawCamera(const Camera& camera, Vec2 size, bool first, Vec2 ndcMin, Vec2 ndcMax) {
    const SunLight& sun = _list.Sun();
    const Transform& t = camera.GetTransform();
    const Quat rotation = t.Rotation();
    FrameUniforms frame;
    // The camera looks down +z; GL's clip space looks down -z, hence the flip.
    const Mat4 projection = glm::perspective(glm::radians(camera.FieldOfView()), size.x / size.y,
                                             camera.NearClip(), camera.FarClip()) *
                            glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f));
    frame.viewProjection = projection * camera.ViewMatrix();
    frame.cameraPosition = t.Position();
    frame.cameraRight = rotation * kRight;
    frame.cameraUp = rotation * kUp;
    frame.cameraForward = rotation * kForward;
    frame.toSun = sun.toSun;
    frame.sunColor = sun.color * sunScale;
    frame.ambient = sun.ambient * ambientScale;
    frame.skyTop = sun.sky;
    frame.horizon = Horizon(sun.sky);
    frame.fogStart = fogStart;
    frame.fogEnd = fogEnd;
    frame.fogMax = fogMax;
    const Vec3 forward = rotation * kForward;

    if (first) {
        glClearColor(frame.horizon.r, frame.horizon.g, frame.horizon.b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    } else {
        glClear(GL_DEPTH_BUFFER_BIT);
    }

    const Frustum frustum(frame.viewProjection, ndcMin, ndcMax);
    _closed.Clear();
    _open.Clear();
    _transparent.clear();
    // Pixels per unit of size at unit depth, for picking a level of detail.
    const float pixelsPerUnit = 0.5f * size.y / std::tan(glm::radians(camera.FieldOfView()) * 0.5f);
    const auto geometry = [this](PrimitiveMesh mesh, int detail) -> const MeshData& {
        return _geometry[static_cast<std::size_t>(mesh)][static_cast<std::size_t>(detail)];
    };
    for (const DrawItem& item : _list.Items()) {
        if (!camera.SeesLayer(item.layer) || !frustum.Touches(item.centre, item.radius)) {
            continue;
        }
        const float depth = glm::dot(item.centre - frame.cameraPosition, forward);
        const float pixels = depth > item.radius ? item.radius * pixelsPerUnit / depth : fullDetailPixels;
        if (pixels < smallestPixels) {
            continue;
        }
        ++_stats.shapes;
        if (item.transparent) {
            _transparent.emplace_back(depth, &item);
            continue;
        }
        const int detail = pixels >= fullDetailPixels ? 0 : (pixels >= lowDetailPixels ? 1 : 2);
        MeshBatch& batch = item.mesh == PrimitiveMesh::Plane ? _open : _closed;
        batch.Add(geometry(item.mesh, detail), item.mesh == PrimitiveMesh::Capsule, item.model, item.color,
                  item.shininess, item.emission);
    }

    _meshPass->Begin(frame);
    for (const auto& [batch, closed] : {std::pair{&_closed, true}, std::pair{&_open, false}}) {
        if (!batch->Empty()) {
            _meshPass->Draw(*batch, closed, false);
            _stats.vertices += static_cast<int>(batch->Vertices().size());
            ++_stats.drawCalls;
        }
    }
    _meshPass->End();

    if (first && skyGradient) {
        _skyPass->Draw(frame, camera.FarClip());
        ++_stats.drawCalls;
    }

    _shadows.clear();
    for (const ShadowItem& item : _list.Shadows()) {
        if (camera.SeesLayer(item.layer) && frustum.Touches(item.shadow.centre, item.shadow.radius)) {
            _shadows.push_back(item.shadow);
        }
    }
    if (!_shadows.empty()) {
        _shadowPass->Draw(frame, _shadows);
        _stats.shadows += static_cast<int>(_shadows.size());
        ++_stats.drawCalls;
    }

    if (!_transparent.empty()) {
        // Far to near; ties keep the scene's order so frames never flicker.
        std::stable_sort(_transparent.begin(), _transparent.end(),
                         [](const auto& a, const auto& b) { return a.first > b.first; });
        _transparentBatch.Clear();
        for (const auto& [depth, item] : _transparent) {
            _transparentBatch.Add(geometry(item->mesh, 0), item->mesh == PrimitiveMesh::Capsule, item->model,
                                  item->color, item->shininess, item->emission);
        }
        // Both sides, so a see-through shape shows its far side too.
        _meshPass->Begin(frame);
        _meshPass->Draw(_transparentBatch, false, true);
        _meshPass->End();
        _stats.vertices += static_cast<int>(_transparentBatch.Vertices().size());
        ++_stats.drawCalls;
    }

    _blendedOrder.clear();
    _additive.clear();
    for (const ParticleItem& item : _list.Particles()) {
        if (!camera.SeesLayer(item.layer) || !frustum.Touches(item.particle.position, item.particle.size)) {
            continue;
        }
        if (item.additive) {
            _additive.push_back(item.particle);
        } else {
            _blendedOrder.emplace_back(glm::dot(item.particle.position - frame.cameraPosition, forward),
                                       &item.particle);
        }
    }
    std::stable_sort(_blendedOrder.begin(), _blendedOrder.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    _blended.clear();
    for (const auto& [depth, particle] : _blendedOrder) {
        _blended.push_back(*particle);
    }
    for (const auto* batch : {&_blended, &_additive}) {
        if (!batch->empty()) {
            _particlePass->Draw(frame, *batch, batch == &_additive);
            _stats.particles += static_cast<int>(batch->size());
            ++_stats.drawCalls;
        }
    }
}

}  // namespace platform
