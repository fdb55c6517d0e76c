// Drawing the menu screens share: gradients, rain falling past the glass, soft drifting glows.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/material.hpp"
#include "engine/canvas/texture.hpp"

namespace lf {
class Container;
class Node;
}  // namespace lf

namespace lanefall {

struct GradientStop {
    double at;  // 0..1 along the axis
    lf::Color color;
};

// Fills its rectangle with a gradient through `stops` (in order of `at`), left to right, or top
// to bottom when `vertical`.
std::shared_ptr<lf::ShaderMaterial> gradient_material(std::vector<GradientStop> stops,
                                                      bool vertical);

// The menu screens' heading, kScreenHeaderWidth units wide and centred: the title with a glow of
// `glow`, a spaced Latin subtitle under it and a short cyan-to-magenta rule; `top` pushes all three
// down.
lf::Container* add_screen_header(lf::Node& parent, const std::string& title,
                                 const std::string& latin, lf::Color glow, double top = 0);
inline constexpr double kScreenHeaderWidth = 960;
// The height the heading takes: what a screen lays out under it starts there.
inline constexpr double kScreenHeaderHeight = 150;

// A rounded glass plate with a light edge for image buttons: `size` in canvas units, painted at
// twice that in pixels so it stays crisp on large windows.
lf::TextureRef plate_texture(lf::Vec2 size, lf::Color fill, lf::Color edge);

// Thin streaks of rain falling a little aslant over `size`, wrapping around; one draw command.
class RainVeil : public lf::CanvasItem {
  public:
    RainVeil(std::string name, int drops, lf::Color color, unsigned seed = 1);

    lf::Vec2 size() const { return size_; }
    void set_size(lf::Vec2 s) { size_ = s; }

    void update(double dt) override { time_ += dt; }
    void draw(lf::DrawContext& ctx) const override;

  private:
    struct Drop {
        double x, y;    // 0..1 start
        double speed;   // units per second
        double length;  // units
        float alpha;
    };
    std::vector<Drop> drops_;
    lf::Color color_;
    lf::Vec2 size_{1280, 720};
    double time_ = 0.0;
};

// Large soft lights drifting slowly over `size`, as city lights seen out of focus. Each light is
// painted once at its size in the window's pixels, in its colour, and drawn unscaled on whole
// pixels: a software renderer copies it instead of stretching and tinting a shared picture.
class GlowField : public lf::CanvasItem {
  public:
    GlowField(std::string name, std::vector<lf::Color> colors, int count, unsigned seed = 1);

    lf::Vec2 size() const { return size_; }
    void set_size(lf::Vec2 s) { size_ = s; }

    void on_enter() override;
    void update(double dt) override;
    void draw(lf::DrawContext& ctx) const override;

  private:
    // Paints the lights for the window's scale, unless they are painted for it already.
    void paint();

    struct Glow {
        double x, y, radius, phase, drift;
        lf::Color color;
        lf::TextureRef sprite;  // painted at `sprite_scale_` pixels a unit
    };
    std::vector<Glow> glows_;
    lf::Vec2 size_{1280, 720};
    double time_ = 0.0;
    double sprite_scale_ = 0.0;
};

// The quiet screens' background: deep indigo to night, out-of-focus city lights, light rain.
class NightBackdrop : public lf::CanvasItem {
  public:
    explicit NightBackdrop(std::string name = "backdrop", unsigned seed = 31);
    void set_size(lf::Vec2 s);
};

}  // namespace lanefall
