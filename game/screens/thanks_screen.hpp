// The thanks screen: the game's credits — who made it, its own songs and pictures, and every
// library and font it uses with its licence — scrolled by keys, wheel and gamepad when they do
// not fit; a light sweeps over it once on entry.
#pragma once

#include <vector>

#include "engine/core/handle.hpp"
#include "engine/ui/widgets.hpp"

namespace lf {
class ColorRect;
}

namespace lanefall {

class NightBackdrop;
class WipeOverlay;
class MenuButton;

class ThanksScreen : public lf::Container {
  public:
    // One arrow press or wheel notch, and one page key, in canvas units.
    static constexpr double kLineStep = 64.0;

    ThanksScreen();

    // Entry: the reveal. No music and no interface sounds.
    void on_enter() override;
    void input(lf::InputEvent& e) override;
    void update(double dt) override;

    void _on_back_button_down();

    // How far the credits are scrolled: 0 at the top, up to max_scroll().
    double scroll() const { return scroll_; }
    // Where the scroll is heading; keys and wheel move this, the view follows it smoothly.
    double scroll_target() const { return target_; }
    double max_scroll() const;
    void scroll_by(double units);
    void scroll_to(double units);

    MenuButton* back_button() const { return back_button_.get(); }
    WipeOverlay* wipe() const { return wipe_.get(); }
    // The first line of each section's heading, for tests that look where things are.
    lf::Container* body() const { return body_.get(); }

  private:
    struct Line {
        lf::Handle<lf::Label> label;
        double y, h;  // in the body's coordinates
    };

    void build();
    void layout();
    void place();
    lf::Label* add_line(std::string text, double x, double width, double& y, double size,
                        lf::Color color, lf::HAlign align, double spacing = 0,
                        double line_height = 0);

    lf::Handle<NightBackdrop> backdrop_;
    lf::Handle<lf::Container> header_;
    lf::Handle<lf::Container> body_;
    lf::Handle<lf::ColorRect> track_;
    lf::Handle<lf::ColorRect> thumb_;
    lf::Handle<MenuButton> back_button_;
    lf::Handle<lf::Label> hint_;
    lf::Handle<WipeOverlay> wipe_;
    std::vector<Line> lines_;
    double content_height_ = 0;
    lf::Rect viewport_;
    double scroll_ = 0, target_ = 0;
};

}  // namespace lanefall
