// Turns a draw list into pixel-space triangles with anti-aliased edges, batched by texture.
#pragma once

#include <cstdint>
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

    // Everything in `list`, drawn through `view`, appended to `out` (which is cleared first).
    void run(const DrawList& list, const ContentScale& view, GlyphSource& glyphs, Mesh& out);

  private:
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
    void strip(const std::vector<Vec2>& outer, Color co, const std::vector<Vec2>& inner, Color ci);
    void outline_normals(const std::vector<Vec2>& pts, std::vector<Vec2>& normals);

    bool antialias_ = true;
    Mesh* mesh_ = nullptr;
    GlyphSource* glyphs_ = nullptr;
    std::vector<Vec2> a_, b_, c_, d_, e_, n_;
    TextBlock block_;
};

// The outline of a rectangle with rounded corners, clockwise on screen, `segments` steps a corner.
void rounded_outline(const Rect& r, double radius, int segments, std::vector<Vec2>& out);

}  // namespace lf
