// Tessellation: convex shapes and strokes get a one-pixel fringe that fades to transparent, so
// rotated and rounded edges look smooth on renderers that do not anti-alias.
#include "engine/canvas/tessellator.hpp"

#include <algorithm>
#include <cmath>

namespace lf {

namespace {

constexpr double kFringe = 0.5;  // half the anti-aliasing band, pixels

// Rounds to the nearest step, so 0.5 gives 128. The clamp keeps the cast in range when colours go
// outside 0..1.
std::uint8_t to8(float v) {
    return static_cast<std::uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// Square root of the area scale: a uniform 2x gives 2, and so does a 4 x 1 stretch. Mirroring does
// not change it.
double det_scale(const Transform2D& t) {
    return std::sqrt(std::abs(t.a * t.d - t.b * t.c));
}

// A vector too short to have a direction gives zero instead of dividing by almost nothing;
// outline_normals() looks for that zero to recognise empty edges.
Vec2 normalized(Vec2 v) {
    const double l = v.length();
    return l > 1e-12 ? v / l : Vec2{};
}

double dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

// Straight-alpha "a over b".
Color over(Color a, Color b) {
    // An edge of alpha 0.22 over a fill of 0.85 gives 0.22 + 0.85 * 0.78 = 0.883. The channels are
    // divided by this to stay straight-alpha, hence the early return at zero.
    const float out_a = a.a + b.a * (1 - a.a);
    if (out_a <= 0) return {0, 0, 0, 0};
    auto ch = [&](float x, float y) { return (x * a.a + y * b.a * (1 - a.a)) / out_a; };
    return {ch(a.r, b.r), ch(a.g, b.g), ch(a.b, b.b), out_a};
}

// Compacts the list in place. Each point is compared with the last one kept, not with its input
// neighbour, so a run of tiny steps still yields a point once they add up. A closed line also
// loses tail points that repeat the first. What is left has no zero-length segments, which would
// have no direction to build a stroke from.
void drop_duplicates(std::vector<Vec2>& pts, bool closed) {
    auto same = [](Vec2 a, Vec2 b) {
        return std::abs(a.x - b.x) < 1e-3 && std::abs(a.y - b.y) < 1e-3;
    };
    std::size_t w = 0;
    for (std::size_t i = 0; i < pts.size(); ++i)
        if (w == 0 || !same(pts[i], pts[w - 1])) pts[w++] = pts[i];
    pts.resize(w);
    if (closed)
        while (pts.size() > 1 && same(pts.front(), pts.back())) pts.pop_back();
}

// Segments per quarter circle. A 12-pixel radius gives a step of about 0.204 rad, and 1.571 /
// 0.204 rounds up to 8.
int corner_segments(double radius_px) {
    if (radius_px <= 0.5) return 1;
    // Chord error under a quarter pixel.
    const double step = std::acos(std::max(0.0, 1.0 - 0.25 / radius_px));
    return std::clamp(static_cast<int>(std::ceil((kPi / 2) / step)), 2, 24);
}

}  // namespace

// Writes 4 * (segments + 1) points, clockwise on screen from the top of the top-right corner;
// fill_rounded() depends on this layout. The count does not depend on the radius: at zero the
// points of a corner just coincide, so two outlines made with equal segments can be paired by
// index. `segments` must be at least 1, since the angle is divided by it.
void rounded_outline(const Rect& r, double radius, int segments, std::vector<Vec2>& out) {
    out.clear();
    radius = std::clamp(radius, 0.0, std::min(r.size.x, r.size.y) / 2);
    const Vec2 centres[4] = {{r.right() - radius, r.top() + radius},
                             {r.right() - radius, r.bottom() - radius},
                             {r.left() + radius, r.bottom() - radius},
                             {r.left() + radius, r.top() + radius}};
    for (int k = 0; k < 4; ++k) {
        const double start = -kPi / 2 + k * (kPi / 2);
        for (int s = 0; s <= segments; ++s) {
            const double a = start + (kPi / 2) * s / segments;
            out.push_back(centres[k] + Vec2{std::cos(a), std::sin(a)} * radius);
        }
    }
}

// Tessellates a whole list for the window, replacing what `out` held. mesh_ points at `out` only
// during the call, and everything that adds geometry writes through it. The frame counter advances
// before any layout is looked up, because layouts are stamped with it and dropped by it.
void Tessellator::run(const DrawList& list, const ContentScale& view, GlyphSource& glyphs,
                      Mesh& out) {
    out.clear();
    mesh_ = &out;
    glyphs_ = &glyphs;
    clip_ = {{0, 0}, view.window};
    ++frame_;
    ask_ahead(list, view.scale);
    emit(list, 0, list.commands.size(), view.transform(), Color{}, view.scale);
    mesh_ = nullptr;
    // Layouts not drawn for a few seconds go; a label shown on and off keeps its own.
    if (frame_ % 256 == 0)
        std::erase_if(layouts_cache_,
                      [this](const auto& kv) { return frame_ - kv.second.used > 256; });
}

// Tessellates part of a list with the caller's own transform. The clip is made huge so that no
// text is culled, and the frame counter stands still, so layouts do not age. It overwrites mesh_
// and clip_, so it must not be called on this object while run() is under way, for instance from
// the group handler.
void Tessellator::run_range(const DrawList& list, std::size_t first, std::size_t count,
                            const Transform2D& to_pixels, double scale, GlyphSource& glyphs,
                            Mesh& out) {
    out.clear();
    mesh_ = &out;
    glyphs_ = &glyphs;
    clip_ = {{-1e9, -1e9}, {2e9, 2e9}};
    const std::size_t end = std::min(first + count, list.commands.size());
    // A `first` beyond the list becomes an empty range instead of reading past the end.
    emit(list, std::min(first, end), end, to_pixels, Color{}, scale);
    mesh_ = nullptr;
}

// Walks the commands in order, which is also the drawing order. A group's children follow it
// directly in the list; its transform and colour are passed down by recursion, so each command's
// own transform is relative to its group.
void Tessellator::emit(const DrawList& list, std::size_t first, std::size_t end,
                       const Transform2D& base, Color tint, double scale) {
    const bool tinted = !(tint == Color{});
    for (std::size_t i = first; i < end; ++i) {
        const DrawCmd& cmd = list.commands[i];
        const Transform2D xf = base * cmd.xform;
        if (cmd.kind == DrawKind::Group) {
            // The count includes nested descendants, as the whole run is skipped below. It is
            // capped to the range: a group at index 4 in a range ending at 7 has at most 2.
            const std::size_t n = std::min<std::size_t>(cmd.count, end - i - 1);
            const Color t = tint * cmd.color;
            // A handler that returns true has taken over the group, and its children are not
            // emitted here. They are skipped either way, or they would be drawn a second time
            // without the group's transform.
            if (!group_handler_ || !group_handler_(list, cmd, xf, t))
                emit(list, i + 1, i + 1 + n, xf, t, scale);
            i += n;
            continue;
        }
        // Declared outside the branch because `c` may point at it throughout the switch. Untinted
        // commands are used in place, without a copy.
        DrawCmd copy;
        const DrawCmd* c = &cmd;
        if (tinted) {
            copy = cmd;
            copy.color = cmd.color * tint;
            copy.edge_color = cmd.edge_color * tint;
            c = &copy;
        }
        switch (c->kind) {
            case DrawKind::Rect:
                rect(*c, xf);
                break;
            case DrawKind::Image:
                image(*c, xf);
                break;
            case DrawKind::Text:
                text(list, *c, xf, scale);
                break;
            case DrawKind::Polyline:
                polyline(list, *c, xf);
                break;
            case DrawKind::Triangles:
                triangles(list, *c, xf);
                break;
            case DrawKind::Group:
                break;
        }
    }
}

// Adds a quad whose corners are already in pixels, going round from the one that gets texture
// coordinate (0, 0). It needs a current mesh, so it can be called only during run() or
// run_range().
void Tessellator::add_quad(const void* atlas, const Vec2 (&p)[4], Color color, BlendMode blend) {
    use(nullptr, atlas, blend);
    const int a = vertex(p[0], color, 0, 0);
    vertex(p[1], color, 1, 0);
    vertex(p[2], color, 1, 1);
    vertex(p[3], color, 0, 1);
    quad(a, a + 1, a + 2, a + 3);
}

void Tessellator::ask_ahead(const DrawList& list, double scale) {
    // Text new this frame (a screen's first) has its glyphs rasterised elsewhere meanwhile, from
    // the last text back, while the first ones are laid out here.
    for (const DrawCmd& c : list.commands) {
        if (c.kind != DrawKind::Text) continue;
        // Works from the view's scale alone, as group transforms are not followed here; text()
        // picks the size again from the full transform.
        const int px = raster_px(c.style.size, scale);
        const std::string_view text = list.text_of(c);
        const float spacing = letter_spacing_px(c.style, px);
        if (cached_layout(text, px, c.style, spacing)) continue;
        glyphs_->ask_ahead(text, px, c.style);
    }
}

Tessellator::Layout* Tessellator::cached_layout(std::string_view text, int px,
                                                const TextStyle& style, float spacing) {
    // Layouts keep atlas pointers and texture coordinates from their glyph source, so another
    // source, or a new generation of the same one, makes the whole cache stale.
    if (glyphs_ != layout_glyphs_ || glyphs_->generation() != layout_generation_) {
        layouts_cache_.clear();
        layout_glyphs_ = glyphs_;
        layout_generation_ = glyphs_->generation();
    }
    // The key covers only text and pixel size. Layouts that differ in other ways, or collide,
    // share a key and are told apart by same_look().
    const std::uint64_t key = std::hash<std::string_view>{}(text) ^
                              (static_cast<std::uint64_t>(px) * 0x9E3779B97F4A7C15ull);
    // Compares what the layout depends on. Vertical alignment is left out because text() applies
    // it afterwards. A new style field that affects layout must be added here, or text would be
    // drawn with another style's block.
    auto same_look = [&](const Layout& l) {
        const TextStyle& s = l.style;
        return l.px == px && l.spacing == spacing && s.size == style.size &&
               s.h_align == style.h_align && s.line_spacing == style.line_spacing &&
               s.tabular_digits == style.tabular_digits && l.text == text;
    };
    auto [from, to] = layouts_cache_.equal_range(key);
    for (auto it = from; it != to; ++it)
        if (same_look(it->second)) return &it->second;
    return nullptr;
}

// Returns the cached block or lays the text out and stores it. Only this call stamps an entry as
// used; the lookup in ask_ahead() does not. The reference points into the cache and lasts until
// the entry is dropped.
const TextBlock& Tessellator::layout(std::string_view text, int px, const TextStyle& style,
                                     float spacing) {
    if (Layout* l = cached_layout(text, px, style, spacing)) {
        l->used = frame_;
        return l->block;
    }
    // Must match the key in cached_layout(), or stored entries would not be found again.
    const std::uint64_t key = std::hash<std::string_view>{}(text) ^
                              (static_cast<std::uint64_t>(px) * 0x9E3779B97F4A7C15ull);
    ++layouts_;
    Layout l{std::string(text), px, spacing, style, {}, frame_};
    layout_text(*glyphs_, text, px, style, spacing, l.block);
    return layouts_cache_.emplace(key, std::move(l))->second.block;
}

// Makes the last batch fit the given state; call it before adding triangles. Consecutive draws
// with the same state share a batch, so glyphs from atlases A, A, B, A make three. Batches are not
// reordered, which keeps overlapping shapes in drawing order.
void Tessellator::use(const Texture* texture, const void* atlas, BlendMode blend) {
    auto& batches = mesh_->batches;
    if (!batches.empty()) {
        Batch& b = batches.back();
        if (b.texture == texture && b.atlas == atlas && b.blend == blend) return;
        // An unused batch is relabelled instead of left behind empty; its first index is still
        // right, as no indices were added since.
        if (b.count == 0) {
            b.texture = texture;
            b.atlas = atlas;
            b.blend = blend;
            return;
        }
    }
    batches.push_back(
        {texture, atlas, blend, static_cast<std::uint32_t>(mesh_->indices.size()), 0});
}

// Returns the new vertex's index; callers add several in a row and reach the others by offset from
// the first.
int Tessellator::vertex(Vec2 p, Color c, float u, float v) {
    mesh_->vertices.push_back({static_cast<float>(p.x), static_cast<float>(p.y), to8(c.r), to8(c.g),
                               to8(c.b), to8(c.a), u, v});
    return static_cast<int>(mesh_->vertices.size() - 1);
}

// Indices and the batch's count must grow together. use() has to come first, because an empty mesh
// has no last batch.
void Tessellator::tri(int a, int b, int c) {
    mesh_->indices.insert(mesh_->indices.end(), {a, b, c});
    mesh_->batches.back().count += 3;
}

// Takes the corners in order around the shape and splits it along a-c; a crossed order would fold
// it.
void Tessellator::quad(int a, int b, int c, int d) {
    tri(a, b, c);
    tri(a, c, d);
}

// Covers convex outlines only: each triangle starts at the first point, so n points give n - 2
// triangles.
void Tessellator::fan(const std::vector<Vec2>& pts, Color c) {
    if (pts.size() < 3) return;
    const int base = vertex(pts[0], c);
    for (std::size_t i = 1; i < pts.size(); ++i) vertex(pts[i], c);
    for (int i = 1; i + 1 < static_cast<int>(pts.size()); ++i) tri(base, base + i, base + i + 1);
}

void Tessellator::fill_rounded(const std::vector<Vec2>& pts, int segs, Color c) {
    // Corner k's arc is pts[k * (segs + 1)] .. pts[k * (segs + 1) + segs], clockwise from the
    // top-right corner; each arc's centre shares a coordinate with either end of it.
    const int n = segs + 1;
    // An outline without the four-arc layout cannot be cut into bands, so it is filled as a plain
    // fan.
    if (static_cast<int>(pts.size()) != 4 * n) return fan(pts, c);
    auto p = [&](int k, int i) { return pts[k * n + i]; };
    // Read back from the outline instead of computed from the radius, so that on rounded points
    // the bands and arcs share exact coordinates and leave no gaps.
    const Vec2 centre[4] = {{p(0, 0).x, p(0, segs).y},
                            {p(1, segs).x, p(1, 0).y},
                            {p(2, 0).x, p(2, segs).y},
                            {p(3, segs).x, p(3, 0).y}};
    const int base = static_cast<int>(mesh_->vertices.size());
    for (const Vec2& q : pts) vertex(q, c);
    const int cb = static_cast<int>(mesh_->vertices.size());
    for (const Vec2& q : centre) vertex(q, c);
    auto at = [&](int k, int i) { return base + k * n + i; };
    quad(at(3, 0), at(0, segs), at(1, 0), at(2, segs));  // the middle band, side to side
    quad(at(3, segs), at(0, 0), cb + 0, cb + 3);         // the top band
    quad(cb + 2, cb + 1, at(1, segs), at(2, 0));         // the bottom band
    for (int k = 0; k < 4; ++k)
        for (int i = 0; i < segs; ++i) tri(cb + k, at(k, i), at(k, i + 1));
}

// Fills the closed ring between two outlines, paired point by point, so both need the same count
// and starting corner. Vertices alternate outer and inner: pair i sits at base + 2i and base + 2i
// + 1. The last pair joins back to the first.
void Tessellator::strip(const std::vector<Vec2>& outer, Color co, const std::vector<Vec2>& inner,
                        Color ci) {
    const int n = static_cast<int>(std::min(outer.size(), inner.size()));
    if (n < 2) return;
    const int base = static_cast<int>(mesh_->vertices.size());
    for (int i = 0; i < n; ++i) {
        vertex(outer[i], co);
        vertex(inner[i], ci);
    }
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        quad(base + 2 * i, base + 2 * j, base + 2 * j + 1, base + 2 * i + 1);
    }
}

// Gives each point the offset that moves both its edges outwards by one pixel. At a square corner
// with edge normals (0, -1) and (1, 0), the mean is (0.5, -0.5) with squared length 0.5; dividing
// by that gives (1, -1), longer than a unit so that the edges, not the corner, move by one.
void Tessellator::outline_normals(const std::vector<Vec2>& pts, std::vector<Vec2>& normals) {
    const int n = static_cast<int>(pts.size());
    normals.assign(n, {});
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const Vec2 p = pts[i], q = pts[(i + 1) % n];
        area += p.x * q.y - q.x * p.y;
    }
    // The sign of the area tells the winding, so normals point outwards even when the transform
    // mirrors the shape.
    const double sign = area >= 0 ? 1.0 : -1.0;
    // Edge normals pointing out of the shape; zero-length edges (where two corner arcs meet) get
    // none and borrow their neighbours'.
    std::vector<Vec2>& edge = d_;
    edge.resize(n);
    bool any = false;
    for (int i = 0; i < n; ++i) {
        const Vec2 d = normalized(pts[(i + 1) % n] - pts[i]);
        edge[i] = Vec2{d.y, -d.x} * sign;
        any = any || dot(edge[i], edge[i]) > 0.5;
    }
    // With every point in one place there is no valid edge, and the searches below would never
    // end. The normals stay zero.
    if (!any) return;
    auto valid = [&](int i) { return dot(edge[i], edge[i]) > 0.5; };
    for (int i = 0; i < n; ++i) {
        int p = (i + n - 1) % n, q = i;
        while (!valid(p)) p = (p + n - 1) % n;
        while (!valid(q)) q = (q + 1) % n;
        Vec2 m = (edge[p] + edge[q]) * 0.5;
        const double l2 = dot(m, m);
        // The factor is capped at 4, reached when the edges turn by 120 degrees, so sharper
        // corners do not shoot out into spikes.
        if (l2 > 1e-6) m = m * std::min(1.0 / l2, 4.0);
        normals[i] = m;
    }
}

