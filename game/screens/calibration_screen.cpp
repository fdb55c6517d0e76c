#include "game/screens/calibration_screen.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/audio/stream_player.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_map.hpp"
#include "engine/log/log.hpp"
#include "engine/ui/button.hpp"
#include "game/lang/lang.hpp"
#include "game/records/world_scr.hpp"
#include "game/screens/menu_button.hpp"
#include "game/screens/screen_art.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

namespace {

constexpr double kMeterMs = 150.0;  // the meter spans this far early and late
constexpr double kMeterWidth = 600.0;
constexpr Vec2 kPanelSize{760, 316};
constexpr double kBeatCentreY = 118;
constexpr double kRingRadius = 58;
constexpr double kPulseRadius = 45;
constexpr double kMeterY = 200;
constexpr double kGap = 36;
constexpr Vec2 kButtonSize{240, 62};
constexpr double kButtonGap = 24;

// One bar of the click track: a short bright blip at its start, then silence.
std::shared_ptr<lf::Sound> click_track() {
    const int frames = static_cast<int>(CalibrationScreen::kPeriod * lf::kSampleRate);
    std::vector<float> pcm(static_cast<std::size_t>(frames) * 2, 0.0f);
    for (int i = 0; i < 480; ++i) {
        const double t = static_cast<double>(i) / lf::kSampleRate;
        const auto v = static_cast<float>(0.45 * std::exp(-t / 0.004) *
                                          std::sin(2 * std::numbers::pi * 1760.0 * t));
        pcm[static_cast<std::size_t>(i) * 2] = pcm[static_cast<std::size_t>(i) * 2 + 1] = v;
    }
    return lf::Sound::from_stereo(std::move(pcm));
}

std::string signed_ms(double ms) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%+.1f ms", ms);
    return buf;
}

}  // namespace

CalibrationScreen::CalibrationScreen() : lf::Container("calibration") {}

