/*
 * Draws a rectangle from the element's local origin, through its material if it has one, otherwise
 * as a plain fill with optional corners and edge.
 */
#include "engine/canvas/color_rect.hpp"

namespace lf {

std::unique_ptr<ColorRect> ColorRect::panel(std::string name, Vec2 size) {
    auto r = std::make_unique<ColorRect>(std::move(name), size, palette::panel);
    r->set_corner_radius(palette::panel_radius);
    r->set_edge(palette::panel_edge, palette::panel_edge_width);
    return r;
}

void ColorRect::draw(DrawContext& ctx) const {
    const Rect r{{0, 0}, size_};
    // The material gets no corner radius or edge.
    if (material_) {
        material_->draw(ctx, r, color_);
        return;
    }
    ctx.rect(r, color_, radius_, edge_color_, edge_width_);
}

}  // namespace lf