// Builds the outline in local units, transforms it, and only then offsets it, so the fringe is one
// pixel wide at any scale. The outlines live in separate scratch members because several are
// needed at once; outline_normals() uses d_, so nothing here may keep data in it.
void Tessellator::rect(const DrawCmd& c, const Transform2D& xf) {
    if (c.rect.size.x <= 0 || c.rect.size.y <= 0) return;
    use(nullptr, nullptr, c.blend);
    const double px_per_unit = det_scale(xf);
    const double radius =
        std::clamp(static_cast<double>(c.radius), 0.0, std::min(c.rect.size.x, c.rect.size.y) / 2);
    const int segs = radius > 0 ? corner_segments(radius * px_per_unit) : 0;

    std::vector<Vec2>& outline = a_;
    if (segs == 0)
        outline = {c.rect.pos,
                   {c.rect.right(), c.rect.top()},
                   {c.rect.right(), c.rect.bottom()},
                   {c.rect.left(), c.rect.bottom()}};
    else
        rounded_outline(c.rect, radius, segs, outline);
    for (Vec2& p : outline) p = xf.apply(p);
    outline_normals(outline, n_);

    std::vector<Vec2>& in = b_;
    std::vector<Vec2>& out = c_;
    in.resize(outline.size());
    out.resize(outline.size());
    // With anti-aliasing off, the inner and outer outlines both coincide with the true one.
    const double band = antialias_ ? kFringe : 0.0;
    for (std::size_t i = 0; i < outline.size(); ++i) {
        in[i] = outline[i] - n_[i] * band;
        out[i] = outline[i] + n_[i] * band;
    }

    // Without fringes, an upright rounded shape is filled as three rectangles and four corner fans
    // on whole pixels: rasterisers fill rectangles far faster than long thin triangles.
    const bool banded = !antialias_ && segs > 0 && std::abs(xf.b) < 1e-9 && std::abs(xf.c) < 1e-9;
    auto fill = [&](std::vector<Vec2>& pts, Color col) {
        if (!banded) return fan(pts, col);
        for (Vec2& p : pts) p = {std::round(p.x), std::round(p.y)};
        fill_rounded(pts, segs, col);
    };

    // At most half the shorter side, so the inner rectangle cannot turn inside out: a 10 x 4 panel
    // with an edge of 3 gets 2 and an inner area of 6 x 0.
    const double ew = std::min<double>(c.edge_width, std::min(c.rect.size.x, c.rect.size.y) / 2);
    if (ew <= 0 || c.edge_color.a <= 0) {
        fill(in, c.color);
        if (antialias_) strip(out, c.color.with_alpha(0), in, c.color);
        return;
    }
    // The light edge: a ring just inside the outline, laid over the fill colour.
    const Rect inner_rect{c.rect.pos + Vec2{ew, ew}, c.rect.size - Vec2{2 * ew, 2 * ew}};
    std::vector<Vec2>& inner = e_;
    // Uses the same segment count as the outline even when its radius drops to zero, because
    // strip() pairs the two by index.
    if (segs == 0)
        inner = {inner_rect.pos,
                 {inner_rect.right(), inner_rect.top()},
                 {inner_rect.right(), inner_rect.bottom()},
                 {inner_rect.left(), inner_rect.bottom()}};
    else
        rounded_outline(inner_rect, std::max(radius - ew, 0.0), segs, inner);
    for (Vec2& p : inner) p = xf.apply(p);
    // Edge and fill are blended here into one colour, so the ring and the inner fill lie side by
    // side. Drawing the edge over a full fill would need a second, overlapping layer.
    const Color ring = over(c.edge_color, c.color);
    // Both sides of the ring are rounded here: fill() never sees `in` on this path, and skips
    // `inner` when the fill is transparent.
    if (banded) {
        for (Vec2& p : in) p = {std::round(p.x), std::round(p.y)};
        for (Vec2& p : inner) p = {std::round(p.x), std::round(p.y)};
    }
    if (c.color.a > 0) fill(inner, c.color);
    strip(in, ring, inner, ring);
    if (antialias_) strip(out, ring.with_alpha(0), in, ring);
}

