#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <vector>

#include "platform/core/Math.h"

namespace platform {

class GlProgram;

// One corner of a triangle of the 2D pass, in layout pixels from the
// bottom-left, its colour premultiplied by its alpha. `param` is the text
// shadow's strength.
struct UiVertex {
    Vec2 position{0.0f};
    Vec2 uv{0.0f};
    Vec4 color{1.0f};
    float param = 0.0f;
};

// The 2D pass's GL side: one vertex buffer refilled each frame and three
// small shaders, the plain one sampling nothing (on llvmpipe a texture fetch
// costs several times a plain fill, so flat areas must not pay for one).
// Triangles are grouped into runs of one shader and one texture, one draw
// call each; new triangles join an earlier run of their kind when nothing
// drawn since overlaps them, so the order on screen is kept with few calls.
// Needs a current OpenGL 3.3 core context for its whole life.
class UiBatch {
public:
    enum class Program { Plain, Picture, Text };

    UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;
    ~UiBatch();

    void Clear();
    // Triangles (a multiple of three vertices); plain ones take texture 0.
    // `exact` triangles show their texture one texel to a pixel and sample
    // the nearest texel, which llvmpipe does in about half the time of a
    // filtered fetch and which looks the same there.
    // Vertices come in groups (6 for a quad, 3 for the triangles of a fan)
    // whose boxes decide what may be drawn in what order.
    void Add(Program program, unsigned texture, const UiVertex* vertices, std::size_t count,
             bool exact = false, std::size_t group = 6);
    // Draws everything added since Clear over the framebuffer: layoutSize is
    // the space the vertices are in, viewport the framebuffer's pixel size.
    // Depth test and culling off, premultiplied blending on; the state it
    // changes is put back afterwards.
    void Draw(Vec2 layoutSize, Vec2 viewport);

    std::size_t DrawCalls() const { return _used; }
    // Pixels covered by the last Draw (layout pixels, overdraw counted):
    // sampled from a texture, and plain.
    double SampledArea() const { return _sampledArea; }
    double PlainArea() const { return _plainArea; }
    std::size_t Vertices() const;

private:
    struct Box {
        Vec2 min;
        Vec2 max;
    };
    struct Run {
        Program program;
        unsigned texture;
        bool exact;
        Box bounds;
        std::vector<Box> pieces;
        std::vector<UiVertex> vertices;
    };
    // Whether anything in the run overlaps one of the pieces being added.
    bool Covers(const Run& run, const Box& bounds) const;
    // By Program.
    std::array<std::unique_ptr<GlProgram>, 3> _programs;
    unsigned _vao = 0;
    unsigned _nearest = 0;
    unsigned _linear = 0;
    unsigned _vbo = 0;
    std::size_t _capacity = 0;
    std::vector<Run> _runs;
    std::size_t _used = 0;  // runs of this frame; the rest keep their storage
    std::vector<UiVertex> _upload;
    std::vector<Box> _pieces;  // of the triangles being added
    double _sampledArea = 0.0;
    double _plainArea = 0.0;
};

}  // namespace platform
