/*
 * Draws a texture, or nothing without one, at a size worked out on every draw.
 */
#include "engine/canvas/sprite.hpp"

namespace lf {

Vec2 Sprite::size() const {
    // Both sides must be positive: 100 x 0 falls through to the region.
    if (size_.x > 0 && size_.y > 0) return size_;
    if (region_.size.x > 0 && region_.size.y > 0) return region_.size;
    return texture_ ? texture_->size() : Vec2{};
}

void Sprite::draw(DrawContext& ctx) const {
    if (!texture_) return;
    const Vec2 s = size();
    const Vec2 at = centered_ ? s * -0.5 : Vec2{};
    ctx.image(*texture_, {at, s}, {}, region_, blend_);
}

}  // namespace lf
