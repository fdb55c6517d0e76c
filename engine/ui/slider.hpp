// Sliders over a range with a step: dragged with the pointer, moved with the arrow keys or wheel.
#pragma once

#include "engine/canvas/draw_list.hpp"
#include "engine/ui/control.hpp"

namespace lf {

enum class Orientation { Horizontal, Vertical };

class Slider : public Control {
  public:
    Slider(std::string name, Orientation o);

    Orientation orientation() const { return orientation_; }
    double min_value() const { return min_; }
    double max_value() const { return max_; }
    // A range the wrong way round is put the right way round; the value is kept inside it.
    void set_range(double min, double max);
    double step() const { return step_; }
    // Values snap to min + k * step; 0 allows any value.
    void set_step(double s);
    // One arrow press or wheel notch; a twentieth of the range (snapped to the step) unless set.
    double key_step() const;
    void set_key_step(double s) { key_step_ = s; }

    double value() const { return value_; }
    // Snapped and clamped; `value_changed` only when the value actually changes.
    void set_value(double v);
    // The same without the signal, for showing a stored value.
    void set_value_no_signal(double v);
    // Where the value sits, 0 at min and 1 at max.
    double ratio() const;

    Signal<Slider, double> value_changed{this};

    void draw(DrawContext& ctx) const override;

  protected:
    void pointer_down(Vec2 local) override;
    void pointer_drag(Vec2 local) override;
    void pointer_up(Vec2, bool) override { dragging_ = false; }
    bool wheel(double steps) override;
    bool key_input(const InputEvent& e) override;
    void cancel_press() override { dragging_ = false; }

  private:
    double snapped(double v) const;
    double value_at(Vec2 local) const;
    double grabber_radius() const;

    Orientation orientation_;
    double min_ = 0.0, max_ = 1.0, step_ = 0.01, key_step_ = 0.0;
    double value_ = 0.0;
    bool dragging_ = false;
};

class HSlider : public Slider {
  public:
    explicit HSlider(std::string name = "HSlider")
        : Slider(std::move(name), Orientation::Horizontal) {}
};

// Its value grows upward.
class VSlider : public Slider {
  public:
    explicit VSlider(std::string name = "VSlider")
        : Slider(std::move(name), Orientation::Vertical) {}
};

}  // namespace lf
