#include "engine/platform/sdl_renderer.hpp"

#include "engine/platform/screenshot_writer.hpp"

#include <SDL_image.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "engine/jobs/jobs.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/pixel_blend.hpp"
#include "engine/platform/sdl_thread.hpp"

namespace lf {

static_assert(sizeof(MeshVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(MeshVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(MeshVertex, u) == offsetof(SDL_Vertex, tex_coord));

std::unique_ptr<SdlRenderer> SdlRenderer::for_window(SDL_Window* window, bool vsync, bool software,
                                                     const FontFile& font, std::string& error) {
    const Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* r = nullptr;
    if (!software) {
        r = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
        if (!r) r = SDL_CreateRenderer(window, -1, flags);
    }
    if (!r) {
        // The window's own pixels (shared memory on X11), not an OpenGL texture presented for it.
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!r) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    auto out = std::unique_ptr<SdlRenderer>(
        new SdlRenderer(r, nullptr, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0, font));
    out->window_ = window;
    if (!out->glyphs_->ok()) {
        error = "cannot open the font " + font.path;
        return nullptr;
    }
    return out;
}

std::unique_ptr<SdlRenderer> SdlRenderer::offscreen(int width, int height, const FontFile& font,
                                                    std::string& error) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!s) {
        error = std::string("cannot create a surface: ") + SDL_GetError();
        return nullptr;
    }
    SDL_Renderer* r = SDL_CreateSoftwareRenderer(s);
    if (!r) {
        error = std::string("cannot create a software renderer: ") + SDL_GetError();
        SDL_FreeSurface(s);
        return nullptr;
    }
    auto out = std::unique_ptr<SdlRenderer>(new SdlRenderer(r, s, false, font));
    if (!out->glyphs_->ok()) {
        error = "cannot open the font " + font.path;
        return nullptr;
    }
    return out;
}

SdlRenderer::SdlRenderer(SDL_Renderer* r, SDL_Surface* surface, bool vsync, const FontFile& font)
    : renderer_(r),
      surface_(surface),
      vsync_(vsync),
      glyphs_(std::make_unique<SdlGlyphs>(r, font)) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    software_ = (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // SDL's software renderer reports no limit: the memory bound applies alone.
    max_side_ = kMaxPixelSide;
    if (info.max_texture_width > 0) max_side_ = std::min<double>(max_side_, info.max_texture_width);
    if (info.max_texture_height > 0)
        max_side_ = std::min<double>(max_side_, info.max_texture_height);
    // SDL's software renderer may claim vsync without waiting for anything: the loop paces it.
    if (software_) vsync_ = false;
    // SDL's software rasteriser pays for every triangle: no fringes there.
    tess_.set_antialias(!software_);
    // Flattened pictures are drawn once: they get smooth edges everywhere.
    flat_tess_.set_antialias(true);
    tess_.set_group_handler(
        [this](const DrawList& list, const DrawCmd& group, const Transform2D& to_pixels,
               Color tint) { return draw_group(list, group, to_pixels, tint); });
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, e] : textures_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    for (auto& [key, f] : flats_)
        if (f.texture) SDL_DestroyTexture(f.texture);
    if (frame_target_) SDL_DestroyTexture(frame_target_);
    glyphs_.reset();
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::string SdlRenderer::name() const {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    return info.name ? info.name : "sdl";
}

Vec2 SdlRenderer::physical_size() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<double>(w), static_cast<double>(h)};
}

Vec2 SdlRenderer::output_size() const {
    return bounded_pixels(physical_size(), max_side_);
}

void SdlRenderer::aim_at_frame() {
    const Vec2 size = output_size();
    frame_targeted_ = !(size == physical_size());
    if (!frame_targeted_) return;
    if (!frame_target_ || !(frame_target_size_ == size)) {
        if (frame_target_) SDL_DestroyTexture(frame_target_);
        frame_target_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                          SDL_TEXTUREACCESS_TARGET, int(size.x), int(size.y));
        frame_target_size_ = size;
        if (!frame_target_) {
            log_error("cannot make a %.0fx%.0f frame: %s", size.x, size.y, SDL_GetError());
            frame_targeted_ = false;
            return;
        }
        SDL_SetTextureScaleMode(frame_target_, SDL_ScaleModeLinear);
    }
    SDL_SetRenderTarget(renderer_, frame_target_);
}

bool SdlRenderer::texture_opaque(const Texture* t) const {
    const auto it = textures_.find(t->id());
    return it != textures_.end() && it->second.opaque;
}

void SdlRenderer::decode_new_pictures(const Mesh& mesh) {
    // A screen's pictures arrive together on its first frame: decode them side by side.
    std::vector<const Texture*> files;
    for (const Batch& b : mesh.batches)
        if (b.texture && !b.texture->image() && !textures_.count(b.texture->id()) &&
            std::find(files.begin(), files.end(), b.texture) == files.end())
            files.push_back(b.texture);
    if (files.size() < 2) return;
    struct Decoded {
        SDL_Surface* surface;
        std::string error;  // SDL's message is the decoding thread's own
    };
    std::vector<Job<Decoded>> decoded;
    for (const Texture* t : files)
        decoded.push_back(run_job("decoding " + t->path().string(), [path = t->path()] {
            release_sdl_state_at_thread_exit();
            SDL_Surface* s = IMG_Load(path.c_str());
            return Decoded{s, s ? "" : IMG_GetError()};
        }));
    wait_all(decoded);
    for (std::size_t i = 0; i < files.size(); ++i) {
        JobResult<Decoded> r = decoded[i].take();
        upload(*files[i], r ? r->surface : nullptr, r ? r->error.c_str() : r.failure().c_str());
    }
}

