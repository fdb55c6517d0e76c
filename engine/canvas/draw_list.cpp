// The draw context's shape calls.
#include "engine/canvas/draw_list.hpp"

namespace lf {

namespace {

// FNV-1a over the bytes of each value fed to it.
struct Hasher {
    std::uint64_t h = 0xcbf29ce484222325ull;
    void bytes(const void* p, std::size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ull;
    }
    // Hashes the raw bytes of a value, so it suits only types without padding; the overloads below
    // feed structs in member by member.
    template <class T>
    void operator()(const T& v) {
        bytes(&v, sizeof v);
    }
    void operator()(Vec2 v) { (*this)(v.x), (*this)(v.y); }
    void operator()(const Rect& r) { (*this)(r.pos), (*this)(r.size); }
    void operator()(Color c) { (*this)(c.r), (*this)(c.g), (*this)(c.b), (*this)(c.a); }
    void operator()(const Transform2D& t) {
        (*this)(t.a), (*this)(t.b), (*this)(t.c), (*this)(t.d), (*this)(t.tx), (*this)(t.ty);
    }
};

}  // namespace

// The range is cut off at the end of the list. Offsets into the shared points, vertices and text
// are left out and the data itself is hashed, so the same shapes at another place in the list hash
// alike.
std::uint64_t DrawList::content_hash(std::size_t first, std::size_t count) const {
    Hasher h;
    for (std::size_t i = first; i < first + count && i < commands.size(); ++i) {
        const DrawCmd& c = commands[i];
        h(c.kind), h(c.blend), h(c.xform), h(c.color), h(c.rect), h(c.src);
        // 0 stands for no texture.
        h(c.texture ? c.texture->id() : 0);
        h(c.radius), h(c.edge_width), h(c.edge_color), h(c.width), h(c.closed);
        switch (c.kind) {
            case DrawKind::Text: {
                const TextStyle& s = c.style;
                // The shadow is not needed here, as it is a text command of its own.
                h(s.size), h(s.color), h(s.h_align), h(s.v_align), h(s.line_spacing);
                h(s.letter_spacing), h(s.tabular_digits);
                const std::string_view t = text_of(c);
                // The length goes in ahead of the bytes, so where a text ends is part of the hash.
                h(t.size());
                h.bytes(t.data(), t.size());
                break;
            }
            case DrawKind::Polyline:
                for (Vec2 p : points_of(c)) h(p);
                break;
            case DrawKind::Triangles:
                for (const Vertex2D& v : vertices_of(c)) h(v.pos), h(v.color), h(v.uv);
                break;
            default:
                h(c.count);
                break;
        }
    }
    return h.h;
}

// The reference holds only until the next command is added, so callers fill it in at once.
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
    // A transparent fill is still drawn if it has a visible edge; only when neither would show is
    // the command left out.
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
    // Each call appends its own copy of the string. With 10 bytes already in the list, "Play" with
    // a visible shadow gives the shadow first = 10 and the text first = 14, both with count 4, in
    // bytes.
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
    // The shadow goes first so that the text lies over it.
    if (style.shadow.a > 0.f) emit(style.shadow * tint_, style.shadow_offset);
    emit(style.color * tint_, {});
}

void DrawContext::polyline(std::span<const Vec2> points, double width, Color color, bool closed) {
    const Color col = color * tint_;
    // A line needs two points, and one without width or opacity would not show.
    if (points.size() < 2 || col.a <= 0.f || width <= 0.0) return;
    DrawCmd& c = push(DrawKind::Polyline);
    c.color = col;
    c.width = static_cast<float>(width);
    // Only a flag: the first point is not repeated at the end of the stored points.
    c.closed = closed;
    c.first = static_cast<std::uint32_t>(list_.points.size());
    c.count = static_cast<std::uint32_t>(points.size());
    list_.points.insert(list_.points.end(), points.begin(), points.end());
}

void DrawContext::triangles(std::span<const Vertex2D> vertices, const Texture* texture,
                            BlendMode blend) {
    if (vertices.size() < 3 || tint_.a <= 0.f) return;
    DrawCmd& c = push(DrawKind::Triangles);
    // The vertices keep their own colours and the tint travels in the command, so the two are
    // still to be multiplied when it is drawn.
    c.color = tint_;
    c.texture = texture;
    c.blend = blend;
    c.first = static_cast<std::uint32_t>(list_.vertices.size());
    // Rounds down to whole triangles: 8 vertices give 8 / 3 * 3 = 6, and the last two are not
    // copied.
    c.count = static_cast<std::uint32_t>(vertices.size() / 3 * 3);
    list_.vertices.insert(list_.vertices.end(), vertices.begin(), vertices.begin() + c.count);
}

}  // namespace lf
