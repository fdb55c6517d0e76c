/*
 * Turns pointer and accept-key events into button signals and draws two kinds of button.
 * BaseButton keeps one press at a time: held_ says it is down, by_key_ what began it, and a
 * release from the other source is ignored. Button and ImageButton add the drawing, chosen from
 * this state together with hover, focus and disabling.
 */
#include "engine/ui/button.hpp"

#include "engine/canvas/palette.hpp"
#include "engine/input/input_map.hpp"

namespace lf {

BaseButton::BaseButton(std::string name) : Control(std::move(name)) {
    set_focus_mode(FocusMode::All);
}

void BaseButton::pointer_down(Vec2) {
    if (held_) return;
    held_ = true;
    by_key_ = false;
    button_down.emit();
}

void BaseButton::pointer_up(Vec2, bool inside) {
    if (!held_ || by_key_) return;
    held_ = false;
    // A handler of button_up may delete this button; the handle then tests false and `pressed` is
    // not touched.
    auto self = handle();
    button_up.emit();
    if (inside && self) pressed.emit();
}

bool BaseButton::key_input(const InputEvent& e) {
    if (!e.has_action(action::ui_accept)) return false;
    if (e.pressed) {
        // Repeats of a held key are consumed without a second button_down.
        if (!e.echo && !held_) {
            held_ = true;
            by_key_ = true;
            button_down.emit();
        }
        return true;
    }
    if (held_ && by_key_) {
        held_ = false;
        by_key_ = false;
        auto self = handle();
        button_up.emit();
        if (self) pressed.emit();
    }
    return true;
}

void BaseButton::activate() {
    if (held_ || disabled()) return;
    auto self = handle();
    button_down.emit();
    if (self) button_up.emit();
    if (self) pressed.emit();
}

// No signal is sent, and the release that follows finds held_ false and does nothing.
void BaseButton::cancel_press() {
    held_ = false;
    by_key_ = false;
}

Button::Button(std::string name, std::string caption)
    : BaseButton(std::move(name)), caption_(std::move(caption)) {
    set_size({220, 60});
    style_.size = 26;
    style_.h_align = HAlign::Center;
    style_.v_align = VAlign::Center;
    style_.letter_spacing = 1.0;
}

void Button::draw(DrawContext& ctx) const {
    const Rect r{{0, 0}, size()};
    Color fill = palette::panel;
    Color edge = palette::panel_edge;
    Color text = style_.color;
    const Look l = look();
    if (l == Look::Disabled) {
        fill = fill.with_alpha(0.5f);
        text = palette::text_dim.with_alpha(0.6f);
    } else if (l == Look::Pressed) {
        fill = Color::hex(0x0A0D1C, 0.92f);
        edge = palette::cyan.with_alpha(0.9f);
    } else {
        // Focus: the accent edge and the ring; hover: a lighter fill and a plain edge.
        if (shows_hover(l)) fill = Color::hex(0x161C40, 0.9f);
        // Tested after hover, so with both at once the fill 0x202A5C replaces the hover fill
        // 0x161C40.
        if (shows_focus(l)) {
            fill = shows_hover(l) ? Color::hex(0x202A5C, 0.92f) : Color::hex(0x1A2250, 0.9f);
            edge = palette::cyan.with_alpha(0.75f);
        } else if (shows_hover(l)) {
            edge = Color(1, 1, 1, 0.3f);
        }
    }
    if (shows_focus(l)) draw_focus_ring(ctx, palette::panel_radius);
    ctx.rect(r, fill, palette::panel_radius, edge, palette::panel_edge_width);
    // A copy, so the colour for this state does not overwrite the one set through caption_style().
    TextStyle s = style_;
    s.color = text;
    ctx.text(caption_, s, r);
}

ImageButton::ImageButton(std::string name, TextureRef normal) : BaseButton(std::move(name)) {
    set_texture_normal(std::move(normal));
}

void ImageButton::set_texture_normal(TextureRef t) {
    normal_ = std::move(t);
    // Only an unset size is taken from the image: 0 by 0 with a 64 by 32 image becomes 64 by 32,
    // while 100 by 50 stays.
    if (normal_ && (size().x <= 0 || size().y <= 0)) set_size(normal_->size());
}

const Texture* ImageButton::current_texture() const {
    // A state without its own image falls through to the next, down to the normal one; that may be
    // null, and draw() then skips it.
    if (disabled() && disabled_tex_) return disabled_tex_.get();
    if (is_pressed() && pressed_tex_) return pressed_tex_.get();
    if (is_hovered() && hover_) return hover_.get();
    return normal_.get();
}

void ImageButton::draw(DrawContext& ctx) const {
    const Rect r{{0, 0}, size()};
    if (has_focus() && !focused_) draw_focus_ring(ctx, 8);
    if (const Texture* t = current_texture()) ctx.image(*t, r);
    if (has_focus() && focused_) ctx.image(*focused_, r);
}

}  // namespace lf
