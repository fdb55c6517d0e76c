// The SDL renderer: draw lists tessellated and drawn with SDL_RenderGeometry, PNG screenshots.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/canvas/tessellator.hpp"
#include "engine/platform/font_lookup.hpp"
#include "engine/platform/pixel_blend.hpp"
#include "engine/platform/sdl_glyphs.hpp"
#include "engine/platform/window.hpp"

namespace lf {

class SdlRenderer : public Renderer {
  public:
    // Draws into a window; `vsync` makes presenting wait for the display. `software` draws with
    // SDL's own rasteriser straight into the window's pixels: no OpenGL context is made.
    static std::unique_ptr<SdlRenderer> for_window(SDL_Window* window, bool vsync, bool software,
                                                   const FontFile& font, std::string& error);
    // Draws into memory with SDL's software renderer: no display needed (tests, benchmarks).
    static std::unique_ptr<SdlRenderer> offscreen(int width, int height, const FontFile& font,
                                                  std::string& error);
    ~SdlRenderer() override;

    std::string name() const override;
    // The size the frame is drawn at: the window's pixels, or within max_side() keeping their
    // shape when the window is larger (then shown scaled to the window).
    Vec2 output_size() const override;
    // The window's own pixels.
    Vec2 physical_size() const;
    // The longest side of a picture this renderer makes: the texture limit, at most kMaxPixelSide.
    double max_side() const { return max_side_; }
    // On the software path a frame whose triangles, pictures and glyph pages are those of the
    // frame before is neither drawn nor presented again: the window still shows it.
    void render(const DrawList& list, const ContentScale& view, Color clear) override;
    void present() override;
    void invalidate() override { last_.valid = false; }
    bool save_png(const std::filesystem::path& file, std::string& error) override;
    bool read_frame(Image& out, std::string& error) override;
    GlyphSource& glyphs() override { return *glyphs_; }
    bool vsync() const override { return vsync_; }
    bool set_vsync(bool on) override;

    SDL_Renderer* sdl() const { return renderer_; }
    // Smooth edges on what is drawn every frame (off by default on the software renderer).
    void set_antialias(bool on) { tess_.set_antialias(on); }
    const Mesh& mesh() const { return mesh_; }
    // Tinted and added 1:1 picture copies by this code's own loops (on by default); off, SDL
    // draws them, for comparing the two.
    void set_own_blits(bool on) { own_blits_ = on; }
    // How many pictures those loops have copied so far.
    std::size_t own_copies() const { return own_copies_; }
    std::size_t draw_calls() const { return draw_calls_; }
    std::size_t cached_textures() const { return textures_.size(); }
    // Flattened groups drawn into pictures so far.
    std::size_t flattenings() const { return flattenings_; }
    // Frames that were the same as the one before, so not drawn again, and frames drawn again
    // only where they changed.
    std::size_t unchanged_frames() const { return unchanged_frames_; }
    std::size_t partial_frames() const { return partial_frames_; }
    // The last frame's pixels as RGBA (offscreen renderers read their surface).
    bool read_pixels(Image& out) const;

  private:
    SdlRenderer(SDL_Renderer* r, SDL_Surface* surface, bool vsync, const FontFile& font);
    SDL_Texture* texture_for(const Texture& t);
    // Takes the decoded surface (null when decoding failed, `why` saying why: SDL's own message
    // when null) and remembers the result.
    SDL_Texture* upload(const Texture& t, SDL_Surface* s, const char* why = nullptr);
    void decode_new_pictures(const Mesh& mesh);
    bool texture_opaque(const Texture* t) const;
    // `only`: a damaged rectangle; batches wholly outside it are passed over.
    void draw_mesh(const Mesh& mesh, const SDL_Rect* only = nullptr);
    void geometry(const Mesh& mesh, SDL_Texture* tex, const int* indices, int count);
    void fill_untextured(const Mesh& mesh, std::uint32_t first, std::uint32_t count);
    void copy_textured(const Mesh& mesh, SDL_Texture* tex, SDL_BlendMode mode, std::uint32_t first,
                       std::uint32_t count);
    // On the software renderer: ARGB pictures this code can read (streaming textures).
    // `opaque`, when given, learns whether every pixel is opaque (read in the same pass).
    SDL_Texture* readable_texture(SDL_Surface* s, bool* opaque = nullptr);
    // The pixels the frame is drawn into, when this code may blend into them itself.
    SDL_Surface* frame_surface() const;
    bool blend_rect(const SDL_Rect& r, const MeshVertex& color);
    void drop_unused_textures();
    // A group made at its own size drawn from one of its pictures; false when one is to be
    // made at this size.
    bool own_size_picture(std::uint64_t content, const Transform2D& linear,
                          const Transform2D& to_pixels, Color tint);
    bool draw_group(const DrawList& list, const DrawCmd& group, const Transform2D& to_pixels,
                    Color tint);

