// Window content scaling, one rule for every screen: the layout's 720 units of height fill the
// window's height, unless the window is narrower than 4:3, when its 960 units of width fill the
// width. The visible area grows right or down from there to fill the window, no bars: layouts
// are drawn for the 1280x720 base area and place their parts for the visible one.
#pragma once

#include <algorithm>
#include <cmath>

#include "engine/math/math.hpp"

namespace lf {

// The longest side of any picture made at the window's size (the frame, backdrops, flattened
// layers): what every renderer holds as one texture, and 256 MB at most for a window's worth of
// pixels. A larger window is drawn at a size within it and shown scaled.
inline constexpr double kMaxPixelSide = 8192;

// `pixels` shrunk to fit `limit` on both sides, keeping its shape; whole pixels, at least 1.
inline Vec2 bounded_pixels(Vec2 pixels, double limit = kMaxPixelSide) {
    if (!(pixels.x >= 1)) pixels.x = 1;  // also NaN
    if (!(pixels.y >= 1)) pixels.y = 1;
    if (pixels.x <= limit && pixels.y <= limit) return pixels;
    const double k = std::min(limit / pixels.x, limit / pixels.y);
    return {std::clamp(std::floor(pixels.x * k), 1.0, limit),
            std::clamp(std::floor(pixels.y * k), 1.0, limit)};
}

struct ContentScale {
    static constexpr Vec2 kBase{1280.0, 720.0};
    // The smallest visible area: what every layout must fit.
    static constexpr Vec2 kSafe{960.0, 720.0};

    Vec2 window{kBase};   // pixels
    double scale = 1.0;   // pixels per canvas unit
    Vec2 visible{kBase};  // canvas units, never smaller than the safe area

    static ContentScale fit(Vec2 window_pixels, Vec2 base = kSafe) {
        ContentScale v;
        v.window = bounded_pixels(window_pixels);
        v.scale = std::min(v.window.x / base.x, v.window.y / base.y);
        v.visible = {v.window.x / v.scale, v.window.y / v.scale};
        return v;
    }

    // Canvas units to pixels: the origin stays at the top-left corner.
    Transform2D transform() const { return Transform2D::scaling({scale, scale}); }
    Vec2 to_pixels(Vec2 canvas) const { return canvas * scale; }
    Vec2 to_canvas(Vec2 pixels) const { return pixels / scale; }
    bool operator==(const ContentScale&) const = default;
};

}  // namespace lf
