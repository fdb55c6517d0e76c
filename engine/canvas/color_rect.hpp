// A coloured rectangle: plain, rounded with a light edge (a panel), or drawn by a material.
#pragma once

#include <memory>

#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/material.hpp"
#include "engine/canvas/palette.hpp"

namespace lf {

class ColorRect : public CanvasItem {
  public:
    explicit ColorRect(std::string name = "ColorRect", Vec2 size = {}, Color color = {})
        : CanvasItem(std::move(name)), size_(size), color_(color) {}

    // The panel look: #101428 at 85 %, rounded corners, a one-unit light edge.
    static std::unique_ptr<ColorRect> panel(std::string name, Vec2 size);

    Vec2 size() const { return size_; }
    void set_size(Vec2 s) { size_ = s; }
    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }
    double corner_radius() const { return radius_; }
    void set_corner_radius(double r) { radius_ = r; }
    Color edge_color() const { return edge_color_; }
    double edge_width() const { return edge_width_; }
    // A light edge drawn just inside the outline; width 0 turns it off.
    void set_edge(Color c, double width = 1.0) {
        edge_color_ = c;
        edge_width_ = width;
    }

    // When set, the material draws the rectangle instead of the plain fill.
    const std::shared_ptr<Material>& material() const { return material_; }
    void set_material(std::shared_ptr<Material> m) { material_ = std::move(m); }

    void draw(DrawContext& ctx) const override;

  private:
    Vec2 size_;
    Color color_;
    double radius_ = 0.0;
    Color edge_color_{0, 0, 0, 0};
    double edge_width_ = 0.0;
    std::shared_ptr<Material> material_;
};

}  // namespace lf
