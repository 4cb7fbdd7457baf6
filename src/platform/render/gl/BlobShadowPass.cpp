#include "platform/render/gl/BlobShadowPass.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace platform {

namespace {

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec4 i_disc;     // centre, radius
layout(location = 1) in float i_strength;
uniform mat4 u_viewProjection;
uniform vec3 u_cameraPosition;
uniform vec3 u_fog;
out vec2 v_local;
out float v_strength;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    v_local = corner;
    vec3 world = i_disc.xyz + vec3(corner.x * i_disc.w, 0.0, corner.y * i_disc.w);
    float fog = smoothstep(u_fog.x, u_fog.y, length(world - u_cameraPosition)) * u_fog.z;
    v_strength = i_strength * (1.0 - fog);
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec2 v_local;
in float v_strength;
out vec4 o_color;
void main() {
    // A soft falloff from the squared distance: no square root, no branch.
    float fade = clamp(1.0 - dot(v_local, v_local), 0.0, 1.0);
    o_color = vec4(0.12, 0.1, 0.14, v_strength * fade * fade);
}
)";

}  // namespace

BlobShadowPass::BlobShadowPass() : _program("shadow", kVertex, kFragment) {
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(BlobShadow),
                          reinterpret_cast<const void*>(offsetof(BlobShadow, centre)));
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 1, GL_FLOAT, GL_FALSE, sizeof(BlobShadow),
                          reinterpret_cast<const void*>(offsetof(BlobShadow, strength)));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
}

BlobShadowPass::~BlobShadowPass() {
    glDeleteBuffers(1, &_instanceBuffer);
    glDeleteVertexArrays(1, &_vao);
}

void BlobShadowPass::Draw(const FrameUniforms& frame, const std::vector<BlobShadow>& shadows) {
    if (shadows.empty()) {
        return;
    }
    static_assert(offsetof(BlobShadow, radius) == offsetof(BlobShadow, centre) + sizeof(Vec3),
                  "the disc attribute reads centre and radius as one vec4");
    _program.Use();
    _program.Set("u_viewProjection", frame.viewProjection);
    _program.Set("u_cameraPosition", frame.cameraPosition);
    _program.Set("u_fog", Vec3(frame.fogStart, frame.fogEnd, frame.fogMax));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    // Pulled toward the eye so the disc wins against the ground it lies on.
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(-2.0f, -4.0f);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(shadows.size() * sizeof(BlobShadow)),
                 shadows.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(shadows.size()));
    glBindVertexArray(0);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LESS);
}

}  // namespace platform
