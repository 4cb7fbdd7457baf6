#pragma once

#include <string>

#include "platform/core/Math.h"

namespace platform {

// A linked vertex + fragment shader pair. Needs a current GL context for its
// whole life.
class GlProgram {
public:
    // Throws std::runtime_error with the driver's log when a stage does not
    // compile or the program does not link; `name` heads the message.
    GlProgram(const std::string& name, const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    void Use() const;
    unsigned Id() const { return _program; }

    // Uniforms the driver optimised away are quietly skipped.
    void Set(const char* name, int value) const;
    void Set(const char* name, float value) const;
    void Set(const char* name, const Vec2& value) const;
    void Set(const char* name, const Vec3& value) const;
    void Set(const char* name, const Vec4& value) const;
    void Set(const char* name, const Mat4& value) const;

private:
    int Location(const char* name) const;

    unsigned _program = 0;
};

}  // namespace platform
