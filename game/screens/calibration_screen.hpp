// The calibration page: a steady click on the music bus; the player taps a lane key with it, and
// after enough taps the page shows how early or late the taps fall and keeps that as the audio
// offset (config.ini, [calibration]).
#pragma once

#include <vector>

#include "engine/core/handle.hpp"
#include "engine/ui/widgets.hpp"
#include "game/screens/tap_offset.hpp"

namespace lf {
class Button;
class ColorRect;
class StreamPlayer;
}  // namespace lf

namespace lanefall {

class NightBackdrop;

class CalibrationScreen : public lf::Container {
  public:
    static constexpr double kPeriod = 0.5;  // one click every half second
    static constexpr int kTapsNeeded = 16;

    CalibrationScreen();

    void on_enter() override;
    void input(lf::InputEvent& e) override;
    void update(double dt) override;

    // A lane key pressed with the click heard `position` seconds into the click track.
    void tap_at(double position);
    void _on_again_button_down();
    void _on_back_button_down();

    const std::vector<double>& taps() const { return taps_; }
    const TapSummary& result() const { return result_; }

    lf::Button* again_button = nullptr;
    lf::Button* back_button = nullptr;
    lf::StreamPlayer* click = nullptr;

  private:
    void show();
    void lay_out(lf::Vec2 visible);
    void place_tick(std::size_t i);

    std::vector<double> taps_;
    TapSummary result_;
    bool kept_ = false;
    lf::Handle<NightBackdrop> backdrop_;
    lf::Handle<lf::Container> header_;
    lf::Handle<lf::Panel> panel_;
    lf::Handle<lf::Label> status_;
    lf::Handle<lf::Label> figures_;
    lf::Handle<lf::ColorRect> pulse_;
    lf::Handle<lf::Label> hint_;
    std::vector<lf::Handle<lf::ColorRect>> ticks_;
};

}  // namespace lanefall
