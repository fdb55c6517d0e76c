// The options screen: the three volume sliders, its own music, and the way back.
#pragma once

#include "engine/core/handle.hpp"
#include "engine/ui/widgets.hpp"

namespace lf {
class Assets;
class StreamPlayer;
}  // namespace lf

namespace lanefall {

class MenuButton;
class NightBackdrop;
class VolumeSliderPanel;

class OptionsScreen : public lf::Container {
  public:
    explicit OptionsScreen(const lf::Assets& assets);

    // Entry: the interface sounds, the reveal, the music. It makes no sound of its own: the
    // master slider takes the focus before the sounds are hooked.
    void on_enter() override;
    void input(lf::InputEvent& e) override;
    void _on_back_button_down();

    MenuButton* back_button() const { return back_button_.get(); }
    lf::StreamPlayer* music() const { return music_.get(); }
    VolumeSliderPanel* sliders() const { return sliders_.get(); }

  private:
    void layout();

    const lf::Assets& assets_;
    lf::Handle<NightBackdrop> backdrop_;
    lf::Handle<lf::Container> header_;
    lf::Handle<VolumeSliderPanel> sliders_;
    lf::Handle<MenuButton> back_button_;
    lf::Handle<MenuButton> calibrate_button_;
    lf::Handle<MenuButton> gameplay_button_;
    lf::Handle<lf::Label> hint_;
    lf::Handle<lf::StreamPlayer> music_;
};

}  // namespace lanefall
