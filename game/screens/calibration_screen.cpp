#include "game/screens/calibration_screen.hpp"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "engine/audio/stream_player.hpp"
#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/input/input_map.hpp"
#include "engine/ui/button.hpp"
#include "game/records/world_scr.hpp"
#include "game/sound/sound_manager.hpp"
#include "game/transition/screen_ids.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using lf::Color;
using lf::Vec2;

namespace {

constexpr const char* kLeftLane = "a";
constexpr const char* kRightLane = "d";
constexpr double kMeterMs = 150.0;  // the meter spans this far early and late
constexpr double kMeterWidth = 600.0;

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
    add<lf::ColorRect>("backdrop", Vec2{4000, 4000}, lf::palette::night);
    add<lf::Label>("title", "校准",
                   lf::TextStyle{.size = 48, .color = lf::palette::text, .letter_spacing = 6});
    add<lf::Label>("hint", "听着滴答声，每一声都按一下车道键 A 或 D",
                   lf::TextStyle{.size = 24, .color = Color::hex(0xF2F4FF, 0.7f)});
    pulse_ = add<lf::ColorRect>("pulse", Vec2{90, 90}, Color::hex(0x35E0FF, 0.2f));
    pulse_->set_corner_radius(45);
    meter_ = add<lf::ColorRect>("meter", Vec2{kMeterWidth, 2}, Color(1, 1, 1, 0.25f));
    add<lf::ColorRect>("meter_centre", Vec2{2, 26}, lf::palette::gold);
    status_ = add<lf::Label>(
        "status", "",
        lf::TextStyle{.size = 26, .color = lf::palette::text, .h_align = lf::HAlign::Center});
    figures_ = add<lf::Label>(
        "figures", "",
        lf::TextStyle{.size = 30, .color = lf::palette::gold, .h_align = lf::HAlign::Center});
    again_button = add<lf::Button>("again_button", "重来");
    again_button->set_focus_mode(lf::FocusMode::All);
    again_button->button_down.connect(this, &CalibrationScreen::_on_again_button_down);
    back_button = add<lf::Button>("back_button", "返回");
    back_button->set_focus_mode(lf::FocusMode::All);
    back_button->button_down.connect(this, &CalibrationScreen::_on_back_button_down);

    click = add<lf::StreamPlayer>("click", click_track());
    click->set_bus("MUSIC");
    click->set_loop(true);

    lay_out(canvas.visible_size());
    canvas.view_changed.connect(this, [this, &canvas] { lay_out(canvas.visible_size()); });
    show();
    if (auto* sm = SoundManager::of(this)) sm->setup_ui_sounds(this);
    if (auto* layer = ZhuanchangWorld::of(this)) layer->play_show();
    click->play();
}

void CalibrationScreen::lay_out(Vec2 visible) {
    // Laid out on the 1280x720 base, kept centred in a taller or wider window.
    const double cx = visible.x / 2;
    const double dy = (visible.y - lf::ContentScale::kBase.y) / 2;
    find_as<lf::Label>("title")->set_rect({{cx - 550, 60 + dy}, {600, 80}});
    find_as<lf::Label>("hint")->set_rect({{cx - 550, 150 + dy}, {1100, 40}});
    pulse_->set_position({cx - 45, 230 + dy});
    meter_->set_position({cx - kMeterWidth / 2, 380 + dy});
    find_as<lf::ColorRect>("meter_centre")->set_position({cx - 1, 368 + dy});
    for (std::size_t i = 0; i < ticks_.size(); ++i)
        ticks_[i]->set_position(
            {cx + std::clamp(taps_[i] / kMeterMs, -1.0, 1.0) * kMeterWidth / 2 - 1.5, 370 + dy});
    status_->set_rect({{0, 420 + dy}, {visible.x, 40}});
    figures_->set_rect({{0, 470 + dy}, {visible.x, 50}});
    again_button->set_rect({{cx - 220, 570 + dy}, {200, 60}});
    back_button->set_rect({{cx + 20, 570 + dy}, {200, 60}});
}

void CalibrationScreen::update(double /*dt*/) {
    // The ring flashes with each click as it is heard, and fades before the next.
    const double phase = std::fmod(click->playback_position(), kPeriod);
    const float glow = static_cast<float>(std::exp(-phase / 0.09));
    pulse_->set_color(Color::hex(0x35E0FF, 0.15f + 0.75f * glow));
    pulse_->set_scale(Vec2{1.0 + 0.18 * glow, 1.0 + 0.18 * glow});
    pulse_->set_pivot({45, 45});
}

void CalibrationScreen::input(lf::InputEvent& e) {
    if (e.is_action_pressed(lf::action::ui_cancel)) {
        e.handled = true;
        _on_back_button_down();
        return;
    }
    if (e.is_action_pressed(kLeftLane) || e.is_action_pressed(kRightLane)) {
        e.handled = true;
        if (click && click->playback_moving()) tap_at(click->playback_position());
    }
}

void CalibrationScreen::tap_at(double position) {
    taps_.push_back(tap_distance_ms(position, kPeriod));
    auto* tick = add<lf::ColorRect>("tick", Vec2{3, 22}, lf::palette::text);
    ticks_.push_back(tick);
    result_ = summarise_taps(taps_);
    if (static_cast<int>(taps_.size()) >= kTapsNeeded) {
        // Kept at once, and again with every further tap: the page is its own save button.
        if (auto* world = WorldScr::of(this)) {
            world->calibration_offset_ms = std::round(result_.offset_ms * 10.0) / 10.0;
            world->save_config();
            kept_ = true;
        }
    }
    lay_out(tree()->service<lf::Canvas>().visible_size());
    show();
}

void CalibrationScreen::show() {
    const int n = static_cast<int>(taps_.size());
    if (n < kTapsNeeded) {
        status_->set_text("已按 " + std::to_string(n) + " / " + std::to_string(kTapsNeeded));
        if (auto* world = WorldScr::of(this); world && world->calibration_offset_ms && n == 0)
            figures_->set_text("当前音频偏移 " + signed_ms(*world->calibration_offset_ms));
        else
            figures_->set_text(n > 0 ? "偏差 " + signed_ms(result_.offset_ms) : "");
        return;
    }
    status_->set_text(kept_ ? "已保存为音频偏移，继续按可以再细调" : "偏移已算出");
    char spread[32];
    std::snprintf(spread, sizeof spread, "%.1f ms", result_.spread_ms);
    figures_->set_text("偏差 " + signed_ms(result_.offset_ms) + "   ·   离散 " + spread);
}

void CalibrationScreen::_on_again_button_down() {
    taps_.clear();
    for (lf::ColorRect* t : ticks_) t->queue_free();
    ticks_.clear();
    result_ = {};
    kept_ = false;
    show();
}

void CalibrationScreen::_on_back_button_down() {
    tree()->change_screen(screen_id::options);
}

}  // namespace lanefall
