#include "game/screens/menu_button.hpp"

#include "engine/canvas/palette.hpp"
#include "game/lang/lang.hpp"

namespace lanefall {

MenuButton::MenuButton(std::string name, std::string caption, std::string latin, lf::Color accent)
    : ScaleAnimated<lf::Button>(std::move(name), std::move(caption)),
      // In English the caption says it already.
      latin_(english() ? std::string() : std::move(latin)),
      accent_(accent) {
    // Wide buttons need less growth than the image buttons' default to read as the same motion.
    hover_scale = {1.05, 1.05};
    pressed_scale = {0.96, 0.96};
    set_size({330, 62});
}

void MenuButton::draw(lf::DrawContext& ctx) const {
    const lf::Vec2 s = size();
    const lf::Rect r{{0, 0}, s};
    // Focus (what Enter presses) wears the accent edge and the halo; the pointer's hover only
    // lifts the fill and the edge, so a hovered button never looks like the focused one.
    const lf::Look look = this->look();
    const bool focus = lf::shows_focus(look);
    const bool hover = lf::shows_hover(look);
    const bool lit = focus || look == lf::Look::Pressed;
    constexpr double kRadius = 14;
    lf::Color fill = lf::Color::hex(0x0C1130, 0.62f);
    lf::Color edge = lf::Color::hex(0xC8D2FF, 0.16f);
    if (look == lf::Look::Pressed) {
        fill = lf::Color::hex(0x080B1A, 0.92f);
        edge = accent_.with_alpha(0.9f);
    } else if (focus) {
        fill = lf::Color::hex(hover ? 0x1E2858 : 0x18204E, 0.88f);
        edge = accent_.with_alpha(0.75f);
    } else if (hover) {
        fill = lf::Color::hex(0x131940, 0.78f);
        edge = lf::Color::hex(0xC8D2FF, 0.38f);
    }
    if (focus) {
        // A soft halo in the accent colour, wider than the button.
        const lf::Color clear{0, 0, 0, 0};
        ctx.rect({{-7, -7}, s + lf::Vec2{14, 14}}, clear, kRadius + 7, accent_.with_alpha(0.10f),
                 7.0);
        ctx.rect({{-3, -3}, s + lf::Vec2{6, 6}}, clear, kRadius + 3, accent_.with_alpha(0.18f),
                 3.0);
    }
    ctx.rect(r, fill, kRadius, edge, 1.0);
    ctx.rect({{20, s.y * 0.3}, {3, s.y * 0.4}},
             accent_.with_alpha(lit     ? 1.0f
                                : hover ? 0.8f
                                        : 0.55f),
             1.5);

    lf::TextStyle cap = caption_style();
    cap.size = 27;
    cap.letter_spacing = 8;
    cap.h_align = lf::HAlign::Left;
    cap.v_align = lf::VAlign::Center;
    cap.color = disabled() ? lf::palette::text_dim : lf::palette::text;
    ctx.text(caption(), cap, {{42, 0}, {s.x - 42, s.y}});

    lf::TextStyle small;
    small.size = 13;
    small.letter_spacing = 3;
    small.h_align = lf::HAlign::Right;
    small.v_align = lf::VAlign::Center;
    small.color = (lit ? accent_ : lf::palette::text_dim).with_alpha(lit ? 0.95f : 0.7f);
    ctx.text(latin_, small, {{0, 0}, {s.x - 26, s.y}});
}

}  // namespace lanefall
