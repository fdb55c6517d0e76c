// The volume sliders' panel.
#include "game/records/volume_sliders.hpp"
#include "game/lang/lang.hpp"

#include <cmath>

#include "engine/canvas/palette.hpp"

namespace lanefall {

namespace {

// These widths fill the panel exactly: 32 + 140 + 16 + 420 + 16 + 88 + 32 = 744, and three rows
// with two gaps give 32 + 3 * 48 + 2 * 16 + 32 = 240. Changing one means changing kSize in the
// header too.
constexpr double kPad = 32;
constexpr double kRowHeight = 48;
constexpr double kRowGap = 16;
constexpr double kCaptionWidth = 140;
constexpr double kSliderWidth = 420;
constexpr double kSliderHeight = 36;
constexpr double kValueWidth = 88;
constexpr double kGap = 16;

lf::TextStyle caption_style() {
    lf::TextStyle s;
    s.size = 26;
    s.color = lf::palette::text;
    s.v_align = lf::VAlign::Center;
    s.letter_spacing = 2;
    return s;
}

lf::TextStyle value_style() {
    lf::TextStyle s;
    s.size = 24;
    s.color = lf::palette::text_dim;
    s.h_align = lf::HAlign::Right;
    s.v_align = lf::VAlign::Center;
    s.tabular_digits = true;  // the numbers must not jitter while a slider is dragged
    return s;
}

}  // namespace

std::string volume_caption(std::string_view bus) {
    const std::optional<lf::Bus> b = lf::bus_named(bus);
    if (!b) return std::string(bus);
    switch (*b) {
        case lf::Bus::Master:
            return tr("主音量");
        case lf::Bus::Sfx:
            return tr("音效");
        case lf::Bus::Music:
            return tr("音乐");
    }
    // Reached only if the bus matches no case above; it then shows its own name, like an unknown
    // one.
    return std::string(bus);
}

std::string volume_percent_text(const VolumeSlider& slider) {
    if (slider.disabled()) return "—";
    // Rounded, not cut off: a bus can hand back 0.3499999999999999 for 0.35, which must read 35%,
    // not 34%.
    return std::to_string(std::lround(slider.value() * 100.0)) + "%";
}

VolumeSliderPanel::VolumeSliderPanel() : lf::Panel(kName, kSize) {
    master = add_row(VolumeSlider::master(), 0);
    h_scroll_bar_2 = add_row(VolumeSlider::h_scroll_bar_2(), 1);
    h_scroll_bar_3 = add_row(VolumeSlider::h_scroll_bar_3(), 2);
}

VolumeSlider* VolumeSliderPanel::add_row(std::unique_ptr<VolumeSlider> owned, int row) {
    // Row 1 starts at 32 + 1 * (48 + 16) = 96.
    const double y = kPad + row * (kRowHeight + kRowGap);
    // Copied while `owned` still holds the slider; the move below empties it, and the value label
    // needs the name after that.
    const std::string name = owned->name();

    auto* caption = add<lf::Label>(name + "_label", volume_caption(owned->bus), caption_style());
    caption->set_rect({{kPad, y}, {kCaptionWidth, kRowHeight}});

    auto* slider = static_cast<VolumeSlider*>(add_child(std::move(owned)));
    const double slider_x = kPad + kCaptionWidth + kGap;
    // Centred in the taller row: (48 - 36) / 2 = 6 below its top.
    slider->set_rect(
        {{slider_x, y + (kRowHeight - kSliderHeight) / 2}, {kSliderWidth, kSliderHeight}});

    // Stays empty until on_enter() or the first value change fills it.
    auto* value = add<lf::Label>(name + "_value", std::string(), value_style());
    value->set_rect({{slider_x + kSliderWidth + kGap, y}, {kValueWidth, kRowHeight}});
    // The signal's number is ignored and the slider read again, so a disabled one still gets its
    // dash.
    slider->value_changed.connect(
        value, [value, slider](double) { value->set_text(volume_percent_text(*slider)); });
    return slider;
}

void VolumeSliderPanel::on_enter() {
    refresh_labels();
}

void VolumeSliderPanel::refresh_labels() {
    for (VolumeSlider* s : {master, h_scroll_bar_2, h_scroll_bar_3}) {
        // The name must match the one add_row() builds; a label not found is skipped silently.
        if (auto* value = find_as<lf::Label>(s->name() + "_value"))
            value->set_text(volume_percent_text(*s));
    }
}

VolumeSliderPanel* add_volume_sliders(lf::Node& parent, lf::Vec2 at) {
    auto* panel = parent.add<VolumeSliderPanel>();
    panel->set_position(at);
    return panel;
}

}  // namespace lanefall
