// Window content scaling, one rule for every screen: the layout's 720 units of height fill the
// window's height, unless the window is narrower than 4:3, when its 960 units of width fill the
// width. The visible area grows right or down from there to fill the window, no bars: layouts
// are drawn for the 1280x720 base area and place their parts for the visible one.
#pragma once

#include <algorithm>

#include "engine/math/math.hpp"

namespace lf {

struct ContentScale {
    static constexpr Vec2 kBase{1280.0, 720.0};
    // The smallest visible area: what every layout must fit.
    static constexpr Vec2 kSafe{960.0, 720.0};

    Vec2 window{kBase};   // pixels
    double scale = 1.0;   // pixels per canvas unit
    Vec2 visible{kBase};  // canvas units, never smaller than the safe area

    static ContentScale fit(Vec2 window_pixels, Vec2 base = kSafe) {
        ContentScale v;
        v.window = {std::max(window_pixels.x, 1.0), std::max(window_pixels.y, 1.0)};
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