SDL_Texture* SdlRenderer::texture_for(const Texture& t) {
    if (auto it = textures_.find(t.id()); it != textures_.end()) return it->second.texture;
    if (const Image* img = t.image())
        return upload(t, SDL_CreateRGBSurfaceWithFormatFrom(
                             const_cast<std::uint8_t*>(img->rgba.data()), img->width, img->height,
                             32, img->width * 4, SDL_PIXELFORMAT_RGBA32));
    return upload(t, IMG_Load(t.path().c_str()));
}

SDL_Texture* SdlRenderer::upload(const Texture& t, SDL_Surface* s, const char* why) {
    // Copies of pictures let go are freed before a new one is made, not up to 120 frames later:
    // a window-sized backdrop a card visit replaces would otherwise linger beside its successor.
    drop_unused_textures();
    Entry e;
    e.owner = t.weak_from_this();
    if (!s && !t.image()) {
        log_error("cannot decode image %s: %s; showing a plain picture instead", t.path().c_str(),
                  why ? why : IMG_GetError());
        // A plain placeholder in its place, stretched like the picture would be.
        s = SDL_CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_RGBA32);
        if (s) {
            const Color c = placeholder_color();
            SDL_FillRect(
                s, nullptr,
                SDL_MapRGBA(s->format, Uint8(c.r * 255), Uint8(c.g * 255), Uint8(c.b * 255), 255));
        }
    }
    if (s) {
        e.opaque = !s->format->Amask;
        // Pictures made in code are read once, for both their opacity and the texture.
        const bool reordered =
            software_ && s->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(s);
        if (!e.opaque && !reordered && s->format->BytesPerPixel == 4 && SDL_LockSurface(s) == 0) {
            e.opaque = true;
            for (int y = 0; y < s->h && e.opaque; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(s->pixels) +
                    static_cast<std::ptrdiff_t>(y) * s->pitch);
                for (int x = 0; x < s->w; ++x)
                    if ((row[x] & s->format->Amask) != s->format->Amask) {
                        e.opaque = false;
                        break;
                    }
            }
            SDL_UnlockSurface(s);
        }
        e.texture = software_ ? readable_texture(s, reordered ? &e.opaque : nullptr)
                              : SDL_CreateTextureFromSurface(renderer_, s);
        SDL_FreeSurface(s);
        if (e.texture) {
            SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
        } else {
            log_error("cannot upload image %s: %s", t.path().c_str(), SDL_GetError());
        }
    }
    // A failed image is remembered too, so it is reported once, not every frame.
    textures_.emplace(t.id(), e);
    return e.texture;
}

SDL_Texture* SdlRenderer::readable_texture(SDL_Surface* s, bool* opaque) {
    if (s->format->format == SDL_PIXELFORMAT_RGBA32 && !SDL_MUSTLOCK(s)) {
        // Pictures made in code: their bytes reordered straight into the texture, far faster
        // than SDL's general conversion and without a copy between.
        SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                           SDL_TEXTUREACCESS_STREAMING, s->w, s->h);
        void* pixels = nullptr;
        int pitch = 0;
        std::uint32_t alpha = 0xFF000000u;
        if (t && SDL_LockTexture(t, nullptr, &pixels, &pitch) == 0) {
            for (int y = 0; y < s->h; ++y)
                alpha &= rgba_to_argb(
                    reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * pitch),
                    reinterpret_cast<const std::uint32_t*>(
                        static_cast<const std::uint8_t*>(s->pixels) +
                        static_cast<std::ptrdiff_t>(y) * s->pitch),
                    s->w);
            SDL_UnlockTexture(t);
        }
        if (opaque) *opaque = alpha == 0xFF000000u;
        return t;
    }
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (!argb) return nullptr;
    SDL_Texture* t = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                       SDL_TEXTUREACCESS_STREAMING, argb->w, argb->h);
    if (t) {
        if (SDL_MUSTLOCK(argb)) SDL_LockSurface(argb);
        SDL_UpdateTexture(t, nullptr, argb->pixels, argb->pitch);
        if (SDL_MUSTLOCK(argb)) SDL_UnlockSurface(argb);
    }
    if (argb != s) SDL_FreeSurface(argb);
    return t;
}

void SdlRenderer::drop_unused_textures() {
    for (auto it = textures_.begin(); it != textures_.end();) {
        if (it->second.owner.expired()) {
            if (it->second.texture) SDL_DestroyTexture(it->second.texture);
            it = textures_.erase(it);
        } else {
            ++it;
        }
    }
}

void SdlRenderer::render(const DrawList& list, const ContentScale& view, Color clear) {
    if (++frame_ % 120 == 0) {
        drop_unused_textures();
        std::erase_if(flats_, [this](auto& kv) {
            if (frame_ - kv.second.used <= 120) return false;
            if (kv.second.texture) SDL_DestroyTexture(kv.second.texture);
            return true;
        });
        std::erase_if(families_, [this](auto& kv) { return frame_ - kv.second.seen > 120; });
    }
    own_size_makes_ = 0;
    glyphs_->trim();
    view_ = view;
    const std::size_t flattened_before = flattenings_;
    // Flattened groups draw into their pictures while tessellating, so the frame is cleared after.
    tess_.run(list, view, *glyphs_, mesh_);
    decode_new_pictures(mesh_);
    // A window larger than what is drawn: the frame goes to the frame picture, which keeps the
    // last frame like the window's own pixels do.
    aim_at_frame();
    damage_.clear();
    Change change = compare_with_last(mesh_, clear, flattened_before);
    // A frame drawn smaller than the window is shown scaled: never in pieces.
    if (change == Change::Partial && frame_targeted_) {
        damage_.clear();
        change = Change::Whole;
    }
    unchanged_ = change == Change::None;
    if (unchanged_) {
        ++unchanged_frames_;
        return;
    }
    auto to8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    SDL_SetRenderDrawColor(renderer_, to8(clear.r), to8(clear.g), to8(clear.b), 255);
    draw_calls_ = 0;
    if (change == Change::Whole) {
        damage_.clear();
        SDL_RenderClear(renderer_);
        draw_mesh(mesh_);
        return;
    }
    // Only the damaged rectangles are drawn again, each with the whole mesh cut to it.
    ++partial_frames_;
    for (const SDL_Rect& r : damage_) {
        clip_ = r;
        SDL_RenderSetClipRect(renderer_, &r);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, to8(clear.r), to8(clear.g), to8(clear.b), 255);
        SDL_RenderFillRect(renderer_, &r);
        draw_mesh(mesh_, &r);
    }
    clip_.reset();
    SDL_RenderSetClipRect(renderer_, nullptr);
}

