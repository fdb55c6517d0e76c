// 2D elements: position, rotation in degrees, scale about a pivot, an opacity tint for the
// subtree, a drawing order among siblings, and visibility. Layers group elements for drawing.
#pragma once

#include "engine/core/node.hpp"
#include "engine/math/math.hpp"

namespace lf {

class CanvasLayer;
class DrawContext;

class CanvasItem : public Node {
  public:
    explicit CanvasItem(std::string name = {}) : Node(std::move(name)) {}

    Vec2 position() const { return position_; }
    void set_position(Vec2 p) { position_ = p; }
    double rotation_degrees() const { return rotation_; }
    void set_rotation_degrees(double d) { rotation_ = d; }
    Vec2 scale() const { return scale_; }
    void set_scale(Vec2 s) { scale_ = s; }
    Vec2 pivot() const { return pivot_; }
    void set_pivot(Vec2 p) { pivot_ = p; }

    // Multiplies into this element and everything drawn inside it.
    Color modulate() const { return modulate_; }
    void set_modulate(Color c) { modulate_ = c; }
    double opacity() const { return modulate_.a; }
    void set_opacity(double a) { modulate_.a = static_cast<float>(a); }

    // Higher draws over lower among siblings; equal values keep child order.
    int z_index() const { return z_index_; }
    void set_z_index(int z) { z_index_ = z; }

    bool visible() const { return visible_; }
    void set_visible(bool v) { visible_ = v; }
    void show() { visible_ = true; }
    void hide() { visible_ = false; }
    // Flattened: the renderer draws this element and its subtree once into a picture of their
    // own and shows that while nothing in it changes (shapes, texts, colours, the element's scale
    // and rotation on screen); moving it or fading it costs nothing. For static groups such as
    // backgrounds, lanes and frames: a subtree that changes every frame is drawn twice instead.
    // The picture fades as a whole; tinted brighter than white, the subtree is drawn in place.
    bool flattened() const { return flattened_; }
    void set_flattened(bool on) { flattened_ = on; }
    // Flattened at its own size: while the element's scale or rotation on screen changes (a
    // card that a carousel scales), a picture made at another size is drawn through them
    // instead of a new one each frame; once they settle, one is made at that size and copied
    // 1:1. The picture is not cut to the window: for elements about the window's size or
    // smaller.
    bool flattened_at_own_size() const { return flattened_ && own_size_; }
    void set_flattened_at_own_size(bool on) { flattened_ = own_size_ = on; }

    // Visible, and every element above it up to its layer visible too.
    bool is_visible_in_tree() const;

    Transform2D local_transform() const {
        return Transform2D::element(position_, rotation_, scale_, pivot_);
    }
    // Up to the nearest layer; canvas coordinates are those of the 1280x720 base area.
    Transform2D global_transform() const;
    Vec2 global_position() const { return global_transform().apply(Vec2{}); }
    Color global_modulate() const;
    CanvasLayer* layer() const;

    // Emits this element's own shapes in its local coordinates; children draw themselves after.
    virtual void draw(DrawContext& /*ctx*/) const {}

  private:
    Vec2 position_;
    double rotation_ = 0.0;
    Vec2 scale_{1.0, 1.0};
    Vec2 pivot_;
    Color modulate_;
    int z_index_ = 0;
    bool visible_ = true;
    bool flattened_ = false;
    bool own_size_ = false;
};

// A numbered drawing layer: layers draw in the order of their number, whatever the tree order.
class CanvasLayer : public Node {
  public:
    explicit CanvasLayer(std::string name = {}, int layer = 0)
        : Node(std::move(name)), layer_(layer) {}
    int layer() const { return layer_; }
    void set_layer(int l) { layer_ = l; }
    bool visible() const { return visible_; }
    void set_visible(bool v) { visible_ = v; }

  private:
    int layer_;
    bool visible_ = true;
};

}  // namespace lf
