// VolumeSlider: a horizontal slider bound to one audio bus; every move sets the bus and saves.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "engine/audio/bus_layout.hpp"
#include "engine/ui/slider.hpp"

namespace lanefall {

// Shows its bus's volume as a linear factor (0 to 1, in steps of 0.01). On entry it shows the
// current volume quietly; from then on every change of value sets the bus through SoundManager
// and rewrites config.ini through WorldScr, one write per step of a drag or key press.
//
// A slider with nothing to control — its bus is not in the mixer's layout, or the tree has no
// SoundManager — is disabled rather than pointed at another bus: it takes no input, no focus and
// makes no sound, and `bus_index` stays -1.
class VolumeSlider : public lf::HSlider {
  public:
    static constexpr double kStep = 0.01;

    // `name` is the slider's name on its screen; `bus` the name of the bus it controls.
    VolumeSlider(std::string name, std::string bus);

    // The three sliders of the options screen with their default buses.
    static std::unique_ptr<VolumeSlider> master();          // "master", bus "Master"
    static std::unique_ptr<VolumeSlider> h_scroll_bar_2();  // "h_scroll_bar_2", bus "SFX"
    static std::unique_ptr<VolumeSlider> h_scroll_bar_3();  // "h_scroll_bar_3", bus "MUSIC"

    // Tunable before the slider joins the tree: the name of its bus (lf::bus_name), exactly.
    std::string bus;
    // The index of `bus` in the mixer's layout, found when the slider first joins the tree (the
    // layout is the tree's, so it cannot be known sooner); -1 before that and for an unknown bus.
    int bus_index = -1;

    // Finds the bus, shows its volume, then hooks the value to the bus and the settings file.
    void on_enter() override;

  private:
    void on_value_changed(double v);

    bool resolved_ = false;
    std::optional<lf::Bus> bus_;  // `bus` as found on entry
};

}  // namespace lanefall
