// One frame's drawing as a flat list of shapes in canvas coordinates, in drawing order.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/canvas/text_layout.hpp"
#include "engine/canvas/texture.hpp"
#include "engine/math/math.hpp"

namespace lf {

class CanvasItem;

// Group: the commands that follow (`count` of them) are a flattened element's subtree, in the
// element's own coordinates and untinted; the group's `xform` and `color` apply to all of them.
enum class DrawKind : std::uint8_t { Rect, Image, Text, Polyline, Triangles, Group };
// Opaque: the source replaces what lies under it (for pictures known to have no alpha).
enum class BlendMode : std::uint8_t { Normal, Add, Opaque };

struct Vertex2D {
    Vec2 pos;
    Color color;
    Vec2 uv;  // 0..1 across the texture
};

struct DrawCmd {
    DrawKind kind = DrawKind::Rect;
    BlendMode blend = BlendMode::Normal;
    Transform2D xform;  // local to canvas coordinates
    Color color;        // the shape's colour with the inherited tint multiplied in
    const CanvasItem* source = nullptr;
    Rect rect;  // Rect: the rectangle; Image: destination; Text: the box aligned in
    Rect src;   // Image: source texels, empty for the whole texture
    const Texture* texture = nullptr;  // Image, Triangles
    float radius = 0;                  // Rect corners
    float edge_width = 0;              // Rect: light edge inside the outline
    Color edge_color{0, 0, 0, 0};
    float width = 1;                     // Polyline
    bool closed = false;                 // Polyline
    bool own_size = false;               // Group: made at the element's own size (CanvasItem)
    std::uint32_t first = 0, count = 0;  // into the list's points, vertices or text
    TextStyle style;                     // Text
};

class DrawList {
  public:
    std::vector<DrawCmd> commands;
    std::vector<Vec2> points;
    std::vector<Vertex2D> vertices;
    std::string text;

    void clear() {
        commands.clear();
        points.clear();
        vertices.clear();
        text.clear();
    }
    std::size_t size() const { return commands.size(); }
    std::string_view text_of(const DrawCmd& c) const {
        return std::string_view(text).substr(c.first, c.count);
    }
    std::span<const Vec2> points_of(const DrawCmd& c) const {
        return {points.data() + c.first, c.count};
    }
    std::span<const Vertex2D> vertices_of(const DrawCmd& c) const {
        return {vertices.data() + c.first, c.count};
    }
    // A hash of what `count` commands from `first` draw (not which element drew them): equal
    // for two subtrees that look the same, whatever their elements.
    std::uint64_t content_hash(std::size_t first, std::size_t count) const;
};

// What an element draws with: every shape gets the element's transform and tint.
class DrawContext {
  public:
    DrawContext(DrawList& list, const Transform2D& xform, Color tint, const CanvasItem* item)
        : list_(list), item_xform_(xform), xform_(xform), tint_(tint), item_(item) {}

    const Transform2D& transform() const { return xform_; }
    Color tint() const { return tint_; }
    // Shapes that follow are drawn through `local`, relative to the element.
    void set_local_transform(const Transform2D& local) { xform_ = item_xform_ * local; }

    // A filled rectangle, optionally with rounded corners and a light edge inside its outline.
    void rect(const Rect& r, Color fill, double radius = 0.0, Color edge = {0, 0, 0, 0},
              double edge_width = 0.0, BlendMode blend = BlendMode::Normal);
    // `src` in texels; an empty `src` takes the whole texture.
    void image(const Texture& texture, const Rect& dst, Color color = {}, Rect src = {},
               BlendMode blend = BlendMode::Normal);
    void text(std::string_view s, const TextStyle& style, const Rect& box);
    void polyline(std::span<const Vec2> points, double width, Color color, bool closed = false);
    // A triangle list in local coordinates; vertex colours are multiplied by the tint.
    void triangles(std::span<const Vertex2D> vertices, const Texture* texture = nullptr,
                   BlendMode blend = BlendMode::Normal);

  private:
    DrawCmd& push(DrawKind kind);

    DrawList& list_;
    Transform2D item_xform_;
    Transform2D xform_;
    Color tint_;
    const CanvasItem* item_;
};

}  // namespace lf
