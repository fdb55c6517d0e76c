/*
 * Builds the options page from a backdrop, a heading, the volume sliders, three buttons, a hint
 * and a music player, and places them for the window's visible size. on_enter makes the children
 * and keeps a handle to each; layout reads those handles without checking them, so it may run only
 * once they are set. Focus, interface sounds, the reveal and the music follow in that order. The
 * back button and the cancel action share one way back to the start screen.
 */
#include "game/screens/options_screen.hpp"

#include <cmath>

#include "engine/audio/stream_player.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_map.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/paths.hpp"
#include "engine/ui/widgets.hpp"
#include "game/catalogue/catalogue.hpp"
#include "game/lang/lang.hpp"
#include "game/records/volume_sliders.hpp"
#include "game/screens/menu_button.hpp"
#include "game/screens/screen_art.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using lf::Vec2;

namespace {

constexpr double kGap = 40;
// All three buttons take this size and layout works out both rows from it, so a change here moves
// them together.
constexpr Vec2 kBackSize{290, 62};
constexpr double kButtonGap = 16;

}  // namespace

OptionsScreen::OptionsScreen(const lf::Assets& assets)
    : lf::Container("options"), assets_(assets) {}

void OptionsScreen::on_enter() {
    backdrop_ = add<NightBackdrop>("backdrop", 47)->handle<NightBackdrop>();

    header_ = add_screen_header(*this, tr("设置"), "OPTIONS", lf::palette::cyan.with_alpha(0.25f))
                  ->handle<lf::Container>();

    sliders_ = add_volume_sliders(*this, {})->handle<VolumeSliderPanel>();

    // The calibration page: the player taps along with a click to measure the audio offset.
    auto* calibrate =
        add<MenuButton>("calibration_button", tr("校准"), "CALIBRATE", lf::palette::magenta);
    calibrate->set_size(kBackSize);
    calibrate->button_down.connect(this, [this] { tree()->change_screen(screen_id::calibration); });
    calibrate_button_ = calibrate->handle<MenuButton>();
    auto* gameplay =
        add<MenuButton>("gameplay_button", tr("游戏设置"), "GAMEPLAY", lf::palette::gold);
    gameplay->set_size(kBackSize);
    gameplay->button_down.connect(this, [this] { tree()->change_screen(screen_id::gameplay); });
    gameplay_button_ = gameplay->handle<MenuButton>();
    auto* back = add<MenuButton>("back_button", tr("返回"), "BACK", lf::palette::cyan);
    back->set_size(kBackSize);
    back->button_down.connect(this, &OptionsScreen::_on_back_button_down);
    back_button_ = back->handle<MenuButton>();

    hint_ = add_label(*this, "hint", tr("↑ ↓  选择      ← →  调节      Esc  返回"), {}, 15,
                      lf::palette::text_dim.with_alpha(0.7f), lf::HAlign::Center)
                ->handle<lf::Label>();

    std::string error;
    // A failed load is logged and the page still opens: the player is added either way, with a
    // null stream in that case.
    auto stream = lf::VorbisStream::load(assets_.path(content::options_music), &error);
    if (!stream) lf::log_error("%s", error.c_str());
    auto* music = add<lf::StreamPlayer>("music", stream);
    music->set_bus(lf::Bus::Music);
    music->set_loop(true);
    music_ = music->handle<lf::StreamPlayer>();

    layout();
    // The visible size can change while the page is open, and each change places everything again.
    tree()->service<lf::Canvas>().view_changed.connect(this, [this] { layout(); });

    // The first slider is where the keys start; focused before the sounds are hooked, so the
    // screen opens in silence.
    if (VolumeSlider* master = sliders_->master; master && !master->disabled())
        master->grab_focus();
    else
        back->grab_focus();

    // Entry steps: interface sounds once the controls are ready, the reveal, the music.
    if (auto* sm = SoundManager::of(this)) sm->setup_ui_sounds(this);
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_show();
    music->play();
}

// Works out every position afresh from the visible size, so running it twice in a row changes
// nothing.
void OptionsScreen::layout() {
    const Vec2 v = tree()->service<lf::Canvas>().visible_size();
    set_size(v);
    backdrop_->set_size(v);
    // The heading, the panel and the way back as one block in the middle of the window.
    const Vec2 panel = VolumeSliderPanel::kSize;
    // Below the panel come 40 + 62 + 16 + 62 = 180 units: the gap, then two button rows with their
    // own gap between. The block sits 24 units above the middle, but its top is held at 36 or
    // more, which keeps the heading in view in a low window.
    const double block = kScreenHeaderHeight + panel.y + kGap + 2 * kBackSize.y + kButtonGap;
    // Gameplay and calibration side by side, the way back under them.
    const double top = std::max(36.0, std::round((v.y - block) * 0.5 - 24));
    header_->set_position({std::round((v.x - kScreenHeaderWidth) * 0.5), top});
    sliders_->set_position({std::round((v.x - panel.x) * 0.5), top + kScreenHeaderHeight});
    const double x = std::round((v.x - kBackSize.x) * 0.5);
    const double buttons_y = top + kScreenHeaderHeight + panel.y + kGap;
    // The pair is 2 * 290 + 16 = 596 wide: in a window 1280 wide it starts at 342, the second
    // button at 648, and the single back button at 495.
    const double pair = std::round((v.x - 2 * kBackSize.x - kButtonGap) * 0.5);
    gameplay_button_->set_position({pair, buttons_y});
    calibrate_button_->set_position({pair + kBackSize.x + kButtonGap, buttons_y});
    back_button_->set_position({x, buttons_y + kBackSize.y + kButtonGap});
    // Tied to the window's bottom edge and not to the block above.
    hint_->set_rect({{0, v.y - 64}, {v.x, 30}});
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
