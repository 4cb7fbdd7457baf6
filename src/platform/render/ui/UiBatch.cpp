/*
 * Collects triangles into runs that share a program, a texture and a filter, then draws each run
 * with one call. Add puts new triangles into an earlier run when no run after it overlaps them,
 * which saves draw calls while overlapping triangles keep their order. Draw joins the runs into
 * one vertex buffer, draws them in sequence and puts back the viewport, blend, depth, cull and
 * scissor state. It leaves the batch filled; Clear empties it and keeps the storage for reuse. A
 * current OpenGL context is needed for construction, drawing and destruction.
 */
#include "platform/render/ui/UiBatch.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <cstddef>

#include "platform/render/gl/GlProgram.h"

namespace platform {

namespace {

// How far back new triangles look for a run of their kind.
constexpr std::size_t kMergeReach = 24;

// uScale is 2 / layout size, so positions from 0 to the size map to -1 to 1: with a width of 1280,
// x = 640 gives 640 * 2 / 1280 - 1 = 0. Nothing is flipped, so y = 0 is the bottom of the
// viewport.
constexpr const char* kVertexShader = R"(#version 330 core
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
layout(location = 3) in float aParam;
uniform vec2 uScale;
out vec2 vUv;
out vec4 vColor;
out float vParam;
void main() {
    vUv = aUv;
    vColor = aColor;
    vParam = aParam;
    gl_Position = vec4(aPosition * uScale - 1.0, 0.0, 1.0);
}
)";

// Colours are premultiplied; blending is ONE, ONE_MINUS_SRC_ALPHA.
constexpr const char* kPlainShader = R"(#version 330 core
in vec4 vColor;
out vec4 outColor;
void main() {
    outColor = vColor;
}
)";

// With premultiplied texels and colour, one multiplication both tints and fades.
constexpr const char* kPictureShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    outColor = texture(uTexture, vUv) * vColor;
}
)";

// Red is the glyphs' coverage, green the shadow's.
constexpr const char* kTextShader = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
in float vParam;
uniform sampler2D uTexture;
out vec4 outColor;
void main() {
    vec2 t = texture(uTexture, vUv).rg;
    float shadow = t.g * vParam * (1.0 - t.r);
    outColor = vec4(vColor.rgb * t.r, vColor.a * (t.r + shadow));
}
)";

// Rectangles that only touch, give or take rounding (widgets side by side
// at anchors like 0.1 + 0.2), do not overlap: no pixel centre lies between.
bool Overlap(Vec2 aMin, Vec2 aMax, Vec2 bMin, Vec2 bMax) {
    // In layout units. Boxes must intrude by more than this on both axes: spans 0 to 10 and 9.98
    // to 20 only touch, as 9.98 + 0.05 is past 10.
    constexpr float kSlack = 0.05f;
    return aMin.x + kSlack < bMax.x && bMin.x + kSlack < aMax.x && aMin.y + kSlack < bMax.y &&
           bMin.y + kSlack < aMax.y;
}

}  // namespace

UiBatch::UiBatch() {
    _programs[static_cast<std::size_t>(Program::Plain)] =
        std::make_unique<GlProgram>("2D plain", kVertexShader, kPlainShader);
    _programs[static_cast<std::size_t>(Program::Picture)] =
        std::make_unique<GlProgram>("2D picture", kVertexShader, kPictureShader);
    _programs[static_cast<std::size_t>(Program::Text)] =
        std::make_unique<GlProgram>("2D text", kVertexShader, kTextShader);
    // Uniforms belong to a program, so each one is pointed at texture unit 0, the unit Draw binds
    // to.
    for (const auto& program : _programs) {
        program->Use();
        program->Set("uTexture", 0);
    }
    glUseProgram(0);

    glGenVertexArrays(1, &_vao);
    glGenBuffers(1, &_vbo);
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // Attribute numbers must match the locations in the vertex shader, and the component counts
    // must match the fields of UiVertex; offsets and stride follow the struct by themselves.
    const auto stride = static_cast<GLsizei>(sizeof(UiVertex));
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(offsetof(UiVertex, param)));
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);

    // Sampler objects override the textures' own filters, so one texture
    // serves both kinds of run.
    glGenSamplers(1, &_nearest);
    glGenSamplers(1, &_linear);
    for (GLuint sampler : {_nearest, _linear}) {
        const GLint filter = sampler == _nearest ? GL_NEAREST : GL_LINEAR;
        glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, filter);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
}

UiBatch::~UiBatch() {
    glDeleteSamplers(1, &_nearest);
    glDeleteSamplers(1, &_linear);
    glDeleteBuffers(1, &_vbo);
    glDeleteVertexArrays(1, &_vao);
}

