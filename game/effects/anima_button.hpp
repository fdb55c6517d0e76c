// The animated image button: it grows while the pointer is over it and bounces when pressed.
#pragma once

#include <string>
#include <utility>

#include "engine/anim/tween.hpp"
#include "engine/ui/button.hpp"

namespace lanefall {

// The hover and press scale animations, for any kind of button. Each event starts a new tween
// whose steps run from the scale the button has when the step begins; a running tween is left
// alone, so two may overlap for a moment: while both run the newer one sets the scale, and the
// one that ends last leaves the final scale. What a press does belongs to the button's screen.
template <class ButtonKind>
class ScaleAnimated : public ButtonKind {
  public:
    static constexpr double kHoverSeconds = 0.1;
    static constexpr double kPressDownSeconds = 0.06;
    static constexpr double kPressUpSeconds = 0.12;

    template <class... A>
    explicit ScaleAnimated(A&&... args) : ButtonKind(std::forward<A>(args)...) {
        this->pointer_entered.connect(this, [this] { start({{hover_scale, kHoverSeconds}}); });
        this->pointer_exited.connect(this, [this] { start({{{1.0, 1.0}, kHoverSeconds}}); });
        this->pressed.connect(this, [this] {
            start({{pressed_scale, kPressDownSeconds}, {hover_scale, kPressUpSeconds}});
        });
    }

    // Per-instance targets; the durations are the same for every button.
    lf::Vec2 hover_scale{1.1, 1.1};
    lf::Vec2 pressed_scale{0.9, 0.9};

    void on_enter() override {
        ButtonKind::on_enter();
        if (pivot_set_) return;
        pivot_set_ = true;
        // From the size the button has once its creation frame is over; never updated after.
        this->tree()->call_deferred(this, [this] { this->set_pivot(this->size() * 0.5); });
    }

  private:
    struct Step {
        lf::Vec2 to;
        double seconds;
    };
    void start(std::initializer_list<Step> steps) {
        if (!this->tree()) return;
        auto tween = lf::create_tween(this);
        for (const Step& s : steps)
            tween->template property<lf::Vec2>([this] { return this->scale(); },
                                               [this](const lf::Vec2& v) { this->set_scale(v); },
                                               s.to, s.seconds, lf::Ease::SineInOut);
    }

    bool pivot_set_ = false;
};

// An image button with the scale animations; no interface sound, as for every image button.
class anima_button : public ScaleAnimated<lf::ImageButton> {
  public:
    explicit anima_button(std::string name = "anima_button", lf::TextureRef normal = nullptr)
        : ScaleAnimated<lf::ImageButton>(std::move(name), std::move(normal)) {}
};

}  // namespace lanefall