void CalibrationScreen::on_enter() {
    auto& canvas = tree()->service<lf::Canvas>();
    backdrop_ = add<NightBackdrop>("backdrop", 53)->handle<NightBackdrop>();

    header_ =
        add_screen_header(*this, tr("校准"), "CALIBRATION", lf::palette::cyan.with_alpha(0.25f))
            ->handle<lf::Container>();

    // The panel: what to do, the beat, where the taps fall, and what they add up to.
    auto* panel = add<lf::Panel>("panel", kPanelSize);
    panel_ = panel->handle<lf::Panel>();
    const ControlSettings keys =
        WorldScr::of(this) ? WorldScr::of(this)->settings.controls : ControlSettings{};
    const std::string left = key_hint(keys, Binding::left), right = key_hint(keys, Binding::right);
    add_label(*panel, "hint", trf("听着滴答声，每一声都按一下车道键 {} 或 {}", {left, right}),
              {{0, 18}, {kPanelSize.x, 34}}, 22, lf::palette::text_dim, lf::HAlign::Center);
    auto* ring = panel->add<lf::ColorRect>("ring", Vec2{2 * kRingRadius, 2 * kRingRadius},
                                           Color(0, 0, 0, 0));
    ring->set_corner_radius(kRingRadius);
    ring->set_edge(lf::palette::cyan.with_alpha(0.35f), 2);
    ring->set_position({kPanelSize.x / 2 - kRingRadius, kBeatCentreY - kRingRadius});
    auto* pulse = panel->add<lf::ColorRect>("pulse", Vec2{2 * kPulseRadius, 2 * kPulseRadius},
                                            lf::palette::cyan.with_alpha(0.2f));
    pulse->set_corner_radius(kPulseRadius);
    pulse->set_pivot({kPulseRadius, kPulseRadius});
    pulse->set_position({kPanelSize.x / 2 - kPulseRadius, kBeatCentreY - kPulseRadius});
    pulse_ = pulse->handle<lf::ColorRect>();

    const double meter_x = (kPanelSize.x - kMeterWidth) / 2;
    auto* meter = panel->add<lf::ColorRect>("meter", Vec2{kMeterWidth, 2});
    meter->set_position({meter_x, kMeterY - 1});
    meter->set_material(gradient_material({{0.0, lf::palette::cyan.with_alpha(0.0f)},
                                           {0.5, lf::palette::text.with_alpha(0.35f)},
                                           {1.0, lf::palette::magenta.with_alpha(0.0f)}},
                                          false));
    auto* centre = panel->add<lf::ColorRect>("meter_centre", Vec2{2, 28}, lf::palette::gold);
    centre->set_position({kPanelSize.x / 2 - 1, kMeterY - 14});
    add_label(*panel, "early", tr("早"), {{meter_x - 48, kMeterY - 14}, {36, 28}}, 16,
              lf::palette::cyan.with_alpha(0.8f), lf::HAlign::Right);
    add_label(*panel, "late", tr("晚"), {{meter_x + kMeterWidth + 12, kMeterY - 14}, {36, 28}}, 16,
              lf::palette::magenta.with_alpha(0.8f));

    status_ = add_label(*panel, "status", "", {{0, 226}, {kPanelSize.x, 32}}, 22, lf::palette::text,
                        lf::HAlign::Center)
                  ->handle<lf::Label>();
    auto* figures = add_label(*panel, "figures", "", {{0, 260}, {kPanelSize.x, 42}}, 30,
                              lf::palette::gold, lf::HAlign::Center);
    figures->style().tabular_digits = true;  // the figures change with every tap
    figures->style().letter_spacing = 1;
    figures_ = figures->handle<lf::Label>();

    auto* again = add<MenuButton>("again_button", tr("重来"), "AGAIN", lf::palette::magenta);
    again->set_size(kButtonSize);
    again->button_down.connect(this, &CalibrationScreen::_on_again_button_down);
    again_button = again;
    auto* back = add<MenuButton>("back_button", tr("返回"), "BACK", lf::palette::cyan);
    back->set_size(kButtonSize);
    back->button_down.connect(this, &CalibrationScreen::_on_back_button_down);
    back_button = back;

    hint_ = add_label(*this, "keys",
                      trf("{} / {} 或点击  跟着敲击      ← →  选择      Enter  确认      Esc  返回",
                          {left, right}),
                      {}, 15, lf::palette::text_dim.with_alpha(0.7f), lf::HAlign::Center)
                ->handle<lf::Label>();

    click = add<lf::StreamPlayer>("click", click_track());
    click->set_bus(lf::Bus::Music);
    click->set_loop(true);

    lay_out(canvas.visible_size());
    canvas.view_changed.connect(this, [this, &canvas] { lay_out(canvas.visible_size()); });
    show();
    // The way back holds the focus, so Enter at the start never throws taps away; focused
    // before the sounds are hooked, so the page opens with only its click.
    back->grab_focus();
    if (auto* sm = SoundManager::of(this)) sm->setup_ui_sounds(this);
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_show();
    click->play();
}

void CalibrationScreen::lay_out(Vec2 visible) {
    set_size(visible);
    backdrop_->set_size(visible);
    // The heading, the panel and the buttons as one block in the middle of the window.
    const double block = kScreenHeaderHeight + kPanelSize.y + kGap + kButtonSize.y;
    const double top = std::max(36.0, std::round((visible.y - block) * 0.5 - 24));
    header_->set_position({std::round((visible.x - kScreenHeaderWidth) * 0.5), top});
    panel_->set_position({std::round((visible.x - kPanelSize.x) * 0.5), top + kScreenHeaderHeight});
    const double buttons_y = top + kScreenHeaderHeight + kPanelSize.y + kGap;
    const double row = 2 * kButtonSize.x + kButtonGap;
    const double x = std::round((visible.x - row) * 0.5);
    again_button->set_position({x, buttons_y});
    back_button->set_position({x + kButtonSize.x + kButtonGap, buttons_y});
    hint_->set_rect({{0, visible.y - 64}, {visible.x, 30}});
}

