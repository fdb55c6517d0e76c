// An image element: a texture drawn at its own size or stretched, optionally a region of it.
#pragma once

#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/texture.hpp"

namespace lf {

class Sprite : public CanvasItem {
  public:
    explicit Sprite(std::string name = "Sprite", TextureRef texture = nullptr)
        : CanvasItem(std::move(name)), texture_(std::move(texture)) {}

    const TextureRef& texture() const { return texture_; }
    void set_texture(TextureRef t) { texture_ = std::move(t); }

    // The drawn size: the region's (or texture's) own unless set.
    Vec2 size() const;
    void set_size(Vec2 s) { size_ = s; }
    // Texels to show; empty shows the whole texture.
    Rect region() const { return region_; }
    void set_region(Rect r) { region_ = r; }
    // Centred on the element's origin instead of hanging from it.
    bool centered() const { return centered_; }
    void set_centered(bool c) { centered_ = c; }
    BlendMode blend() const { return blend_; }
    void set_blend(BlendMode b) { blend_ = b; }

    void draw(DrawContext& ctx) const override;

  private:
    TextureRef texture_;
    Vec2 size_;
    Rect region_;
    bool centered_ = false;
    BlendMode blend_ = BlendMode::Normal;
};

}  // namespace lf
