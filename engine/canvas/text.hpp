// A run of text on the canvas, aligned inside an optional box.
#pragma once

#include <string>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/draw_list.hpp"

namespace lf {

class Text : public CanvasItem {
  public:
    explicit Text(std::string name = "Text", std::string text = {}, TextStyle style = {})
        : CanvasItem(std::move(name)), text_(std::move(text)), style_(style) {}

    const std::string& text() const { return text_; }
    void set_text(std::string t) {
        if (t == text_) return;
        text_ = std::move(t);
        ask_ahead_from(*this, text_, style_);
    }
    const TextStyle& style() const { return style_; }
    TextStyle& style() { return style_; }
    void set_style(const TextStyle& s) { style_ = s; }
    // The box the alignment works in; zero puts the text's top-left at the origin.
    Vec2 box_size() const { return box_; }
    void set_box_size(Vec2 b) { box_ = b; }

    void draw(DrawContext& ctx) const override { ctx.text(text_, style_, {{0, 0}, box_}); }
    void on_enter() override { ask_ahead_from(*this, text_, style_); }

  private:
    std::string text_;
    TextStyle style_;
    Vec2 box_;
};

}  // namespace lf
