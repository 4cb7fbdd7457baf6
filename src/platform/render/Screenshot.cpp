#include "platform/render/Screenshot.h"

#include <cstdio>
#include <cstring>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace platform {

Screenshot::Screenshot(int width, int height, std::vector<std::uint8_t> rgba) {
    const std::size_t needed = static_cast<std::size_t>(width > 0 ? width : 0) *
                               static_cast<std::size_t>(height > 0 ? height : 0) * 4u;
    if (needed == 0 || rgba.size() < needed) {
        return;
    }
    rgba.resize(needed);
    _width = width;
    _height = height;
    _rgba = std::move(rgba);
}

glm::u8vec4 Screenshot::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= _width || y >= _height) {
        return glm::u8vec4(0);
    }
    const std::size_t at =
        (static_cast<std::size_t>(y) * static_cast<std::size_t>(_width) + static_cast<std::size_t>(x)) * 4u;
    return glm::u8vec4(_rgba[at], _rgba[at + 1], _rgba[at + 2], _rgba[at + 3]);
}

bool Screenshot::SavePng(const std::string& path, std::string* error) const {
    if (Empty()) {
        if (error != nullptr) {
            *error = "the screenshot is empty";
        }
        return false;
    }
    std::vector<std::uint8_t> topDown(_rgba.size());
    const std::size_t stride = static_cast<std::size_t>(_width) * 4u;
    for (int row = 0; row < _height; ++row) {
        std::memcpy(topDown.data() + stride * static_cast<std::size_t>(row),
                    _rgba.data() + stride * static_cast<std::size_t>(_height - 1 - row), stride);
    }
    // Encoded in memory first: stb's own file writer checks neither its
    // writes nor the close, so a full disk would leave a cut-off picture
    // reported as written.
    std::vector<std::uint8_t> png;
    const auto append = [](void* context, void* data, int size) {
        auto* out = static_cast<std::vector<std::uint8_t>*>(context);
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        out->insert(out->end(), bytes, bytes + size);
    };
    if (stbi_write_png_to_func(append, &png, _width, _height, 4, topDown.data(), static_cast<int>(stride)) ==
        0) {
        if (error != nullptr) {
            *error = "the picture could not be encoded";
        }
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        if (error != nullptr) {
            *error = "cannot write " + path;
        }
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size() && std::fflush(file) == 0;
    // The close is where a buffered write to a full disk fails.
    if (std::fclose(file) != 0 || !written) {
        if (error != nullptr) {
            *error = "could not be written in full";
        }
        return false;
    }
    return true;
}

}  // namespace platform
