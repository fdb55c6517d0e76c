// The volume sliders' look: a panel with one row per bus — name, slider, value in percent.
#pragma once

#include <string>
#include <string_view>

#include "engine/math/math.hpp"
#include "engine/ui/widgets.hpp"
#include "game/records/volume_slider.hpp"

namespace lanefall {

// The caption of a bus on screen: "主音量", "音效", "音乐"; another bus shows its own name.
std::string volume_caption(std::string_view bus);
// A slider's value as the player reads it: "50%"; "—" for a slider that controls nothing.
std::string volume_percent_text(const VolumeSlider& slider);

// The panel that holds the rows. Its entry step runs after its sliders have shown their volumes,
// so it is where the percent labels first read them.
class VolumeSliderPanel : public lf::Panel {
  public:
    static constexpr const char* kName = "volume_sliders";
    static constexpr lf::Vec2 kSize{744, 240};

    VolumeSliderPanel();

    VolumeSlider* master = nullptr;
    VolumeSlider* h_scroll_bar_2 = nullptr;
    VolumeSlider* h_scroll_bar_3 = nullptr;

    void on_enter() override;

  private:
    VolumeSlider* add_row(std::unique_ptr<VolumeSlider> slider, int row);
    void refresh_labels();
};

// Adds the panel under `parent` with its top-left corner at `at` and returns it. The sliders are
// found by their names below it: "volume_sliders/master", ".../h_scroll_bar_2",
// ".../h_scroll_bar_3"; each has "<name>_label" and "<name>_value" beside it.
VolumeSliderPanel* add_volume_sliders(lf::Node& parent, lf::Vec2 at);

}  // namespace lanefall
