// Compiled with vectorisation on (see CMakeLists.txt): the loop runs several pixels a step.
#include "engine/platform/pixel_blend.hpp"

namespace lf {

void blend_span(std::uint32_t* pixels, int n, std::uint32_t src, std::uint32_t keep) {
    // Two channels at a time in one word: red and blue, then alpha and green.
    for (int x = 0; x < n; ++x) {
        const std::uint32_t d = pixels[x];
        std::uint32_t rb = (d & 0x00FF00FFu) * keep + 0x00800080u;
        rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
        std::uint32_t ag = ((d >> 8) & 0x00FF00FFu) * keep + 0x00800080u;
        ag = (ag + ((ag >> 8) & 0x00FF00FFu)) & 0xFF00FF00u;
        pixels[x] = (ag | rb) + src;
    }
}

}  // namespace lf
