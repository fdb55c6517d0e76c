/*
 * Implements the simple display controls, which hold a little state and draw it in local
 * coordinates from their size at the time of drawing. Label, ProgressBar and ImageRect let the
 * pointer through, while Panel keeps the default filter and stops it. Sizes come from the caller,
 * from a default or, for an image without a usable size, from its texture.
 */
#include "engine/ui/widgets.hpp"

#include <algorithm>
#include <cmath>

#include "engine/canvas/canvas.hpp"

namespace lf {

Label::Label(std::string name, std::string text, TextStyle style)
    : Control(std::move(name)), text_(std::move(text)), style_(style) {
    set_mouse_filter(MouseFilter::Ignore);
}

void Label::set_text(std::string t) {
    if (t == text_) return;
    text_ = std::move(t);
    ask_ahead_from(*this, text_, style_);
}

// Text given to the constructor first reaches ask_ahead_from here, as the constructor does not
// call it.
void Label::on_enter() {
    Control::on_enter();
    ask_ahead_from(*this, text_, style_);
}

// Outside a tree there is no canvas to ask, so the size is an estimate at scale 1. A label fitted
// before it enters the tree may therefore need fitting again.
Vec2 Label::text_size() const {
    if (tree()) return tree()->service<Canvas>().measure(text_, style_);
    EstimatedGlyphs estimate;
    return measure_text(estimate, text_, style_, 1.0);
}

ProgressBar::ProgressBar(std::string name) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
    set_size({320, 14});
}

void ProgressBar::set_value(double v) {
    // Infinity gives an empty bar, not a full one.
    value_ = std::isfinite(v) ? std::clamp(v, 0.0, 1.0) : 0.0;
}

void ProgressBar::draw(DrawContext& ctx) const {
    const Vec2 s = size();
    // The radius stops at half the shorter side: a bar 4 high gets 2 in place of the default 6.
    const double r = std::min(radius_, std::min(s.x, s.y) / 2);
    ctx.rect({{0, 0}, s}, back_, r, palette::panel_edge, 1.0);
    if (value_ <= 0) return;
    Rect f{{0, 0}, s};
    switch (direction_) {
        case FillDirection::LeftToRight:
            f.size.x = s.x * value_;
            break;
        case FillDirection::RightToLeft:
            f.size.x = s.x * value_;
            // At width 320 and value 0.25 the fill is 80 wide and starts at 240, so it stays
            // against the right edge.
            f.pos.x = s.x - f.size.x;
            break;
        case FillDirection::TopToBottom:
            f.size.y = s.y * value_;
            break;
        case FillDirection::BottomToTop:
            f.size.y = s.y * value_;
            f.pos.y = s.y - f.size.y;
            break;
    }
    ctx.rect(f, fill_, r);
}

Panel::Panel(std::string name, Vec2 size) : Control(std::move(name)) {
    set_size(size);
}

ImageRect::ImageRect(std::string name, TextureRef texture) : Control(std::move(name)) {
    set_mouse_filter(MouseFilter::Ignore);
    set_texture(std::move(texture));
}

void ImageRect::set_texture(TextureRef t) {
    texture_ = std::move(t);
    // One missing side is enough for both to be taken from the texture. A control that already has
    // a size keeps it when the texture changes.
    if (texture_ && (size().x <= 0 || size().y <= 0)) set_size(texture_->size());
}

void ImageRect::draw(DrawContext& ctx) const {
    if (!texture_) return;
    const Vec2 s = size();
    const Vec2 t = texture_->size();
    // The scale factors below divide by the texture's sides, and the covering case divides by the
    // factor itself.
    if (s.x <= 0 || s.y <= 0 || t.x <= 0 || t.y <= 0) return;
    switch (stretch_) {
        case Stretch::Scale:
            ctx.image(*texture_, {{0, 0}, s});
            return;
        case Stretch::Keep:
            ctx.image(*texture_, {{0, 0}, t});
            return;
        case Stretch::KeepCentered:
            // A texture larger than the rectangle gets a negative offset and spills over evenly on
            // opposite sides.
            ctx.image(*texture_, {(s - t) * 0.5, t});
            return;
        case Stretch::KeepAspectCentered: {
            // A 100 by 100 texture in a 200 by 100 rectangle gets k = 1 and is drawn at (50, 0).
            const double k = std::min(s.x / t.x, s.y / t.y);
            ctx.image(*texture_, {(s - t * k) * 0.5, t * k});
            return;
        }
        case Stretch::KeepAspectCovered: {
            // Show the middle of the texture with the rectangle's proportions.
            const double k = std::max(s.x / t.x, s.y / t.y);
            // The same texture and rectangle give k = 2 here, so 100 by 50 of the texture is
            // shown, starting at (0, 25).
            const Vec2 shown = s / k;
            ctx.image(*texture_, {{0, 0}, s}, {}, {(t - shown) * 0.5, shown});
            return;
        }
    }
}

}  // namespace lf