SdlRenderer::Change SdlRenderer::compare_with_last(const Mesh& mesh, Color clear,
                                                   std::size_t flattened_before) {
    // A GPU's back buffer is undefined after presenting: only the software path keeps its frame.
    if (!software_) return Change::Whole;
    // This frame as what it draws: per batch its picture and blend, and its triangles' corners.
    // Built in the buffers of the frame before last, so a frame allocates nothing.
    FrameShape& now = next_;
    now.batches.clear();
    now.corners.clear();
    now.clear = clear;
    now.size = output_size();
    now.glyph_generation = glyphs_->generation();
    now.batches.reserve(mesh.batches.size());
    now.corners.reserve(mesh.indices.size());
    for (const Batch& b : mesh.batches) {
        // Pictures by id (their pixels never change), pages by address (the glyph generation
        // changes when one goes).
        ShapeBatch sb;
        sb.picture = b.texture ? b.texture->id() : reinterpret_cast<std::uintptr_t>(b.atlas);
        sb.is_page = !b.texture;
        sb.blend = b.blend;
        sb.first = static_cast<std::uint32_t>(now.corners.size());
        for (std::uint32_t i = b.first; i < b.first + b.count; ++i) {
            const MeshVertex& v = mesh.vertices[mesh.indices[i]];
            now.corners.push_back(v);
            sb.x0 = std::min(sb.x0, v.x), sb.y0 = std::min(sb.y0, v.y);
            sb.x1 = std::max(sb.x1, v.x), sb.y1 = std::max(sb.y1, v.y);
        }
        sb.count = static_cast<std::uint32_t>(now.corners.size()) - sb.first;
        now.batches.push_back(sb);
    }
    Change change = Change::Whole;
    if (last_.valid && flattenings_ == flattened_before && last_.clear == now.clear &&
        last_.size == now.size && last_.glyph_generation == now.glyph_generation &&
        last_.batches.size() == now.batches.size())
        change = damaged_area(now);
    std::swap(last_, now);
    last_.valid = true;
    return change;
}

SdlRenderer::Change SdlRenderer::damaged_area(const FrameShape& now) {
    // Tiles touched by a changed triangle, where it was and where it is now.
    constexpr int kTile = 32;
    const Vec2 size = now.size;
    const int cols = static_cast<int>(std::ceil(size.x / kTile));
    const int rows = static_cast<int>(std::ceil(size.y / kTile));
    if (cols <= 0 || rows <= 0) return Change::Whole;
    dirty_.assign(static_cast<std::size_t>(cols) * rows, 0);
    bool any = false;
    const auto mark_box = [&](float x0, float y0, float x1, float y1) {
        // A pixel of margin for rounding and for the fringe SDL draws around an edge.
        x0 -= 1, y0 -= 1, x1 += 1, y1 += 1;
        if (x1 < 0 || y1 < 0 || x0 > size.x || y0 > size.y) return;
        any = true;
        const int tx0 = std::clamp(static_cast<int>(std::floor(x0 / kTile)), 0, cols - 1);
        const int tx1 = std::clamp(static_cast<int>(std::floor(x1 / kTile)), 0, cols - 1);
        const int ty0 = std::clamp(static_cast<int>(std::floor(y0 / kTile)), 0, rows - 1);
        const int ty1 = std::clamp(static_cast<int>(std::floor(y1 / kTile)), 0, rows - 1);
        for (int ty = ty0; ty <= ty1; ++ty)
            std::fill_n(dirty_.begin() + static_cast<std::ptrdiff_t>(ty) * cols + tx0,
                        tx1 - tx0 + 1, 1);
    };
    const auto mark = [&](const MeshVertex* v, std::uint32_t n) {
        if (n == 0) return;
        float x0 = v[0].x, y0 = v[0].y, x1 = v[0].x, y1 = v[0].y;
        for (std::uint32_t i = 1; i < n; ++i) {
            x0 = std::min(x0, v[i].x), y0 = std::min(y0, v[i].y);
            x1 = std::max(x1, v[i].x), y1 = std::max(y1, v[i].y);
        }
        mark_box(x0, y0, x1, y1);
    };
    for (std::size_t b = 0; b < now.batches.size(); ++b) {
        const ShapeBatch& o = last_.batches[b];
        const ShapeBatch& n = now.batches[b];
        if (o.picture != n.picture || o.is_page != n.is_page || o.blend != n.blend)
            return Change::Whole;
        const MeshVertex* ov = last_.corners.data() + o.first;
        const MeshVertex* nv = now.corners.data() + n.first;
        if (o.count == n.count) {
            if (std::memcmp(ov, nv, n.count * sizeof(MeshVertex)) == 0) continue;
            // The same triangles: only those that changed, old place and new.
            for (std::uint32_t t = 0; t + 3 <= n.count; t += 3) {
                if (std::memcmp(ov + t, nv + t, 3 * sizeof(MeshVertex)) == 0) continue;
                mark(ov + t, 3);
                mark(nv + t, 3);
            }
        } else {
            // Triangles came or went: all the batch covered and covers.
            mark(ov, o.count);
            mark(nv, n.count);
        }
    }
    if (!any) return Change::None;
    // Runs of dirty tiles in a row, grown downwards while the rows below have the same run.
    std::size_t area = 0;
    for (int ty = 0; ty < rows; ++ty) {
        for (int tx = 0; tx < cols;) {
            if (dirty_[static_cast<std::size_t>(ty) * cols + tx] != 1) {
                ++tx;
                continue;
            }
            int end = tx;
            while (end < cols && dirty_[static_cast<std::size_t>(ty) * cols + end] == 1) ++end;
            int below = ty + 1;
            const auto same_run = [&](int y) {
                const auto row = dirty_.begin() + static_cast<std::ptrdiff_t>(y) * cols;
                return std::all_of(row + tx, row + end, [](std::uint8_t d) { return d == 1; }) &&
                       (tx == 0 || row[tx - 1] != 1) && (end == cols || row[end] != 1);
            };
            while (below < rows && same_run(below)) ++below;
            for (int y = ty; y < below; ++y)
                std::fill_n(dirty_.begin() + static_cast<std::ptrdiff_t>(y) * cols + tx, end - tx,
                            2);
            const SDL_Rect r{tx * kTile, ty * kTile, (end - tx) * kTile, (below - ty) * kTile};
            damage_.push_back(r);
            area += static_cast<std::size_t>(r.w) * r.h;
            tx = end;
        }
    }
    // Many pieces, or most of the frame: drawing it whole is cheaper.
    if (damage_.size() > 16 || area * 2 > static_cast<std::size_t>(size.x * size.y)) {
        damage_.clear();
        return Change::Whole;
    }
    return Change::Partial;
}