// Only the first _used runs hold anything. Their vectors are emptied but keep their memory, and
// Add counts on finding them empty when it takes a run again.
void UiBatch::Clear() {
    for (std::size_t i = 0; i < _used; ++i) {
        _runs[i].vertices.clear();
        _runs[i].pieces.clear();
    }
    _used = 0;
}

// Tells whether any new box overlaps any box already in the run. The new boxes are read from
// _pieces, so Add must fill it first. The tests against whole bounds are shortcuts; the pairwise
// test matters for runs of scattered widgets, whose bounds enclose much empty space.
bool UiBatch::Covers(const Run& run, const Box& bounds) const {
    if (!Overlap(run.bounds.min, run.bounds.max, bounds.min, bounds.max)) {
        return false;
    }
    for (const Box& old : run.pieces) {
        if (!Overlap(old.min, old.max, bounds.min, bounds.max)) {
            continue;
        }
        for (const Box& piece : _pieces) {
            if (Overlap(old.min, old.max, piece.min, piece.max)) {
                return true;
            }
        }
    }
    return false;
}

std::size_t UiBatch::Vertices() const {
    std::size_t total = 0;
    for (std::size_t i = 0; i < _used; ++i) {
        total += _runs[i].vertices.size();
    }
    return total;
}

// Vertices come three to a triangle, and group says how many share one box, such as 6 for a quad
// made of two triangles. It must be above zero, or the loop over groups does not advance.
void UiBatch::Add(Program program, unsigned texture, const UiVertex* vertices, std::size_t count, bool exact,
                  std::size_t group) {
    if (count == 0) {
        return;
    }
    // Plain triangles sample nothing, so the filter must not split their runs.
    exact = exact && program != Program::Plain;
    // A box round each group of vertices (a quad, or a triangle of a fan).
    _pieces.clear();
    for (std::size_t start = 0; start < count; start += group) {
        Box box{vertices[start].position, vertices[start].position};
        for (std::size_t i = start + 1; i < std::min(count, start + group); ++i) {
            box.min = glm::min(box.min, vertices[i].position);
            box.max = glm::max(box.max, vertices[i].position);
        }
        _pieces.push_back(box);
    }
    Box bounds = _pieces.front();
    for (const Box& piece : _pieces) {
        bounds.min = glm::min(bounds.min, piece.min);
        bounds.max = glm::max(bounds.max, piece.max);
    }
    // Back through the runs while nothing drawn after them covers these
    // triangles; the first of their kind takes them.
    std::size_t target = _used;
    // The kind is compared before the overlap, because joining a run puts the new triangles after
    // those it already holds. With a text run followed by a picture run, new text that misses the
    // picture joins the first run; text over the picture ends the search and gets a new run on
    // top.
    for (std::size_t back = 0; back < std::min(_used, kMergeReach); ++back) {
        Run& run = _runs[_used - 1 - back];
        if (run.program == program && run.texture == texture && run.exact == exact) {
            target = _used - 1 - back;
            break;
        }
        if (Covers(run, bounds)) {
            break;
        }
    }
    // No run could take them, so a cleared run past _used is reused, or the list grows. The bounds
    // are replaced because a reused run still has its old ones.
    if (target == _used) {
        if (_used == _runs.size()) {
            _runs.emplace_back();
        }
        Run& run = _runs[_used++];
        run.program = program;
        run.texture = texture;
        run.exact = exact;
        run.bounds = bounds;
    }
    Run& run = _runs[target];
    run.bounds.min = glm::min(run.bounds.min, bounds.min);
    run.bounds.max = glm::max(run.bounds.max, bounds.max);
    run.pieces.insert(run.pieces.end(), _pieces.begin(), _pieces.end());
    run.vertices.insert(run.vertices.end(), vertices, vertices + count);
}

