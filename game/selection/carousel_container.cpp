/*
 * Each frame, places, scales, fades and layers the cards by their distance from the selected
 * index. The step methods or a card's focus move that index, and update() clamps it to the cards
 * present before using it. In the row, cards take exact places and their container slides; on the
 * ellipse, the cards glide and the container's x settles toward 0.
 */
#include "game/selection/carousel_container.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace lanefall {

using lf::Vec2;

int CarouselContainer::card_count() const {
    const lf::Control* box = position_offset_node.get();
    return box ? static_cast<int>(box->child_count()) : 0;
}

lf::Control* CarouselContainer::card(int index) const {
    const lf::Control* box = position_offset_node.get();
    if (!box || index < 0) return nullptr;
    return dynamic_cast<lf::Control*>(box->child(static_cast<std::size_t>(index)));
}

void CarouselContainer::_left() {
    --selected_index;
    if (selected_index < 0) ++selected_index;
}

void CarouselContainer::_right() {
    ++selected_index;
    if (selected_index > card_count() - 1) --selected_index;
}

// With strength 0.25 and minimum 0.1, distances 0, 1 and 4 give 1, 0.75 and 0.1. The minimum is
// capped at 1 because std::clamp needs its low bound no higher than its high one.
double CarouselContainer::target_scale(int d) const {
    const double lo = std::min(scale_min, 1.0);
    return std::clamp(1.0 - scale_strength * d, lo, 1.0);
}

double CarouselContainer::target_opacity(int d) const {
    return std::clamp(1.0 - opacity_strength * d, 0.0, 1.0);
}

// The selected card lands on (0, 0). With 5 cards, radius 300 and height 50, the next one is at
// angle pi/2, (300, -50), and the one after at pi, (0, -100); anything farther is clamped there.
Vec2 CarouselContainer::ellipse_point(int k, int n, int selected) const {
    const double r = std::max(1.0, (n - 1) / 2.0);
    const double a = std::clamp((k - selected) / r, -1.0, 1.0) * std::numbers::pi;
    return {std::sin(a) * warparound_radius, std::cos(a) * warparound_height - warparound_height};
}

void CarouselContainer::update(double dt) {
    lf::Control* box = position_offset_node.get();
    if (!box || box->child_count() == 0) return;
    const int n = static_cast<int>(box->child_count());
    selected_index = std::clamp(selected_index, 0, n - 1);
    const double w = smooth_speed * dt;
    const auto smooth = [w](double v, double t) { return v + (t - v) * w; };

    std::vector<double> xs(static_cast<std::size_t>(n), 0.0);
    double x = 0.0;
    double prev_width = 0.0;
    for (int k = 0; k < n; ++k) {
        auto* c = dynamic_cast<lf::Control*>(box->child(static_cast<std::size_t>(k)));
        if (!c) continue;
        const Vec2 size = c->size();
        const int d = std::abs(k - selected_index);
        if (wraparound_enable) {
            const Vec2 target = ellipse_point(k, n, selected_index) - size * 0.5;
            const Vec2 p = c->position();
            c->set_position({smooth(p.x, target.x), smooth(p.y, target.y)});
        } else {
            if (k > 0) x += prev_width + spacing;
            c->set_position({x, -size.y / 2});
        }
        xs[static_cast<std::size_t>(k)] = x;
        prev_width = size.x;
        c->set_pivot(size * 0.5);
        const double s = target_scale(d);
        const Vec2 sc = c->scale();
        c->set_scale({smooth(sc.x, s), smooth(sc.y, s)});
        c->set_opacity(smooth(c->opacity(), target_opacity(d)));
        c->set_z_index(layer_for(d));
        // Cards up to k follow the new index on the next update; later cards and the slide below
        // use it now.
        if (follow_button_focus && c->has_focus()) selected_index = k;
    }

    const Vec2 offset = box->position();
    double target = 0.0;
    if (!wraparound_enable) {
        const lf::Control* sel = card(selected_index);
        // Brings the selected centre to the origin: index 1 of 448-wide cards spaced by 20 gives
        // -(468 + 224) = -692.
        target = -(xs[static_cast<std::size_t>(selected_index)] + (sel ? sel->size().x / 2 : 0.0));
    }
    box->set_position({smooth(offset.x, target), offset.y});
}

}  // namespace lanefall
