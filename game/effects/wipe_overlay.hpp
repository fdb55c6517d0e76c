// The wipe overlay: a colour rectangle whose shader's `progress` runs once to 1 when it is made.
#pragma once

#include <memory>
#include <string>

#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/material.hpp"

namespace lanefall {

// Draws a soft band of light that sweeps diagonally across the rectangle as `progress` goes
// from 0 to 1, leaving a faint glow behind; at 1 the band has left and only the glow remains.
// Before 0 nothing is drawn.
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

  private:
    std::shared_ptr<lf::ShaderMaterial> material_;
    bool started_ = false;
};

}  // namespace lanefall