void UiBatch::Draw(Vec2 layoutSize, Vec2 viewport) {
    if (_used == 0 || layoutSize.x <= 0.0f || layoutSize.y <= 0.0f) {
        return;
    }
    // These settings are read back so the caller finds them unchanged. The program, vertex array,
    // array buffer, and unit 0's texture and sampler are not saved; they are left at zero.
    GLint savedViewport[4];
    glGetIntegerv(GL_VIEWPORT, savedViewport);
    GLint blendSrcRgb = 0, blendDstRgb = 0, blendSrcAlpha = 0, blendDstAlpha = 0;
    glGetIntegerv(GL_BLEND_SRC_RGB, &blendSrcRgb);
    glGetIntegerv(GL_BLEND_DST_RGB, &blendDstRgb);
    glGetIntegerv(GL_BLEND_SRC_ALPHA, &blendSrcAlpha);
    glGetIntegerv(GL_BLEND_DST_ALPHA, &blendDstAlpha);
    GLboolean depthMask = GL_TRUE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depthMask);
    const GLboolean depthTest = glIsEnabled(GL_DEPTH_TEST);
    const GLboolean blend = glIsEnabled(GL_BLEND);
    const GLboolean cull = glIsEnabled(GL_CULL_FACE);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);

    // The viewport is in pixels and layoutSize in the units of the vertices; uScale stretches one
    // over the other, so the two may differ.
    glViewport(0, 0, static_cast<GLsizei>(viewport.x), static_cast<GLsizei>(viewport.y));
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_FALSE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);

    _upload.clear();
    _sampledArea = 0.0;
    _plainArea = 0.0;
    // Runs are joined in the order the draw loop below walks them, which is how that loop finds
    // each run's first vertex.
    for (std::size_t i = 0; i < _used; ++i) {
        const Run& run = _runs[i];
        _upload.insert(_upload.end(), run.vertices.begin(), run.vertices.end());
        double area = 0.0;
        for (std::size_t t = 0; t + 2 < run.vertices.size(); t += 3) {
            const Vec2 a = run.vertices[t].position;
            const Vec2 b = run.vertices[t + 1].position;
            const Vec2 c = run.vertices[t + 2].position;
            // Half the cross product of two edges, with abs so that winding does not matter:
            // corners (0, 0), (4, 0) and (0, 3) give 0.5 * 12 = 6 square layout units. Overlapping
            // triangles each count in full.
            area +=
                0.5 * std::abs(static_cast<double>((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)));
        }
        (run.program == Program::Plain ? _plainArea : _sampledArea) += area;
    }
    glBindVertexArray(_vao);
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    // Counted in vertices. Doubling leaves headroom: 1000 vertices reserve 2000, so a later frame
    // of 1500 keeps the same size.
    if (_upload.size() > _capacity) {
        _capacity = _upload.size() * 2;
    }
    // Fresh storage each frame (orphaning): the driver need not wait for last
    // frame's draws to finish reading the old contents.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(_capacity * sizeof(UiVertex)), nullptr,
                 GL_STREAM_DRAW);
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(_upload.size() * sizeof(UiVertex)),
                    _upload.data());

    glActiveTexture(GL_TEXTURE0);
    // What was bound last is remembered, so neighbouring runs skip calls that would change
    // nothing. -1 equals no program or filter, so the first comparison always binds.
    int bound = -1;
    unsigned boundTexture = 0;
    int boundSampler = -1;
    GLint first = 0;
    for (std::size_t i = 0; i < _used; ++i) {
        const Run& run = _runs[i];
        const int which = static_cast<int>(run.program);
        if (which != bound) {
            const GlProgram& program = *_programs[static_cast<std::size_t>(which)];
            program.Use();
            // Each program has its own copy of the uniform, so the scale is sent after every
            // switch.
            program.Set("uScale", Vec2(2.0f / layoutSize.x, 2.0f / layoutSize.y));
            bound = which;
        }
        // Plain runs leave the texture and sampler as they are, so a sampled run after them can go
        // on using both.
        if (run.program != Program::Plain && run.texture != boundTexture) {
            glBindTexture(GL_TEXTURE_2D, run.texture);
            boundTexture = run.texture;
        }
        if (run.program != Program::Plain && static_cast<int>(run.exact) != boundSampler) {
            glBindSampler(0, run.exact ? _nearest : _linear);
            boundSampler = static_cast<int>(run.exact);
        }
        const auto count = static_cast<GLsizei>(run.vertices.size());
        glDrawArrays(GL_TRIANGLES, first, count);
        // Kept in step for every run, since each one starts where the previous run's vertices end
        // in the shared buffer.
        first += count;
    }
    glBindTexture(GL_TEXTURE_2D, 0);
    // A sampler left on unit 0 would override the filters of textures drawn there afterwards.
    glBindSampler(0, 0);
    glBindVertexArray(0);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    glUseProgram(0);

    glViewport(savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    // Colour and alpha factors can differ in the caller's state, so they are put back separately.
    glBlendFuncSeparate(static_cast<GLenum>(blendSrcRgb), static_cast<GLenum>(blendDstRgb),
                        static_cast<GLenum>(blendSrcAlpha), static_cast<GLenum>(blendDstAlpha));
    glDepthMask(depthMask);
    auto restore = [](GLenum cap, GLboolean on) { on ? glEnable(cap) : glDisable(cap); };
    restore(GL_DEPTH_TEST, depthTest);
    restore(GL_BLEND, blend);
    restore(GL_CULL_FACE, cull);
    restore(GL_SCISSOR_TEST, scissor);
}

}  // namespace platform
