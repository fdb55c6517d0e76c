// The draw context's shape calls.
#include "engine/canvas/draw_list.hpp"

namespace lf {

DrawCmd& DrawContext::push(DrawKind kind) {
    DrawCmd& c = list_.commands.emplace_back();
    c.kind = kind;
    c.xform = xform_;
    c.source = item_;
    return c;
}

void DrawContext::rect(const Rect& r, Color fill, double radius, Color edge, double edge_width,
                       BlendMode blend) {
    const Color f = fill * tint_;
    const Color e = edge * tint_;
    if (f.a <= 0.f && (e.a <= 0.f || edge_width <= 0.0)) return;
    DrawCmd& c = push(DrawKind::Rect);
    c.rect = r;
    c.color = f;
    c.radius = static_cast<float>(radius);
    c.edge_color = e;
    c.edge_width = e.a > 0.f ? static_cast<float>(edge_width) : 0.f;
    c.blend = blend;
}

void DrawContext::image(const Texture& texture, const Rect& dst, Color color, Rect src,
                        BlendMode blend) {
    const Color col = color * tint_;
    if (col.a <= 0.f) return;
    DrawCmd& c = push(DrawKind::Image);
    c.texture = &texture;
    c.rect = dst;
    c.src = src;
    c.color = col;
    c.blend = blend;
}

void DrawContext::text(std::string_view s, const TextStyle& style, const Rect& box) {
    if (s.empty()) return;
    auto emit = [&](Color col, Vec2 offset) {
        if (col.a <= 0.f) return;
        DrawCmd& c = push(DrawKind::Text);
        c.rect = {box.pos + offset, box.size};
        c.color = col;
        c.style = style;
        c.first = static_cast<std::uint32_t>(list_.text.size());
        c.count = static_cast<std::uint32_t>(s.size());
        list_.text.append(s);
    };
    if (style.shadow.a > 0.f) emit(style.shadow * tint_, style.shadow_offset);
    emit(style.color * tint_, {});
}

void DrawContext::polyline(std::span<const Vec2> points, double width, Color color, bool closed) {
    const Color col = color * tint_;
    if (points.size() < 2 || col.a <= 0.f || width <= 0.0) return;
    DrawCmd& c = push(DrawKind::Polyline);
    c.color = col;
    c.width = static_cast<float>(width);
    c.closed = closed;
    c.first = static_cast<std::uint32_t>(list_.points.size());
    c.count = static_cast<std::uint32_t>(points.size());
    list_.points.insert(list_.points.end(), points.begin(), points.end());
}

void DrawContext::triangles(std::span<const Vertex2D> vertices, const Texture* texture,
                            BlendMode blend) {
    if (vertices.size() < 3 || tint_.a <= 0.f) return;
    DrawCmd& c = push(DrawKind::Triangles);
    c.color = tint_;
    c.texture = texture;
    c.blend = blend;
    c.first = static_cast<std::uint32_t>(list_.vertices.size());
    c.count = static_cast<std::uint32_t>(vertices.size() / 3 * 3);
    list_.vertices.insert(list_.vertices.end(), vertices.begin(), vertices.begin() + c.count);
}

}  // namespace lf
