// The simple controls: label, progress bar, panel, image element and plain container.
#pragma once

#include <string>

#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/canvas/texture.hpp"
#include "engine/ui/control.hpp"

namespace lf {

// Holds other controls and draws nothing; the pointer passes through it.
class Container : public Control {
  public:
    explicit Container(std::string name = "Container") : Control(std::move(name)) {
        set_mouse_filter(MouseFilter::Ignore);
    }
};

// Text in the control's rectangle, aligned by its style; the pointer passes through it.
class Label : public Control {
  public:
    explicit Label(std::string name = "Label", std::string text = {}, TextStyle style = {});

    const std::string& text() const { return text_; }
    void set_text(std::string t);
    TextStyle& style() { return style_; }
    const TextStyle& style() const { return style_; }
    void set_style(const TextStyle& s) { style_ = s; }
    // The text's own size at the current scale.
    Vec2 text_size() const;
    // Sizes the label to its text.
    void fit_to_text() { set_size(text_size()); }

    void draw(DrawContext& ctx) const override { ctx.text(text_, style_, {{0, 0}, size()}); }
    void on_enter() override;

  private:
    std::string text_;
    TextStyle style_;
};

// One line of text filling `rect` of `parent`, centred vertically: how screens place their text.
inline Label* add_label(Node& parent, std::string name, std::string text, Rect rect, double size,
                        Color color, HAlign align = HAlign::Left, Color shadow = {0, 0, 0, 0}) {
    auto* l = parent.add<Label>(std::move(name), std::move(text),
                                TextStyle{.size = size,
                                          .color = color,
                                          .h_align = align,
                                          .v_align = VAlign::Center,
                                          .shadow = shadow});
    l->set_rect(rect);
    return l;
}

enum class FillDirection { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

// A bar filled to its value, 0 (empty) to 1 (full).
class ProgressBar : public Control {
  public:
    explicit ProgressBar(std::string name = "ProgressBar");

    double value() const { return value_; }
    // Clamped to 0..1; not-a-number reads as 0.
    void set_value(double v);
    Color fill_color() const { return fill_; }
    void set_fill_color(Color c) { fill_ = c; }
    Color back_color() const { return back_; }
    void set_back_color(Color c) { back_ = c; }
    FillDirection direction() const { return direction_; }
    void set_direction(FillDirection d) { direction_ = d; }
    double corner_radius() const { return radius_; }
    void set_corner_radius(double r) { radius_ = r; }

    void draw(DrawContext& ctx) const override;

  private:
    double value_ = 0.0;
    Color fill_ = palette::cyan;
    Color back_ = palette::panel;
    FillDirection direction_ = FillDirection::LeftToRight;
    double radius_ = 6.0;
};

// A panel in the game's look; it takes the pointer so that what lies behind stays untouched.
class Panel : public Control {
  public:
    explicit Panel(std::string name = "Panel", Vec2 size = {});

    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }
    double corner_radius() const { return radius_; }
    void set_corner_radius(double r) { radius_ = r; }
    void set_edge(Color c, double width = 1.0) {
        edge_ = c;
        edge_width_ = width;
    }

    void draw(DrawContext& ctx) const override {
        ctx.rect({{0, 0}, size()}, color_, radius_, edge_, edge_width_);
    }

  private:
    Color color_ = palette::panel;
    double radius_ = palette::panel_radius;
    Color edge_ = palette::panel_edge;
    double edge_width_ = palette::panel_edge_width;
};

enum class Stretch {
    Scale,               // fills the rectangle, proportions ignored
    Keep,                // own size, from the top-left
    KeepCentered,        // own size, centred
    KeepAspectCentered,  // as large as fits whole, centred
    KeepAspectCovered,   // covers the rectangle, centred, the overflow cut off
};

// An image element; the texture sets its size unless one is given.
class ImageRect : public Control {
  public:
    explicit ImageRect(std::string name = "Image", TextureRef texture = nullptr);

    const TextureRef& texture() const { return texture_; }
    void set_texture(TextureRef t);
    Stretch stretch() const { return stretch_; }
    void set_stretch(Stretch s) { stretch_ = s; }

    void draw(DrawContext& ctx) const override;

  private:
    TextureRef texture_;
    Stretch stretch_ = Stretch::Scale;
};

}  // namespace lf
