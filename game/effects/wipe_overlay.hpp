// The wipe overlay: a colour rectangle whose shader's `progress` runs once to 1 when it is made.
#pragma once

#include <memory>
#include <string>

#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/material.hpp"

namespace lanefall {

// Draws a soft band of light that sweeps diagonally across the rectangle as `progress` goes
// from 0 to 1; at 1 the band has left. Before 0 nothing is drawn. The band is a picture painted
// once at the material's "pixels_per_unit" (1 unless set) and laid in pieces on whole pixels, so a
// software renderer adds it to the screen unscaled.
void wipe_light_shader(const lf::ShaderMaterial& m, lf::DrawContext& ctx, const lf::Rect& r,
                       lf::Color color);

class WipeOverlay : public lf::ColorRect {
  public:
    // The same for every overlay.
    static constexpr double duration = 1.0;

    // `color` tints the light; the material starts at progress 0 unless it is set before entry.
    WipeOverlay(std::string name, lf::Vec2 size, lf::Color color);

    lf::ShaderMaterial& shader() const { return *material_; }

    // Starts the one run of `progress`, from the value the material holds now to 1, at a
    // constant rate; afterwards the overlay stays as the shader draws it at 1.
    void on_enter() override;
    // Keeps the material's "pixels_per_unit" at the window's scale.
    void update(double dt) override;

  private:
    std::shared_ptr<lf::ShaderMaterial> material_;
    bool started_ = false;
};

}  // namespace lanefall
