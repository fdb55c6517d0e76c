// Turns a draw list into pixel-space triangles with anti-aliased edges, batched by texture.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/text_layout.hpp"

namespace lf {

// Laid out like SDL_Vertex so a renderer can hand the array over as it is.
struct MeshVertex {
    float x, y;
    std::uint8_t r, g, b, a;
    float u, v;
};

// A run of triangles that share a texture and a blend mode: one draw call.
struct Batch {
    const Texture* texture = nullptr;  // a canvas texture, or
    const void* atlas = nullptr;       // a glyph page of the renderer's own
    BlendMode blend = BlendMode::Normal;
    std::uint32_t first = 0;  // into indices
    std::uint32_t count = 0;
};

struct Mesh {
    std::vector<MeshVertex> vertices;
    std::vector<int> indices;
    std::vector<Batch> batches;
    void clear() {
        vertices.clear();
        indices.clear();
        batches.clear();
    }
};

class Tessellator {
  public:
    // Fringes cost triangles; a software rasteriser is better off without them.
    void set_antialias(bool on) { antialias_ = on; }
    bool antialias() const { return antialias_; }

    // Offered every flattened group first, with its transform to pixels and its tint: true when
    // the handler drew it (with add_quad), false to have its commands tessellated in place.
    using GroupHandler = std::function<bool(const DrawList& list, const DrawCmd& group,
                                            const Transform2D& to_pixels, Color tint)>;
    void set_group_handler(GroupHandler h) { group_handler_ = std::move(h); }

    // Everything in `list`, drawn through `view`, appended to `out` (which is cleared first).
    void run(const DrawList& list, const ContentScale& view, GlyphSource& glyphs, Mesh& out);
    // `count` commands from `first` only, through `to_pixels`, into `out` (cleared first);
    // nothing is left out for lying outside the window. Text rasterises at `scale`.
    void run_range(const DrawList& list, std::size_t first, std::size_t count,
                   const Transform2D& to_pixels, double scale, GlyphSource& glyphs, Mesh& out);

    // A textured quad into the mesh being built (from a group handler): pixel corners clockwise
    // from the top-left, texture coordinates 0..1 across the texture.
    void add_quad(const void* atlas, const Vec2 (&corners)[4], Color color, BlendMode blend);

    // How many times text was laid out. Text keeps its layout while it and its size stay.
    std::size_t text_layouts() const { return layouts_; }

  private:
    void emit(const DrawList& list, std::size_t first, std::size_t end, const Transform2D& base,
              Color tint, double scale);
    void ask_ahead(const DrawList& list, double scale);
    const TextBlock& layout(std::string_view text, int px, const TextStyle& style,
                            float letter_spacing_px);
    void rect(const DrawCmd& c, const Transform2D& xf);
    void image(const DrawCmd& c, const Transform2D& xf);
    void text(const DrawList& list, const DrawCmd& c, const Transform2D& xf, double scale);
    void polyline(const DrawList& list, const DrawCmd& c, const Transform2D& xf);
    void triangles(const DrawList& list, const DrawCmd& c, const Transform2D& xf);

    void use(const Texture* texture, const void* atlas, BlendMode blend);
    int vertex(Vec2 p, Color c, float u = 0, float v = 0);
    void tri(int a, int b, int c);
    void quad(int a, int b, int c, int d);
    void fan(const std::vector<Vec2>& pts, Color c);
    void fill_rounded(const std::vector<Vec2>& pts, int segs, Color c);
    void strip(const std::vector<Vec2>& outer, Color co, const std::vector<Vec2>& inner, Color ci);
    void outline_normals(const std::vector<Vec2>& pts, std::vector<Vec2>& normals);

    bool antialias_ = true;
    Mesh* mesh_ = nullptr;
    GlyphSource* glyphs_ = nullptr;
    Rect clip_;  // window pixels; glyphs wholly outside are left out
    std::vector<Vec2> a_, b_, c_, d_, e_, n_;
    GroupHandler group_handler_;

    // Laid-out text by its content and look; an entry unused for a while is dropped, and all
    // of them when the glyphs start over.
    struct Layout {
        std::string text;
        int px;
        float spacing;
        TextStyle style;
        TextBlock block;
        std::uint64_t used;
    };
    Layout* cached_layout(std::string_view text, int px, const TextStyle& style,
                          float letter_spacing_px);
    std::unordered_multimap<std::uint64_t, Layout> layouts_cache_;
    const GlyphSource* layout_glyphs_ = nullptr;
    std::uint64_t layout_generation_ = 0;
    std::uint64_t frame_ = 0;
    std::size_t layouts_ = 0;
};

// The outline of a rectangle with rounded corners, clockwise on screen, `segments` steps a corner.
void rounded_outline(const Rect& r, double radius, int segments, std::vector<Vec2>& out);

}  // namespace lf