void Tessellator::image(const DrawCmd& c, const Transform2D& xf) {
    if (!c.texture || c.texture->width() <= 0) return;
    use(c.texture, nullptr, c.blend);
    // An empty source shows the whole texture. Texels become fractions of its size: 64 to 128 in a
    // 256-wide texture gives 0.25 to 0.5.
    const Rect src = c.src.size.x > 0 && c.src.size.y > 0 ? c.src : Rect{{0, 0}, c.texture->size()};
    const float u0 = static_cast<float>(src.left() / c.texture->width());
    const float v0 = static_cast<float>(src.top() / c.texture->height());
    const float u1 = static_cast<float>(src.right() / c.texture->width());
    const float v1 = static_cast<float>(src.bottom() / c.texture->height());
    const Rect& d = c.rect;
    const int a = vertex(xf.apply(d.pos), c.color, u0, v0);
    vertex(xf.apply(Vec2{d.right(), d.top()}), c.color, u1, v0);
    vertex(xf.apply(Vec2{d.right(), d.bottom()}), c.color, u1, v1);
    vertex(xf.apply(Vec2{d.left(), d.bottom()}), c.color, u0, v1);
    quad(a, a + 1, a + 2, a + 3);
}

void Tessellator::text(const DrawList& list, const DrawCmd& c, const Transform2D& xf,
                       double scale) {
    const TextStyle& st = c.style;
    // Rasterised at the size it shows at here (a parent may scale it), never shrunk from larger:
    // a one-pixel stroke drawn smaller vanishes on renderers that sample the nearest texel.
    const double shown = det_scale(xf);
    const int px = raster_px(st.size, shown, scale);
    const TextBlock& block = layout(list.text_of(c), px, st, letter_spacing_px(st, px));
    // Upright and unstretched, the block is drawn 1:1 in its raster pixels, every glyph on whole
    // pixels; otherwise (turned, stretched) it is mapped through the transform.
    const bool upright = std::abs(xf.b) < 1e-9 && std::abs(xf.c) < 1e-9 && xf.a > 0 &&
                         std::abs(xf.a - xf.d) < 1e-6 * xf.a;
    // Local units covered by one raster pixel. Upright at 2 pixels per unit this is 0.5, so the
    // transform brings the block back to exactly its raster size.
    const double units_per_px = upright ? 1.0 / xf.a : st.size / px;
    const Vec2 size{block.width * units_per_px, block.height * units_per_px};
    // Mode 0 puts no room before the text, 1 half of it, others all. Room is negative when the
    // text is larger than its box, so centred text sticks out equally on both sides.
    auto align = [](double room, int mode) {
        return mode == 0 ? 0.0 : mode == 1 ? room / 2 : room;
    };
    const Vec2 origin =
        c.rect.pos + Vec2{align(c.rect.size.x - size.x, static_cast<int>(st.h_align)),
                          align(c.rect.size.y - size.y, static_cast<int>(st.v_align))};
    const Vec2 o = xf.apply(origin);
    const Vec2 corner{std::round(o.x), std::round(o.y)};
    for (const PlacedGlyph& g : block.glyphs) {
        if (!g.atlas) continue;
        Vec2 p[4];
        if (upright) {
            // Whole pixels from the snapped corner: the raster lands texel for pixel.
            const Vec2 p0 = corner + Vec2{std::round(g.x0), std::round(g.baseline)} +
                            Vec2{0, g.y0 - g.baseline};
            // The size is added to the snapped corner and not rounded itself; snapping both
            // corners separately could stretch the glyph by a pixel.
            const Vec2 p1 = p0 + Vec2{g.x1 - g.x0, g.y1 - g.y0};
            if (p1.x < clip_.left() || p0.x > clip_.right() || p1.y < clip_.top() ||
                p0.y > clip_.bottom())
                continue;  // a very long line costs only what shows
            p[0] = p0, p[1] = {p1.x, p0.y}, p[2] = p1, p[3] = {p0.x, p1.y};
        } else {
            auto at = [&](float x, float y) {
                return xf.apply(origin + Vec2{x * units_per_px, y * units_per_px});
            };
            p[0] = at(g.x0, g.y0), p[1] = at(g.x1, g.y0), p[2] = at(g.x1, g.y1),
            p[3] = at(g.x0, g.y1);
        }
        // Chosen per glyph, since one block may draw from several atlases.
        use(nullptr, g.atlas, c.blend);
        const int a = vertex(p[0], c.color, g.u0, g.v0);
        vertex(p[1], c.color, g.u1, g.v0);
        vertex(p[2], c.color, g.u1, g.v1);
        vertex(p[3], c.color, g.u0, g.v1);
        quad(a, a + 1, a + 2, a + 3);
    }
}