void SdlRenderer::draw_mesh(const Mesh& mesh, const SDL_Rect* only) {
    if (mesh.vertices.empty()) return;
    for (std::size_t bi = 0; bi < mesh.batches.size(); ++bi) {
        const Batch& b = mesh.batches[bi];
        if (b.count == 0) continue;
        if (only && bi < last_.batches.size()) {
            // Batches wholly outside the rectangle being drawn again are passed over.
            const ShapeBatch& sb = last_.batches[bi];
            if (sb.x1 + 1 < only->x || sb.y1 + 1 < only->y || sb.x0 - 1 > only->x + only->w ||
                sb.y0 - 1 > only->y + only->h)
                continue;
        }
        SDL_Texture* tex = nullptr;
        if (b.atlas)
            tex = static_cast<SDL_Texture*>(const_cast<void*>(b.atlas));
        else if (b.texture && !(tex = texture_for(*b.texture)))
            continue;
        SDL_BlendMode mode = b.blend == BlendMode::Add      ? SDL_BLENDMODE_ADD
                             : b.blend == BlendMode::Opaque ? SDL_BLENDMODE_NONE
                                                            : SDL_BLENDMODE_BLEND;
        if (mode == SDL_BLENDMODE_BLEND && b.texture && texture_opaque(b.texture)) {
            // An opaque picture drawn untinted replaces what lies under it (tinted, SDL's copy
            // without blending is slower than its blend).
            bool solid = true;
            for (std::uint32_t i = b.first; i < b.first + b.count && solid; ++i) {
                const MeshVertex& v = mesh.vertices[mesh.indices[i]];
                solid = (v.r & v.g & v.b & v.a) == 255;
            }
            if (solid) mode = SDL_BLENDMODE_NONE;
        }
        if (!tex && mode == SDL_BLENDMODE_BLEND) {
            // Opaque shapes need no blending, which SDL's software path pays for per pixel.
            bool opaque = true;
            for (std::uint32_t i = b.first; i < b.first + b.count && opaque; ++i)
                opaque = mesh.vertices[mesh.indices[i]].a == 255;
            if (opaque) mode = SDL_BLENDMODE_NONE;
        }
        if (tex)
            SDL_SetTextureBlendMode(tex, mode);
        else
            SDL_SetRenderDrawBlendMode(renderer_, mode);
        if (!tex && software_)
            fill_untextured(mesh, b.first, b.count);
        else if (tex && software_)
            copy_textured(mesh, tex, mode, b.first, b.count);
        else
            geometry(mesh, tex, mesh.indices.data() + b.first, static_cast<int>(b.count));
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

SDL_Surface* SdlRenderer::frame_surface() const {
    if (!software_ || SDL_GetRenderTarget(renderer_)) return nullptr;
    SDL_Surface* s = surface_ ? surface_ : window_ ? SDL_GetWindowSurface(window_) : nullptr;
    if (!s || s->format->BytesPerPixel != 4 || s->format->Rmask != 0x00FF0000u ||
        s->format->Gmask != 0x0000FF00u || s->format->Bmask != 0x000000FFu)
        return nullptr;
    return s;
}

bool SdlRenderer::blend_rect(const SDL_Rect& r, const MeshVertex& c) {
    // SDL blends a translucent rectangle pixel by pixel through generic code; this loop is many
    // times faster and gives the same result.
    SDL_Surface* s = frame_surface();
    if (!s) return false;
    SDL_RenderFlush(renderer_);
    const SDL_Rect lim = limits(s);
    const int x0 = std::max(lim.x, r.x), y0 = std::max(lim.y, r.y);
    const int x1 = std::min(lim.x + lim.w, r.x + r.w), y1 = std::min(lim.y + lim.h, r.y + r.h);
    const std::uint32_t a = c.a, keep = 255 - a;
    // The source with its alpha applied, all four channels packed; the destination is scaled by
    // 255 - a two channels at a time.
    const std::uint32_t src =
        (a << 24) | (mul255(c.r, a) << 16) | (mul255(c.g, a) << 8) | mul255(c.b, a);
    if (SDL_MUSTLOCK(s)) SDL_LockSurface(s);
    for (int y = y0; y < y1 && x1 > x0; ++y)
        blend_span(reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s->pixels) +
                                                    static_cast<std::ptrdiff_t>(y) * s->pitch) +
                       x0,
                   x1 - x0, src, keep);
    if (SDL_MUSTLOCK(s)) SDL_UnlockSurface(s);
    return true;
}

