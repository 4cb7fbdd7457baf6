/*
 * Draws world-space batches with one shader program, doing the lighting and fog at the vertices.
 * The calls go in order: BeginFrame once, then Begin to load a camera's uniforms and the shared GL
 * state, any number of Draw calls, and End to put back the state that later drawing could trip
 * over. Each Draw takes the next set of buffers in a list that grows on demand, and uploads its
 * batch there. All of it, construction and destruction included, needs a current GL context.
 */
#include "platform/render/gl/MeshPass.h"

#include <epoxy/gl.h>

#include <cstddef>
#include <iterator>

namespace platform {

namespace {

// The attribute locations must match the order of the table in MakeBuffers. Emission blends from
// the lit colour to the bare one: at 1 the sun and ambient light no longer matter, though
// highlight and rim are still added. With fog from 50 to 150, a vertex at depth 100 has t 0.5,
// eased to 0.5, and takes half of the fog's maximum share of the horizon colour.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 a_position;
layout(location = 1) in vec3 a_normal;
layout(location = 2) in vec4 a_color;
layout(location = 3) in vec2 a_params;  // shininess, emission

uniform mat4 u_viewProjection;
uniform int u_twoSided;
uniform vec3 u_cameraPosition;
uniform vec3 u_toSun;
uniform vec3 u_sunColor;
uniform vec3 u_ambient;
uniform vec3 u_skyTop;
uniform vec3 u_groundBounce;
uniform vec3 u_cameraForward;
uniform vec3 u_horizon;
uniform vec3 u_fog;

out vec4 v_color;

void main() {
    vec3 n = a_normal;
    vec3 v = normalize(u_cameraPosition - a_position);
    // An open shape shows the side facing the eye: light that side.
    if (u_twoSided != 0 && dot(n, v) < 0.0) {
        n = -n;
    }
    float shininess = a_params.x;
    float emission = a_params.y;

    float diffuse = max(dot(n, u_toSun), 0.0);
    float up = n.y * 0.5 + 0.5;
    vec3 ambient = u_ambient * mix(u_groundBounce * 1.6, vec3(1.0), up);
    vec3 color = a_color.rgb * mix(ambient + u_sunColor * diffuse, vec3(1.0), emission);
    vec3 h = normalize(u_toSun + v);
    float highlight = pow(max(dot(n, h), 0.0), 6.0 + 70.0 * shininess) * shininess * 0.55;
    color += u_sunColor * highlight * step(0.0, dot(n, u_toSun));
    color += u_skyTop * pow(1.0 - max(dot(n, v), 0.0), 3.0) * 0.12;

    // Fog by depth along the view, eased, at the vertices too: across a big
    // face it runs a little early where the face crosses where fog begins,
    // which the eye does not catch, and every pixel is then a plain copy.
    float t = clamp((dot(a_position - u_cameraPosition, u_cameraForward) - u_fog.x) / (u_fog.y - u_fog.x), 0.0, 1.0);
    v_color = vec4(mix(color, u_horizon, t * t * (3.0 - 2.0 * t) * u_fog.z), a_color.a);
    gl_Position = u_viewProjection * vec4(a_position, 1.0);
}
)";

const char* kFragment = R"(#version 330 core
in vec4 v_color;
out vec4 o_color;
void main() {
    o_color = v_color;
}
)";

// With a buffer bound, GL reads the pointer argument as a byte offset into it.
const void* Offset(std::size_t bytes) {
    return reinterpret_cast<const void*>(bytes);
}

}  // namespace

MeshPass::MeshPass() : _program("mesh", kVertex, kFragment) {}

MeshPass::~MeshPass() {
    for (const Buffers& b : _buffers) {
        glDeleteBuffers(1, &b.indices);
        glDeleteBuffers(1, &b.vertices);
        glDeleteVertexArrays(1, &b.vao);
    }
}

