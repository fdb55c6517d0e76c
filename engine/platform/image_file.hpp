// Reading a PNG file into pixels the program can work on (the renderer decodes its own copies).
#pragma once

#include <filesystem>
#include <string>

#include "engine/canvas/texture.hpp"

namespace lf {

// The file's pixels as straight-alpha RGBA; false, with a reason, when it cannot be decoded.
bool read_png(const std::filesystem::path& file, Image& out, std::string* error = nullptr);

}  // namespace lf
