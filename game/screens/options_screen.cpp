#include "game/screens/options_screen.hpp"

#include "engine/audio/stream_player.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_map.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/paths.hpp"
#include "engine/ui/button.hpp"
#include "engine/ui/slider.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/records/volume_sliders.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using lf::Vec2;

OptionsScreen::OptionsScreen(const lf::Assets& assets)
    : lf::Container("options"), assets_(assets) {}

void OptionsScreen::on_enter() {
    const Vec2 visible = tree()->service<lf::Canvas>().visible_size();
    set_size(visible);
    add<lf::ColorRect>("backdrop", visible, lf::palette::night);
    auto* title = add<lf::Label>("title", "设置",
                                 lf::TextStyle{.size = 48,
                                               .color = lf::palette::text,
                                               .v_align = lf::VAlign::Center,
                                               .letter_spacing = 6});
    title->set_rect({{90, 60}, {600, 80}});
    add_volume_sliders(*this, {90, 190});
    back_button = add<lf::Button>("back_button", "返回");
    back_button->set_rect({{90, 480}, {200, 60}});
    back_button->set_focus_mode(lf::FocusMode::All);
    back_button->button_down.connect(this, &OptionsScreen::_on_back_button_down);
    auto* calibrate = add<lf::Button>("calibration_button", "校准");
    calibrate->set_rect({{310, 480}, {200, 60}});
    calibrate->set_focus_mode(lf::FocusMode::All);
    calibrate->button_down.connect(this, [this] { tree()->change_screen(screen_id::calibration); });

    std::string error;
    auto stream = lf::VorbisStream::load(assets_.path(content::options_music), &error);
    if (!stream) lf::log_error("%s", error.c_str());
    music = add<lf::StreamPlayer>("music", stream);
    music->set_bus("MUSIC");
    music->set_loop(true);

    // Entry steps: interface sounds once the controls are ready, the reveal, the music.
    if (auto* sm = SoundManager::of(this)) sm->setup_ui_sounds(this);
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_show();
    music->play();
    if (auto* first = find_descendant("master")) {
        if (auto* slider = dynamic_cast<lf::Slider*>(first)) slider->grab_focus();
    }
}

void OptionsScreen::_on_back_button_down() {
    tree()->change_screen(screen_id::start);
}

void OptionsScreen::input(lf::InputEvent& e) {
    if (e.is_action_pressed(lf::action::ui_cancel)) {
        e.handled = true;
        _on_back_button_down();
    }
}

}  // namespace lanefall
