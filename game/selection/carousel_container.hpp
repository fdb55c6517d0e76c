// CarouselContainer: lays the cards of a selection screen out around the selected one, either in
// a straight row or on an ellipse, and glides them toward their places every frame.
#pragma once

#include "engine/canvas/canvas_item.hpp"
#include "engine/core/handle.hpp"
#include "engine/ui/control.hpp"

namespace lanefall {

class CarouselContainer : public lf::CanvasItem {
  public:
    static constexpr const char* kName = "CarouselContainer";

    CarouselContainer() : lf::CanvasItem(kName) {}

    // Tunables, each overridable per screen.
    double spacing = 20.0;             // row: gap between one card's right edge and the next's left
    bool wraparound_enable = false;    // true: ellipse; false: straight row
    double warparound_radius = 300.0;  // ellipse: horizontal semi-axis
    double warparound_height = 50.0;   // ellipse: vertical semi-axis
    double opacity_strength = 0.35;    // opacity lost per card of distance
    double scale_strength = 0.25;      // scale lost per card of distance
    double scale_min = 0.1;
    double smooth_speed = 6.5;  // per second
    int selected_index = 0;
    bool follow_button_focus = false;
    // The card container; its children are the cards, in order.
    lf::Handle<lf::Control> position_offset_node;

    // One card back or forward; the ends hold (no wrap-around).
    void _left();
    void _right();

    int card_count() const;
    lf::Control* card(int index) const;
    lf::Control* selected_card() const { return card(selected_index); }

    void update(double dt) override;

    // The targets at distance `d` (in cards) with these tunables.
    double target_scale(int d) const;
    double target_opacity(int d) const;
    static int layer_for(int d) { return d == 0 ? 1 : -d; }
    // Ellipse layout: where the centre of card `k` of `n` goes with `selected` chosen.
    lf::Vec2 ellipse_point(int k, int n, int selected) const;
};

}  // namespace lanefall
