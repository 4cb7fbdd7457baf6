#pragma once

#include "platform/render/gl/FrameUniforms.h"
#include "platform/render/gl/GlProgram.h"

namespace platform {

// The sky behind everything: a dome around the camera shading from the
// horizon colour to the sky colour overhead, drawn after the opaque meshes
// so only the pixels nothing covered pay for it. The colours are worked out
// at the dome's vertices; a software rasteriser shades a full screen of sky
// several times faster that way than per pixel.
class SkyPass {
public:
    SkyPass();
    ~SkyPass();
    SkyPass(const SkyPass&) = delete;
    SkyPass& operator=(const SkyPass&) = delete;

    // `farClip` of the camera: the dome sits inside it.
    void Draw(const FrameUniforms& frame, float farClip);

private:
    GlProgram _program;
    unsigned _vao = 0;
    unsigned _vertexBuffer = 0;
    unsigned _indexBuffer = 0;
    int _indexCount = 0;
};

}  // namespace platform