void CalibrationScreen::place_tick(std::size_t i) {
    const double at = std::clamp(taps_[i] / kMeterMs, -1.0, 1.0);
    ticks_[i]->set_position({kPanelSize.x / 2 + at * kMeterWidth / 2 - 1.5, kMeterY - 11});
}

void CalibrationScreen::update(double /*dt*/) {
    // The ring flashes with each click as it is heard, and fades before the next.
    const double phase = std::fmod(click->playback_position(), kPeriod);
    const float glow = static_cast<float>(std::exp(-phase / 0.09));
    pulse_->set_color(lf::palette::cyan.with_alpha(0.15f + 0.75f * glow));
    pulse_->set_scale(Vec2{1.0 + 0.18 * glow, 1.0 + 0.18 * glow});
}

void CalibrationScreen::input(lf::InputEvent& e) {
    if (e.is_action_pressed(lf::action::ui_cancel)) {
        e.handled = true;
        _on_back_button_down();
        return;
    }
    // A lane key, or a click anywhere the buttons are not, is a tap.
    const bool clicked = e.type == lf::InputType::PointerButton && e.pressed && e.button == 1;
    if (clicked || e.is_action_pressed(kLeftLane) || e.is_action_pressed(kRightLane)) {
        e.handled = true;
        // The click as heard when the tap happened: the frame reads the device as its span
        // ends, and the tap came that much of the span earlier.
        const lf::SceneTree* t = tree();
        const double back = (1.0 - t->frame_fraction(e)) * t->unsteered_dt();
        if (click && click->playback_moving()) tap_at(click->playback_position() - back);
    }
}

void CalibrationScreen::tap_at(double position) {
    taps_.push_back(tap_distance_ms(position, kPeriod));
    // Early taps lean to the cyan side, late ones to the magenta.
    const double d = taps_.back();
    lf::log_info("tap: offset_ms=%+.1f", d);
    auto* tick = panel_->add<lf::ColorRect>(
        "tick", Vec2{3, 22}, (d < 0 ? lf::palette::cyan : lf::palette::magenta).with_alpha(0.85f));
    ticks_.push_back(tick->handle<lf::ColorRect>());
    place_tick(ticks_.size() - 1);
    result_ = summarise_taps(taps_);
    if (static_cast<int>(taps_.size()) >= kTapsNeeded) {
        // Kept at once, and again with every further tap: the page is its own save button.
        if (auto* world = WorldScr::of(this)) {
            world->calibration_offset_ms = std::round(result_.offset_ms * 10.0) / 10.0;
            world->save_config();
            kept_ = true;
        }
    }
    show();
}

void CalibrationScreen::show() {
    const int n = static_cast<int>(taps_.size());
    // The count is a figure while it runs, then the line says what became of the result.
    status_->style().color = n < kTapsNeeded ? lf::palette::gold : lf::palette::text;
    if (n < kTapsNeeded) {
        status_->set_text(trf("已按 {} / {}", {std::to_string(n), std::to_string(kTapsNeeded)}));
        if (auto* world = WorldScr::of(this); world && world->calibration_offset_ms && n == 0)
            figures_->set_text(trf("当前音频偏移 {}", {signed_ms(*world->calibration_offset_ms)}));
        else
            figures_->set_text(n > 0 ? trf("偏差 {}", {signed_ms(result_.offset_ms)}) : "");
        return;
    }
    status_->set_text(kept_ ? tr("已保存为音频偏移，继续按可以再细调") : tr("偏移已算出"));
    char spread[32];
    std::snprintf(spread, sizeof spread, "%.1f ms", result_.spread_ms);
    figures_->set_text(trf("偏差 {}   ·   离散 {}", {signed_ms(result_.offset_ms), spread}));
}

void CalibrationScreen::_on_again_button_down() {
    taps_.clear();
    for (const auto& t : ticks_)
        if (t) t->queue_free();
    ticks_.clear();
    result_ = {};
    kept_ = false;
    show();
}

void CalibrationScreen::_on_back_button_down() {
    tree()->change_screen(screen_id::options);
}

}  // namespace lanefall