// The vertex array is bound first because it records the index buffer binding and the attribute
// layout. Each attribute also captures the vertex buffer bound when its pointer is set. No storage
// is made yet: the capacities start at 0, so the first Draw allocates.
MeshPass::Buffers MeshPass::MakeBuffers() {
    Buffers b;
    glGenVertexArrays(1, &b.vao);
    glBindVertexArray(b.vao);
    glGenBuffers(1, &b.vertices);
    glBindBuffer(GL_ARRAY_BUFFER, b.vertices);
    glGenBuffers(1, &b.indices);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, b.indices);
    struct Attribute {
        GLint size;
        GLenum type;
        GLboolean normalized;
        std::size_t offset;
    };
    // A row's place in the table is its shader location. The byte attributes are normalised, so
    // 255 arrives as 1.0; the params row reads just the two bytes in use.
    const Attribute attributes[] = {
        {3, GL_FLOAT, GL_FALSE, offsetof(BatchVertex, position)},
        {3, GL_FLOAT, GL_FALSE, offsetof(BatchVertex, normal)},
        {4, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(BatchVertex, color)},
        {2, GL_UNSIGNED_BYTE, GL_TRUE, offsetof(BatchVertex, params)},
    };
    for (GLuint i = 0; i < std::size(attributes); ++i) {
        const Attribute& a = attributes[i];
        glEnableVertexAttribArray(i);
        glVertexAttribPointer(i, a.size, a.type, a.normalized, sizeof(BatchVertex), Offset(a.offset));
    }
    glBindVertexArray(0);
    return b;
}

// Starts again at the first buffer set. If this were not called, every Draw would add a new set
// instead of reusing last frame's.
void MeshPass::BeginFrame() {
    _draw = 0;
}

void MeshPass::Begin(const FrameUniforms& frame) {
    _program.Use();
    _program.Set("u_viewProjection", frame.viewProjection);
    _program.Set("u_cameraPosition", frame.cameraPosition);
    _program.Set("u_cameraForward", frame.cameraForward);
    _program.Set("u_toSun", frame.toSun);
    _program.Set("u_sunColor", frame.sunColor);
    _program.Set("u_ambient", frame.ambient);
    _program.Set("u_skyTop", frame.skyTop);
    _program.Set("u_horizon", frame.horizon);
    _program.Set("u_groundBounce", frame.groundBounce);
    _program.Set("u_fog", Vec3(frame.fogStart, frame.fogEnd, frame.fogMax));
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // The game's frame is left-handed: outward faces turn clockwise on screen.
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
}

void MeshPass::Draw(const MeshBatch& batch, bool closed, bool transparent) {
    if (batch.Empty()) {
        return;
    }
    // This goes with the culling choice: once back faces are drawn, the shader must turn their
    // normals to the eye.
    _program.Set("u_twoSided", closed ? 0 : 1);
    if (closed) {
        glEnable(GL_CULL_FACE);
    } else {
        glDisable(GL_CULL_FACE);
    }
    if (transparent) {
        glEnable(GL_BLEND);
        // The alpha factors zero and one keep the target's own alpha, whatever is blended over it.
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    // The position rises by one per draw and so can at most equal the list's size, which makes one
    // new set enough.
    if (_draw == _buffers.size()) {
        _buffers.push_back(MakeBuffers());
    }
    Buffers& b = _buffers[_draw++];
    // Must come before the fills: binding the index buffer there changes whichever vertex array is
    // bound.
    glBindVertexArray(b.vao);
    const auto fill = [](GLenum target, unsigned buffer, std::size_t& capacity, const void* data,
                         std::size_t bytes) {
        glBindBuffer(target, buffer);
        // A batch of 1000 bytes gets a store of 1500, and one of 1400 later fits without a new
        // allocation. Stores do not shrink.
        if (bytes > capacity) {
            // Room to grow, so a frame with a few more shapes reuses the store.
            capacity = bytes + bytes / 2;
            glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
        }
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    };
    fill(GL_ARRAY_BUFFER, b.vertices, b.vertexCapacity, batch.Vertices().data(),
         batch.Vertices().size() * sizeof(BatchVertex));
    fill(GL_ELEMENT_ARRAY_BUFFER, b.indices, b.indexCapacity, batch.Indices().data(),
         batch.Indices().size() * sizeof(std::uint32_t));
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.Indices().size()), GL_UNSIGNED_INT, nullptr);
    glBindVertexArray(0);
}

// Depth writes come back on because glClear obeys the depth mask too. The depth test and the
// winding rule stay as Begin set them.
void MeshPass::End() {
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glDisable(GL_CULL_FACE);
}

}  // namespace platform
