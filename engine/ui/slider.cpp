/*
 * Keeps one number inside a range and turns drags, wheel notches and arrow keys into changes of
 * it. Each of these inputs ends in set_value, which passes the number through snapped and signals
 * only a real change. value_at and draw share the same geometry, with the knob's centre travelling
 * from one grabber radius inside one end to one radius inside the other, so the two must be
 * changed together.
 */
#include "engine/ui/slider.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/palette.hpp"
#include "engine/input/input_map.hpp"

namespace lf {

Slider::Slider(std::string name, Orientation o) : Control(std::move(name)), orientation_(o) {
    set_focus_mode(FocusMode::All);
    set_size(o == Orientation::Horizontal ? Vec2{320, 32} : Vec2{32, 240});
}

void Slider::set_range(double min, double max) {
    if (min > max) std::swap(min, max);
    min_ = min;
    max_ = max;
    set_value_no_signal(value_);
}

void Slider::set_step(double s) {
    step_ = std::max(s, 0.0);
    set_value_no_signal(value_);
}

// A range of 0 to 10 with step 3 gives a twentieth of 0.5, which rounds to zero steps; the max
// lifts it to 3, so that a key press still moves the value.
double Slider::key_step() const {
    if (key_step_ > 0) return key_step_;
    const double s = (max_ - min_) / 20.0;
    if (step_ <= 0) return s;
    return std::max(step_, std::round(s / step_) * step_);
}

double Slider::snapped(double v) const {
    // Infinity goes to the minimum as not-a-number does, even positive infinity.
    if (!std::isfinite(v)) v = min_;
    v = std::clamp(v, min_, max_);
    if (step_ > 0) {
        // Steps are counted from the minimum, not from zero: minimum 1 and step 2 allow 1, 3, 5.
        v = min_ + std::round((v - min_) / step_) * step_;
        // Twelve digits hide the binary noise of k * step (0.1 * 3 reads 0.3).
        v = std::round(v * 1e12) / 1e12;
        // Rounding can overshoot the end: in 0 to 1 with step 0.6, the value 1 rounds to two
        // steps, 1.2, and is brought back to 1.
        v = std::clamp(v, min_, max_);
    }
    return v;
}

void Slider::set_value(double v) {
    const double s = snapped(v);
    // Comparing after snapping keeps a drag within one step silent.
    if (s == value_) return;
    value_ = s;
    value_changed.emit(value_);
}

void Slider::set_value_no_signal(double v) {
    value_ = snapped(v);
}

double Slider::ratio() const {
    // A range of zero width would divide by zero, so it reads as 0.
    return max_ > min_ ? (value_ - min_) / (max_ - min_) : 0.0;
}

double Slider::grabber_radius() const {
    const double thick = orientation_ == Orientation::Horizontal ? size().y : size().x;
    return std::clamp(thick * 0.34, 6.0, 14.0);
}

double Slider::value_at(Vec2 local) const {
    const double r = grabber_radius();
    double t;
    if (orientation_ == Orientation::Horizontal) {
        // At 320 by 32 the radius is 10.88 and the span 298.24, so x = 160 gives t = 0.5.
        const double span = size().x - 2 * r;
        t = span > 0 ? (local.x - r) / span : 0.0;
    } else {
        const double span = size().y - 2 * r;
        // Local y grows downward while the value grows upward, hence the reversal.
        t = span > 0 ? 1.0 - (local.y - r) / span : 0.0;
    }
    return min_ + std::clamp(t, 0.0, 1.0) * (max_ - min_);
}

void Slider::pointer_down(Vec2 local) {
    dragging_ = true;
    set_value(value_at(local));
}

void Slider::pointer_drag(Vec2 local) {
    if (dragging_) set_value(value_at(local));
}

bool Slider::wheel(double steps) {
    // Just the sign of steps counts: a notch of 3 moves the value as far as a notch of 1.
    if (steps == 0) return false;
    set_value(value_ + (steps > 0 ? key_step() : -key_step()));
    return true;
}

bool Slider::key_input(const InputEvent& e) {
    if (!e.pressed) return false;
    const bool h = orientation_ == Orientation::Horizontal;
    int dir = 0;
    if (e.has_action(h ? action::ui_right : action::ui_up))
        dir = 1;
    else if (e.has_action(h ? action::ui_left : action::ui_down))
        dir = -1;
    // Arrows across the slider are left unused, so the manager can move the focus with them.
    // Arrows along it count as used even at the end of the range, which keeps the focus here.
    if (dir == 0) return false;
    set_value(value_ + dir * key_step());
    return true;
}

void Slider::draw(DrawContext& ctx) const {
    const bool h = orientation_ == Orientation::Horizontal;
    const double r = grabber_radius();
    const double track = 6.0;
    const Vec2 s = size();
    const double t = ratio();
    Rect full, fill;
    Vec2 knob;
    if (h) {
        full = {{r, (s.y - track) / 2}, {s.x - 2 * r, track}};
        fill = {full.pos, {full.size.x * t, track}};
        knob = {full.left() + full.size.x * t, s.y / 2};
    } else {
        full = {{(s.x - track) / 2, r}, {track, s.y - 2 * r}};
        // The fill is measured up from the bottom, matching the reversal in value_at.
        const double len = full.size.y * t;
        fill = {{full.left(), full.bottom() - len}, {track, len}};
        knob = {s.x / 2, full.bottom() - len};
    }
    // Focus (or a drag): the glow and the ring round the knob; hover: a plain light ring only.
    const Look l = look();
    const bool focus = shows_focus(l) || dragging_;
    const float dim = disabled() ? 0.45f : 1.0f;
    ctx.rect(full, Color(1, 1, 1, 0.14f * dim), track / 2, palette::panel_edge, 1.0);
    ctx.rect(fill, palette::cyan.with_alpha(dim), track / 2);
    if (focus) {
        ctx.rect({knob - Vec2{r + 6, r + 6}, {2 * r + 12, 2 * r + 12}},
                 palette::cyan.with_alpha(0.18f), r + 6);
        // The fill is transparent, so this draws the outline alone.
        ctx.rect({knob - Vec2{r + 3, r + 3}, {2 * r + 6, 2 * r + 6}}, {0, 0, 0, 0}, r + 3,
                 palette::cyan.with_alpha(0.9f), 2.0);
    } else if (shows_hover(l)) {
        ctx.rect({knob - Vec2{r + 3, r + 3}, {2 * r + 6, 2 * r + 6}}, {0, 0, 0, 0}, r + 3,
                 Color(1, 1, 1, 0.35f), 1.5);
    }
    // Under the pointer the knob grows a little, focused or not.
    const double k = shows_hover(l) ? r + 1.5 : r;
    ctx.rect({knob - Vec2{k, k}, {2 * k, 2 * k}}, palette::text.with_alpha(dim), k);
}

}  // namespace lf