// SDL's software path rasterises untextured triangles pixel by pixel even where two of them make
// a plain rectangle, which its rectangle fill does many times faster: those go there.
void SdlRenderer::fill_untextured(const Mesh& mesh, std::uint32_t first, std::uint32_t count) {
    const int* idx = mesh.indices.data();
    const auto& v = mesh.vertices;
    std::uint32_t run = first;  // start of the triangles not yet drawn
    auto flush = [&](std::uint32_t to) {
        if (to > run) geometry(mesh, nullptr, idx + run, static_cast<int>(to - run));
    };
    for (std::uint32_t i = first; i + 6 <= first + count; i += 3) {
        // Two triangles (a b c) (a c d) over an axis-aligned rectangle of one colour.
        const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
        if (idx[i + 3] != a || idx[i + 4] != c) continue;
        const int d = idx[i + 5];
        const MeshVertex &A = v[a], &B = v[b], &C = v[c], &D = v[d];
        auto same = [&](const MeshVertex& p) {
            return p.r == A.r && p.g == A.g && p.b == A.b && p.a == A.a;
        };
        const bool aligned = (A.y == B.y && B.x == C.x && C.y == D.y && D.x == A.x) ||
                             (A.x == B.x && B.y == C.y && C.x == D.x && D.y == A.y);
        if (!aligned || !same(B) || !same(C) || !same(D)) continue;
        flush(i);
        // The pixels whose centres lie inside, as the triangles would have filled them.
        auto px = [](float v) { return static_cast<int>(std::ceil(v - 0.5f)); };
        const int x0 = px(std::min(A.x, C.x)), y0 = px(std::min(A.y, C.y));
        const SDL_Rect r{x0, y0, px(std::max(A.x, C.x)) - x0, px(std::max(A.y, C.y)) - y0};
        SDL_BlendMode mode = SDL_BLENDMODE_NONE;
        SDL_GetRenderDrawBlendMode(renderer_, &mode);
        if (mode == SDL_BLENDMODE_BLEND && A.a == 255) {
            // Opaque in a blended batch: SDL would blend it pixel by pixel, a step darker.
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
            SDL_SetRenderDrawColor(renderer_, A.r, A.g, A.b, A.a);
            if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
            SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
        } else if (mode != SDL_BLENDMODE_BLEND || !blend_rect(r, A)) {
            SDL_SetRenderDrawColor(renderer_, A.r, A.g, A.b, A.a);
            if (r.w > 0 && r.h > 0) SDL_RenderFillRect(renderer_, &r);
        }
        ++draw_calls_;
        i += 3;
        run = i + 3;
    }
    flush(first + count);
}

