#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace platform {

// The pixels of one drawn frame, RGBA with rows bottom-up as OpenGL reads
// them, so Pixel(x, y) uses the same bottom-left origin as the engine's
// screen points. Written to PNG top-down, as image viewers expect.
class Screenshot {
public:
    Screenshot() = default;
    // `rgba` holds width * height * 4 bytes; a shorter buffer leaves an empty shot.
    Screenshot(int width, int height, std::vector<std::uint8_t> rgba);

    int Width() const { return _width; }
    int Height() const { return _height; }
    bool Empty() const { return _width == 0 || _height == 0; }
    const std::vector<std::uint8_t>& Pixels() const { return _rgba; }

    // Transparent black outside the picture.
    glm::u8vec4 Pixel(int x, int y) const;

    // False, with the reason in `error` when given, if the file cannot be written.
    bool SavePng(const std::string& path, std::string* error = nullptr) const;

private:
    int _width = 0;
    int _height = 0;
    std::vector<std::uint8_t> _rgba;
};

}  // namespace platform
