/*
 * Builds a fixed dome of unit directions once, in the constructor, and draws it around the camera
 * each time with colours mixed at its vertices. Draw scales the dome by the far clip and centres
 * it on the camera's position, so it does not shift as the camera moves. It sets its own GL state,
 * then restores depth writes and the strict depth comparison; blending and culling are left off.
 */
#include "platform/render/gl/SkyPass.h"

#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace platform {

namespace {

// The height of a unit direction is the sine of its elevation. The mix reaches the full sky colour
// at 0.45, close to the sine of 27 degrees, so rings from there up have one colour and the
// gradient lies in the rings below.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_direction;
uniform mat4 u_viewProjection;
uniform vec3 u_cameraPosition;
uniform float u_radius;
uniform vec3 u_skyTop;
uniform vec3 u_horizon;
out vec3 v_color;
void main() {
    float up = a_direction.y;
    vec3 above = mix(u_horizon, u_skyTop, smoothstep(0.0, 0.45, up));
    v_color = up >= 0.0 ? above : u_horizon;
    gl_Position = u_viewProjection * vec4(u_cameraPosition + a_direction * u_radius, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec3 v_color;
out vec4 o_color;
void main() {
    o_color = vec4(v_color, 1.0);
}
)";

constexpr int kSegments = 24;
// Elevations in degrees: close together near the horizon, where the colour
// changes fastest. The dome stops a little below the horizon: lower down the
// ground covers it (or the clear colour, the horizon's, shows), and every
// pixel it spans costs a software rasteriser even where the depth test fails.
constexpr float kElevations[] = {-4, 0, 2, 5, 9, 14, 20, 27, 36, 48, 64, 90};

}  // namespace

SkyPass::SkyPass() : _program("sky", kVertex, kFragment) {
    std::vector<float> directions;
    constexpr int rings = static_cast<int>(sizeof(kElevations) / sizeof(kElevations[0]));
    for (int r = 0; r < rings; ++r) {
        const float elevation = glm::radians(kElevations[r]);
        // The last point repeats the first to close the ring, which gives 25 vertices for 24
        // segments.
        for (int s = 0; s <= kSegments; ++s) {
            const float azimuth = 2.0f * 3.14159265f * static_cast<float>(s) / static_cast<float>(kSegments);
            directions.insert(directions.end(), {std::cos(elevation) * std::cos(azimuth), std::sin(elevation),
                                                 std::cos(elevation) * std::sin(azimuth)});
        }
    }
    std::vector<std::uint16_t> indices;
    const int row = kSegments + 1;
    // The 12 rings give 300 vertices, well within 16-bit indices, and 11 bands of 24 quads make
    // 1584 indices. At 90 degrees a ring shrinks to a point, so half the triangles of the last
    // band have no area and draw nothing. Winding does not matter, as Draw turns culling off.
    for (int r = 0; r + 1 < rings; ++r) {
        for (int s = 0; s < kSegments; ++s) {
            const auto at = [&](int rr, int ss) { return static_cast<std::uint16_t>(rr * row + ss); };
            indices.insert(indices.end(), {at(r, s), at(r + 1, s), at(r + 1, s + 1), at(r, s),
                                           at(r + 1, s + 1), at(r, s + 1)});
        }
    }
    _indexCount = static_cast<int>(indices.size());
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_vertexBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _vertexBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(directions.size() * sizeof(float)),
                 directions.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 3 * sizeof(float), nullptr);
    glGenBuffers(1, &_indexBuffer);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _indexBuffer);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint16_t)),
                 indices.data(), GL_STATIC_DRAW);
    // The vertex array is released with the index buffer still bound to it; unbinding that buffer
    // first would drop it from the recorded state.
    glBindVertexArray(0);
}

SkyPass::~SkyPass() {
    glDeleteBuffers(1, &_indexBuffer);
    glDeleteBuffers(1, &_vertexBuffer);
    glDeleteVertexArrays(1, &_vao);
}

void SkyPass::Draw(const FrameUniforms& frame, float farClip) {
    _program.Use();
    _program.Set("u_viewProjection", frame.viewProjection);
    _program.Set("u_cameraPosition", frame.cameraPosition);
    // Depth along the view cannot exceed the distance from the camera, so at half the far clip no
    // part of the dome is cut by the far plane, even in the corners of the picture.
    _program.Set("u_radius", farClip * 0.5f);
    _program.Set("u_skyTop", frame.skyTop);
    _program.Set("u_horizon", frame.horizon);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    // The sky is tested against the depth buffer but leaves it as the meshes wrote it, for
    // whatever is drawn next.
    glDepthMask(GL_FALSE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(_vao);
    glDrawElements(GL_TRIANGLES, _indexCount, GL_UNSIGNED_SHORT, nullptr);
    glBindVertexArray(0);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

}  // namespace platform
