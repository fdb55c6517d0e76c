// A polyline built at run time: points, width and colour, open or closed.
#pragma once

#include <vector>

#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/draw_list.hpp"

namespace lf {

// The setters only store values. draw() hands the current points, width, colour and closing flag
// to the context, so an edit shows the next time the element is drawn.
class Polyline : public CanvasItem {
  public:
    explicit Polyline(std::string name = "Polyline", std::vector<Vec2> points = {},
                      double width = 2.0, Color color = {})
        : CanvasItem(std::move(name)), points_(std::move(points)), width_(width), color_(color) {}

    // Refers to the live list; adding or replacing points can invalidate iterators taken from it.
    const std::vector<Vec2>& points() const { return points_; }
    void set_points(std::vector<Vec2> p) { points_ = std::move(p); }
    void add_point(Vec2 p) { points_.push_back(p); }
    // An index past the end is ignored, so this cannot grow the line; add_point() does.
    void set_point(std::size_t i, Vec2 p) {
        if (i < points_.size()) points_[i] = p;
    }
    void clear_points() { points_.clear(); }
    std::size_t point_count() const { return points_.size(); }

    double width() const { return width_; }
    void set_width(double w) { width_ = w; }
    Color color() const { return color_; }
    void set_color(Color c) { color_ = c; }
    bool closed() const { return closed_; }
    void set_closed(bool c) { closed_ = c; }

    void draw(DrawContext& ctx) const override { ctx.polyline(points_, width_, color_, closed_); }

  private:
    std::vector<Vec2> points_;
    double width_;
    Color color_;
    bool closed_ = false;
};

}  // namespace lf