// Places a row of vertices across the line at each point, then joins neighbouring rows with quads.
// Points are transformed first, so duplicates, width and fringe are all measured in pixels.
void Tessellator::polyline(const DrawList& list, const DrawCmd& c, const Transform2D& xf) {
    std::vector<Vec2>& pts = a_;
    pts.clear();
    for (Vec2 p : list.points_of(c)) pts.push_back(xf.apply(p));
    drop_duplicates(pts, c.closed);
    const int n = static_cast<int>(pts.size());
    if (n < 2) return;
    use(nullptr, nullptr, c.blend);

    double w = c.width * det_scale(xf);
    Color col = c.color;
    if (w < 1.0) {  // hairlines keep one pixel and fade instead of thinning away
        col.a *= static_cast<float>(w);
        w = 1.0;
    }
    // The fade is centred on the true edge: a width of 3 is solid to 1.0 from the middle and clear
    // at 2.0, either side of 1.5.
    const double core = antialias_ ? std::max(w / 2 - kFringe, 0.0) : w / 2;
    const double fringe = w / 2 + kFringe;
    const Color clear = col.with_alpha(0);
    // Closing needs three points; with two, the line would only run back over itself.
    const bool closed = c.closed && n > 2;

    auto dir = [&](int i, int j) { return normalized(pts[j] - pts[i]); };
    auto perp = [](Vec2 d) { return Vec2{-d.y, d.x}; };
    const int base = static_cast<int>(mesh_->vertices.size());
    for (int i = 0; i < n; ++i) {
        const bool has_prev = closed || i > 0;
        const bool has_next = closed || i < n - 1;
        Vec2 m;
        double f = 1.0;
        if (has_prev && has_next) {
            const Vec2 n0 = perp(dir((i + n - 1) % n, i)), n1 = perp(dir(i, (i + 1) % n));
            const Vec2 sum = n0 + n1;
            // The line doubles straight back, so the two normals cancel and leave no direction
            // between them; the incoming one is used.
            if (dot(sum, sum) < 1e-8) {
                m = n0;
            } else {
                m = normalized(sum);
                // Lengthens the offset so the stroke keeps its width round the bend: a right angle
                // gives 1 / 0.707 = 1.41. The cap of 3 limits spikes at sharp turns.
                f = std::min(1.0 / std::max(dot(m, n1), 1e-6), 3.0);
            }
        } else {
            // An open end has one neighbour and is cut square, without a fringe across it.
            m = has_next ? perp(dir(i, i + 1)) : perp(dir(i - 1, i));
        }
        if (antialias_) vertex(pts[i] + m * (fringe * f), clear);
        vertex(pts[i] + m * (core * f), col);
        vertex(pts[i] - m * (core * f), col);
        if (antialias_) vertex(pts[i] - m * (fringe * f), clear);
    }
    const int per_point = antialias_ ? 4 : 2;
    const int segments = closed ? n : n - 1;
    for (int s = 0; s < segments; ++s) {
        const int i = base + per_point * s, j = base + per_point * ((s + 1) % n);
        // Rows run from one side to the other, so each segment gets three quads with fringes
        // (fade, core, fade) and one without.
        for (int k = 0; k + 1 < per_point; ++k) quad(i + k, j + k, j + k + 1, i + k + 1);
    }
}

void Tessellator::triangles(const DrawList& list, const DrawCmd& c, const Transform2D& xf) {
    use(c.texture, nullptr, c.blend);
    const auto verts = list.vertices_of(c);
    const int base = static_cast<int>(mesh_->vertices.size());
    for (const Vertex2D& v : verts)
        vertex(xf.apply(v.pos), v.color * c.color, static_cast<float>(v.uv.x),
               static_cast<float>(v.uv.y));
    // Takes the vertices in threes and without a fringe; one or two left over form no triangle.
    for (int i = 0; i + 2 < static_cast<int>(verts.size()); i += 3)
        tri(base + i, base + i + 1, base + i + 2);
}

}  // namespace lf