    // Directs this frame's drawing at the frame picture when the window is larger than what is
    // drawn; unchanged otherwise.
    void aim_at_frame();

    SDL_Renderer* renderer_;
    SDL_Surface* surface_;  // offscreen only
    double max_side_ = 8192;
    // The frame drawn at output_size() when the window is larger, copied scaled at present().
    SDL_Texture* frame_target_ = nullptr;
    Vec2 frame_target_size_;
    bool frame_targeted_ = false;
    SDL_Window* window_ = nullptr;
    bool vsync_;
    bool software_ = false;
    bool own_blits_ = true;
    std::size_t own_copies_ = 0;
    std::vector<StretchTap> taps_;  // scratch rows of scaled copies
    std::vector<std::uint32_t> mixed_, sampled_;
    std::unique_ptr<SdlGlyphs> glyphs_;
    Tessellator tess_;
    Mesh mesh_;
    std::size_t draw_calls_ = 0;
    std::uint64_t frame_ = 0;
    struct Entry {
        SDL_Texture* texture = nullptr;  // null when the file could not be decoded
        std::weak_ptr<const Texture> owner;
        bool opaque = false;  // every pixel fully covers: drawn untinted, it needs no blending
    };
    std::unordered_map<std::uint64_t, Entry> textures_;

    // A flattened group's picture: straight alpha, drawn 1:1 at the group's pixel origin plus
    // `offset`. A picture cut to the window is only good where it was made (`at`).
    struct Flat {
        SDL_Texture* texture = nullptr;
        Vec2 offset, size;
        bool opaque = false;
        bool cut = false;
        Vec2 at;
        std::uint64_t used = 0;
        // Made at its own size: the pictures of one content share `family`; `made` is the
        // transform to pixels (without moving) it was made with.
        std::uint64_t family = 0;
        Transform2D made;
    };
    std::unordered_map<std::uint64_t, Flat> flats_;
    // Groups made at their own size, by content: the transform they were last drawn with, to
    // tell a scale still changing from one that has settled.
    struct Family {
        Transform2D last;
        std::uint64_t seen = 0;
    };
    std::unordered_map<std::uint64_t, Family> families_;
    int own_size_makes_ = 0;  // this frame's
    Tessellator flat_tess_;
    Mesh flat_mesh_;
    std::size_t flattenings_ = 0;
    // A frame as what it draws, to tell what of the next one is the same.
    struct ShapeBatch {
        std::uint64_t picture = 0;  // a picture's id or a glyph page's address
        bool is_page = false;
        BlendMode blend = BlendMode::Normal;
        std::uint32_t first = 0, count = 0;                      // into the corners
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;  // what its corners span
    };
    struct FrameShape {
        bool valid = false;
        std::vector<ShapeBatch> batches;
        std::vector<MeshVertex> corners;  // every triangle's three corners, batch by batch
        Color clear;
        Vec2 size;
        std::uint64_t glyph_generation = 0;
    } last_, next_;
    enum class Change { None, Partial, Whole };
    Change compare_with_last(const Mesh& mesh, Color clear, std::size_t flattened_before);
    // Fills `damage_` with what the changed triangles cover, old and new places both.
    Change damaged_area(const FrameShape& now);
    // The part of `s` the own loops may draw in: all of it, or the damaged rectangle.
    SDL_Rect limits(const SDL_Surface* s) const;
    bool unchanged_ = false;        // this frame was not drawn, so is not presented
    std::vector<SDL_Rect> damage_;  // this frame was drawn only here
    std::optional<SDL_Rect> clip_;
    std::vector<std::uint8_t> dirty_;  // per tile: 0 clean, 1 dirty, 2 taken into a rectangle
    std::size_t unchanged_frames_ = 0;
    std::size_t partial_frames_ = 0;
    ContentScale view_;
};

}  // namespace lf