// SDL's software path copies a picture 1:1 quickly only when it is neither tinted nor added;
// otherwise it goes pixel by pixel through generic code, and a scaled copy with blending is
// stretched into a new surface first. Those copies, from pictures whose pixels can be read here,
// are done by loops that give the same result (scaled ones within a level or so) many times
// faster. Untinted opaque 1:1 copies stay SDL's, which are as fast.
void SdlRenderer::copy_textured(const Mesh& mesh, SDL_Texture* tex, SDL_BlendMode mode,
                                std::uint32_t first, std::uint32_t count) {
    SDL_Surface* out = own_blits_ ? frame_surface() : nullptr;
    Uint32 format = 0;
    int access = 0, tw = 0, th = 0;
    if (!out || SDL_QueryTexture(tex, &format, &access, &tw, &th) != 0 ||
        access != SDL_TEXTUREACCESS_STREAMING || format != SDL_PIXELFORMAT_ARGB8888) {
        geometry(mesh, tex, mesh.indices.data() + first, static_cast<int>(count));
        return;
    }
    const int* idx = mesh.indices.data();
    const auto& v = mesh.vertices;
    void* texels = nullptr;
    int pitch = 0;
    std::uint32_t run = first;  // start of the triangles not yet drawn
    auto flush = [&](std::uint32_t to) {
        if (to > run) geometry(mesh, tex, idx + run, static_cast<int>(to - run));
    };
    auto texel = [](float p, int& out) {
        out = static_cast<int>(std::lround(p));
        return std::abs(p - static_cast<float>(out)) < 1e-3f;
    };
    for (std::uint32_t i = first; i + 6 <= first + count; i += 3) {
        // Two triangles (a b c) (a c d) over an upright rectangle, corners clockwise from the
        // top-left, one colour, each pixel one texel.
        const int a = idx[i], b = idx[i + 1], c = idx[i + 2];
        if (idx[i + 3] != a || idx[i + 4] != c) continue;
        const MeshVertex &A = v[a], &B = v[b], &C = v[c], &D = v[idx[i + 5]];
        if (!(A.y == B.y && B.x == C.x && C.y == D.y && D.x == A.x && A.x < C.x && A.y < C.y))
            continue;
        if (!(A.v == B.v && B.u == C.u && C.v == D.v && D.u == A.u)) continue;
        const auto same = [&](const MeshVertex& p) {
            return p.r == A.r && p.g == A.g && p.b == A.b && p.a == A.a;
        };
        if (!same(B) || !same(C) || !same(D)) continue;
        int u0, v0, u1, v1;
        if (!texel(A.u * tw, u0) || !texel(A.v * th, v0) || !texel(C.u * tw, u1) ||
            !texel(C.v * th, v1) || u0 < 0 || v0 < 0 || u1 > tw || v1 > th)
            continue;
        // Where SDL puts the copy: it cuts the corner and the size to whole pixels, and copies
        // 1:1 only when that size is the texels'.
        const int x0 = static_cast<int>(A.x), y0 = static_cast<int>(A.y);
        const int x1 = x0 + static_cast<int>(C.x - A.x), y1 = y0 + static_cast<int>(C.y - A.y);
        const bool scaled = x1 - x0 != u1 - u0 || y1 - y0 != v1 - v0;
        const bool untinted = (A.r & A.g & A.b & A.a) == 255;
        if (mode == SDL_BLENDMODE_NONE && (!scaled || !untinted)) continue;
        if (scaled) {
            SDL_ScaleMode sm = SDL_ScaleModeNearest;
            if (x1 <= x0 || y1 <= y0 || SDL_GetTextureScaleMode(tex, &sm) != 0 ||
                sm != SDL_ScaleModeLinear)
                continue;
        }
        if (!texels && SDL_LockTexture(tex, nullptr, &texels, &pitch) != 0) {
            texels = nullptr;
            break;
        }
        flush(i);
        SDL_RenderFlush(renderer_);
        // What of the rectangle lies inside the window (and the area being drawn again).
        const SDL_Rect lim = limits(out);
        const int cx0 = std::max(lim.x, x0), cy0 = std::max(lim.y, y0);
        const int cx1 = std::min(lim.x + lim.w, x1), cy1 = std::min(lim.y + lim.h, y1);
        const std::uint32_t tint = (std::uint32_t{A.a} << 24) | (std::uint32_t{A.r} << 16) |
                                   (std::uint32_t{A.g} << 8) | A.b;
        if (SDL_MUSTLOCK(out)) SDL_LockSurface(out);
        if (scaled && cx1 > cx0 && cy1 > cy0) {
            const auto row_at = [&](int v) {
                return reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(texels) +
                    static_cast<std::ptrdiff_t>(v) * pitch);
            };
            const int n = cx1 - cx0;
            taps_.resize(static_cast<std::size_t>(n));
            for (int x = cx0; x < cx1; ++x) {
                StretchTap t = stretch_tap(u1 - u0, x1 - x0, x - x0);
                taps_[x - cx0] = t;
            }
            // Only the texels the taps reach are mixed between rows.
            const int lo = taps_.front().index, hi = taps_.back().next;
            for (StretchTap& t : taps_) t.index -= lo, t.next -= lo;
            mixed_.resize(static_cast<std::size_t>(hi - lo + 1));
            sampled_.resize(static_cast<std::size_t>(n));
            for (int y = cy0; y < cy1; ++y) {
                const StretchTap th = stretch_tap(v1 - v0, y1 - y0, y - y0);
                const std::uint32_t* top = row_at(v0 + th.index) + u0 + lo;
                if (th.weight != 0) {
                    mix_rows(mixed_.data(), top, row_at(v0 + th.next) + u0 + lo, hi - lo + 1,
                             th.weight);
                    top = mixed_.data();
                }
                auto* dst =
                    reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * out->pitch) +
                    cx0;
                sample_row(mode == SDL_BLENDMODE_NONE ? dst : sampled_.data(), top, taps_.data(),
                           n);
                if (mode == SDL_BLENDMODE_ADD)
                    add_pixels(dst, sampled_.data(), n, tint);
                else if (mode == SDL_BLENDMODE_BLEND)
                    blend_pixels(dst, sampled_.data(), n, tint);
            }
        }
        for (int y = cy0; y < cy1 && cx1 > cx0 && !scaled; ++y) {
            auto* dst =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(out->pixels) +
                                                 static_cast<std::ptrdiff_t>(y) * out->pitch) +
                cx0;
            const auto* src = reinterpret_cast<const std::uint32_t*>(
                                  static_cast<const std::uint8_t*>(texels) +
                                  static_cast<std::ptrdiff_t>(v0 + y - y0) * pitch) +
                              (u0 + cx0 - x0);
            if (mode == SDL_BLENDMODE_ADD)
                add_pixels(dst, src, cx1 - cx0, tint);
            else
                blend_pixels(dst, src, cx1 - cx0, tint);
        }
        if (SDL_MUSTLOCK(out)) SDL_UnlockSurface(out);
        ++draw_calls_;
        ++own_copies_;
        i += 3;
        run = i + 3;
    }
    if (texels) SDL_UnlockTexture(tex);
    flush(first + count);
}

namespace {

// The mesh's first shape is an opaque untextured rectangle over all of 0..w, 0..h.
bool starts_with_opaque_fill(const Mesh& mesh, int w, int h) {
    if (mesh.batches.empty()) return false;
    const Batch& b = mesh.batches.front();
    if (b.texture || b.atlas || b.blend == BlendMode::Add || b.count < 6) return false;
    const int* idx = mesh.indices.data() + b.first;
    if (idx[3] != idx[0] || idx[4] != idx[2]) return false;
    const MeshVertex &A = mesh.vertices[idx[0]], &B = mesh.vertices[idx[1]],
                     &C = mesh.vertices[idx[2]], &D = mesh.vertices[idx[5]];
    for (const MeshVertex* v : {&A, &B, &C, &D})
        if (v->a != 255) return false;
    const bool aligned = (A.y == B.y && B.x == C.x && C.y == D.y && D.x == A.x) ||
                         (A.x == B.x && B.y == C.y && C.x == D.x && D.y == A.y);
    return aligned && std::min(A.x, C.x) <= 0.f && std::min(A.y, C.y) <= 0.f &&
           std::max(A.x, C.x) >= float(w) && std::max(A.y, C.y) >= float(h);
}

}  // namespace

