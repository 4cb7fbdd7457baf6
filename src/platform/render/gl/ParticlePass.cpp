/*
 * Draws a list of particles in one instanced call, four corners each, expanded in the vertex
 * shader along the camera's right and up axes. The particle array is uploaded as it lies in
 * memory, so the attribute layout set up in the constructor must follow the Particle struct. Draw
 * sets the state it relies on and afterwards turns blending off and depth writes on again.
 */
#include "platform/render/gl/ParticlePass.h"

#include <epoxy/gl.h>

#include <cstddef>

namespace platform {

namespace {

// The corner comes from the vertex number alone: 0 to 3 give (-1,-1), (1,-1), (-1,1) and (1,1),
// the order a triangle strip wants. Half the size is applied to each side, so a particle of size 2
// reaches 1 unit from its centre.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec4 i_point;  // centre, size
layout(location = 1) in vec4 i_color;
uniform mat4 u_viewProjection;
uniform vec3 u_cameraRight;
uniform vec3 u_cameraUp;
out vec2 v_local;
out vec4 v_color;
void main() {
    vec2 corner = vec2(float(gl_VertexID & 1), float((gl_VertexID >> 1) & 1)) * 2.0 - 1.0;
    v_local = corner;
    v_color = i_color;
    vec3 world = i_point.xyz + (u_cameraRight * corner.x + u_cameraUp * corner.y) * (0.5 * i_point.w);
    gl_Position = u_viewProjection * vec4(world, 1.0);
}
)";

// Opaque up to 0.55 of the radius, then fading to nothing at the rim. The quad's corners lie at
// about 1.41 and are discarded.
const char* kFragment = R"(#version 330 core
in vec2 v_local;
in vec4 v_color;
out vec4 o_color;
void main() {
    float d = length(v_local);
    float a = v_color.a * (1.0 - smoothstep(0.55, 1.0, d));
    if (a <= 0.003) {
        discard;
    }
    o_color = vec4(v_color.rgb, a);
}
)";

}  // namespace

ParticlePass::ParticlePass() : _program("particles", kVertex, kFragment) {
    glGenVertexArrays(1, &_vao);
    glBindVertexArray(_vao);
    glGenBuffers(1, &_instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    static_assert(offsetof(Particle, size) == offsetof(Particle, position) + sizeof(Vec3),
                  "the point attribute reads position and size as one vec4");
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          reinterpret_cast<const void*>(offsetof(Particle, position)));
    // A divisor of 1 advances the attribute once per particle, so all four corners read the same
    // entry.
    glVertexAttribDivisor(0, 1);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, sizeof(Particle),
                          reinterpret_cast<const void*>(offsetof(Particle, color)));
    glVertexAttribDivisor(1, 1);
    glBindVertexArray(0);
}

ParticlePass::~ParticlePass() {
    glDeleteBuffers(1, &_instanceBuffer);
    glDeleteVertexArrays(1, &_vao);
}

void ParticlePass::Draw(const FrameUniforms& frame, const std::vector<Particle>& particles, bool additive) {
    if (particles.empty()) {
        return;
    }
    _program.Use();
    _program.Set("u_viewProjection", frame.viewProjection);
    _program.Set("u_cameraRight", frame.cameraRight);
    _program.Set("u_cameraUp", frame.cameraUp);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Particles test against the solid scene but must not hide one another by depth.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    // The window's alpha stays opaque either way.
    if (additive) {
        // Adding to what is there gives the same sum in any order, hence no sorting for this mode.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    }
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _instanceBuffer);
    // A fresh store each time lets the driver leave the old one to draws still pending.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(particles.size() * sizeof(Particle)),
                 particles.data(), GL_STREAM_DRAW);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, static_cast<GLsizei>(particles.size()));
    glBindVertexArray(0);
    glDisable(GL_BLEND);
    glDepthMask(GL_TRUE);
}

}  // namespace platform