bool SdlRenderer::draw_group(const DrawList& list, const DrawCmd& group,
                             const Transform2D& to_pixels, Color tint) {
    const std::size_t first = static_cast<std::size_t>(&group - list.commands.data()) + 1;
    Transform2D linear = to_pixels;
    linear.tx = linear.ty = 0;
    // Steady under the rounding of a moving element's transform.
    auto q = [](double v) { return std::round(v * 1e5) / 1e5; };
    linear = {q(linear.a), q(linear.b), q(linear.c), q(linear.d), 0, 0};
    const std::uint64_t content = list.content_hash(first, group.count);
    std::uint64_t key = content;
    for (double v : {linear.a, linear.b, linear.c, linear.d, view_.scale})
        key = (key ^ std::hash<double>{}(v)) * 0x100000001b3ull;
    const Vec2 at{std::round(to_pixels.tx), std::round(to_pixels.ty)};

    auto it = flats_.find(key);
    if (group.own_size && it == flats_.end() && own_size_picture(content, linear, to_pixels, tint))
        return true;
    if (it == flats_.end() || (it->second.cut && !(it->second.at == at))) {
        Flat f;
        flat_tess_.run_range(list, first, group.count, linear, view_.scale, *glyphs_, flat_mesh_);
        if (flat_mesh_.vertices.empty()) return true;
        float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
        for (const MeshVertex& v : flat_mesh_.vertices) {
            x0 = std::min(x0, v.x), y0 = std::min(y0, v.y);
            x1 = std::max(x1, v.x), y1 = std::max(y1, v.y);
        }
        // Only what can show in the window is kept (a backdrop may be far larger).
        const Vec2 win = view_.window;
        Rect box{{std::floor(x0), std::floor(y0)},
                 {std::ceil(x1) - std::floor(x0), std::ceil(y1) - std::floor(y0)}};
        const Rect shown{{-at.x, -at.y}, win};
        if (!group.own_size && (box.left() < shown.left() || box.top() < shown.top() ||
                                box.right() > shown.right() || box.bottom() > shown.bottom())) {
            const double l = std::max(box.left(), shown.left()),
                         t = std::max(box.top(), shown.top());
            const double r = std::min(box.right(), shown.right()),
                         b = std::min(box.bottom(), shown.bottom());
            box = {{l, t}, {r - l, b - t}};
            f.cut = true;
            f.at = at;
        }
        const int w = static_cast<int>(box.size.x), h = static_cast<int>(box.size.y);
        if (w <= 0 || h <= 0) return true;  // wholly outside the window
        // A group scaled up past what one picture holds is drawn as it is, unflattened.
        if (w > max_side_ || h > max_side_) return false;
        SDL_Texture* target =
            SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
        if (!target) return false;
        for (MeshVertex& v : flat_mesh_.vertices) {
            v.x -= static_cast<float>(box.left());
            v.y -= static_cast<float>(box.top());
        }
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(w) * h);
        SDL_SetRenderTarget(renderer_, target);
        SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        const std::size_t calls = draw_calls_;
        decode_new_pictures(flat_mesh_);
        draw_mesh(flat_mesh_);
        draw_calls_ = calls;
        const bool read = SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                               pixels.data(), w * 4) == 0;
        SDL_SetRenderTarget(renderer_, nullptr);
        SDL_DestroyTexture(target);
        if (!read) return false;
        // A group laid on an opaque fill is opaque, whatever SDL's blending (which rounds an
        // opaque pixel's alpha down a step per layer laid over it) leaves in the alpha channel.
        if (starts_with_opaque_fill(flat_mesh_, w, h))
            for (std::uint32_t& p : pixels) p |= 0xFF000000u;
        // Blending onto clear pixels leaves colour times alpha: back to straight alpha.
        f.opaque = true;
        for (std::uint32_t& p : pixels) {
            const std::uint32_t a = p >> 24;
            if (a == 255) continue;
            f.opaque = false;
            if (a == 0) {
                p = 0;
                continue;
            }
            auto un = [a](std::uint32_t c) {
                return std::min<std::uint32_t>(255, (c * 255 + a / 2) / a);
            };
            p = (a << 24) | (un((p >> 16) & 255) << 16) | (un((p >> 8) & 255) << 8) | un(p & 255);
        }
        f.texture = SDL_CreateTexture(
            renderer_, SDL_PIXELFORMAT_ARGB8888,
            software_ ? SDL_TEXTUREACCESS_STREAMING : SDL_TEXTUREACCESS_STATIC, w, h);
        if (!f.texture) return false;
        SDL_UpdateTexture(f.texture, nullptr, pixels.data(), w * 4);
        SDL_SetTextureScaleMode(f.texture,
                                group.own_size ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        f.offset = box.pos;
        f.size = box.size;
        if (group.own_size) {
            f.family = content;
            f.made = linear;
            ++own_size_makes_;
        }
        ++flattenings_;
        if (it != flats_.end() && it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = flats_.insert_or_assign(key, f).first;
    }
    Flat& f = it->second;
    f.used = frame_;
    const Vec2 p = at + f.offset;
    const Vec2 corners[4] = {p, p + Vec2{f.size.x, 0}, p + f.size, p + Vec2{0, f.size.y}};
    tess_.add_quad(f.texture, corners, tint,
                   f.opaque && tint.a >= 1.f ? BlendMode::Opaque : BlendMode::Normal);
    return true;
}

bool SdlRenderer::own_size_picture(std::uint64_t content, const Transform2D& linear,
                                   const Transform2D& to_pixels, Color tint) {
    // How far two transforms put a picture's far corner apart, in pixels.
    const auto apart = [](const Transform2D& x, const Transform2D& y, const Flat& f) {
        const double reach =
            std::max(f.size.x, f.size.y) / std::max(1e-9, std::abs(y.a) + std::abs(y.b));
        return (std::abs(x.a - y.a) + std::abs(x.b - y.b) + std::abs(x.c - y.c) +
                std::abs(x.d - y.d)) *
               reach;
    };
    Family& fam = families_[content];
    const Transform2D last = fam.last;
    const bool followed = fam.seen + 1 == frame_;
    fam.last = linear;
    fam.seen = frame_;
    // The pictures of this content: one within half a pixel is copied 1:1; the largest one
    // stands in, scaled, while the scale still changes.
    Flat* near = nullptr;
    Flat* largest = nullptr;
    for (auto& [k, f] : flats_) {
        if (f.family != content || !f.texture) continue;
        if (!near && apart(f.made, linear, f) < 0.5) near = &f;
        if (!largest ||
            std::abs(f.made.a * f.made.d - f.made.b * f.made.c) >
                std::abs(largest->made.a * largest->made.d - largest->made.b * largest->made.c))
            largest = &f;
    }
    const BlendMode blend =
        [&](const Flat& f) {
            return f.opaque && tint.a >= 1.f ? BlendMode::Opaque : BlendMode::Normal;
        }(near      ? *near
          : largest ? *largest
                    : Flat{});
    if (near) {
        near->used = frame_;
        const Vec2 p = Vec2{std::round(to_pixels.tx), std::round(to_pixels.ty)} + near->offset;
        const Vec2 corners[4] = {p, p + Vec2{near->size.x, 0}, p + near->size,
                                 p + Vec2{0, near->size.y}};
        tess_.add_quad(near->texture, corners, tint, blend);
        return true;
    }
    if (!largest) return false;
    // Settled (it moved less than a twentieth of a pixel since the last frame): made anew at
    // this size, one picture a frame.
    const bool settled = followed && apart(last, linear, *largest) < 0.05;
    if (settled && own_size_makes_ == 0) return false;
    largest->used = frame_;
    const Transform2D back = largest->made.inverse();
    Transform2D through = to_pixels;
    const Vec2 lo = largest->offset, hi = largest->offset + largest->size;
    const auto put = [&](Vec2 p) { return through.apply(back.apply(p)); };
    const Vec2 corners[4] = {put(lo), put(Vec2{hi.x, lo.y}), put(hi), put(Vec2{lo.x, hi.y})};
    tess_.add_quad(largest->texture, corners, tint, blend);
    return true;
}

void SdlRenderer::geometry(const Mesh& mesh, SDL_Texture* tex, const int* indices, int count) {
    if (count <= 0) return;
    // One stride for all three streams: SDL's software path reads them that way.
    const MeshVertex* v = mesh.vertices.data();
    SDL_RenderGeometryRaw(renderer_, tex, &v->x, sizeof(MeshVertex),
                          reinterpret_cast<const SDL_Color*>(&v->r), sizeof(MeshVertex), &v->u,
                          sizeof(MeshVertex), static_cast<int>(mesh.vertices.size()), indices,
                          count, sizeof(int));
    ++draw_calls_;
}

SDL_Rect SdlRenderer::limits(const SDL_Surface* s) const {
    SDL_Rect all{0, 0, s->w, s->h};
    if (!clip_) return all;
    SDL_Rect cut{};
    return SDL_IntersectRect(&all, &*clip_, &cut) ? cut : SDL_Rect{0, 0, 0, 0};
}

void SdlRenderer::present() {
    if (frame_targeted_) {
        // The frame was drawn smaller than the window: shown scaled to fill it, whole.
        SDL_SetRenderTarget(renderer_, nullptr);
        frame_targeted_ = false;
        if (unchanged_) return;
        SDL_RenderCopy(renderer_, frame_target_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        return;
    }
    if (unchanged_) return;
    if (!damage_.empty() && window_ && !surface_) {
        // Only what was drawn again goes to the window.
        SDL_RenderFlush(renderer_);
        SDL_UpdateWindowSurfaceRects(window_, damage_.data(), static_cast<int>(damage_.size()));
        return;
    }
    SDL_RenderPresent(renderer_);
}

bool SdlRenderer::read_pixels(Image& out) const {
    const Vec2 size = output_size();
    out = Image(static_cast<int>(size.x), static_cast<int>(size.y));
    // Never more than the image holds, whatever the target (the window may be larger).
    const SDL_Rect all{0, 0, out.width, out.height};
    return SDL_RenderReadPixels(renderer_, &all, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                                out.width * 4) == 0;
}

bool SdlRenderer::read_frame(Image& out, std::string& error) {
    if (read_pixels(out)) return true;
    error = std::string("cannot read the frame: ") + SDL_GetError();
    return false;
}

bool SdlRenderer::save_png(const std::filesystem::path& file, std::string& error) {
    Image img;
    return read_frame(img, error) && write_png(img, file, error);
}

bool SdlRenderer::set_vsync(bool on) {
    // SDL's software renderer would claim it without waiting: the loop paces it instead.
    if (software_) return !on;
    if (SDL_RenderSetVSync(renderer_, on ? 1 : 0) != 0) return false;
    vsync_ = on;
    return true;
}

}  // namespace lf
