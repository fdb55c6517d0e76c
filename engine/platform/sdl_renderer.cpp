#include "engine/platform/sdl_renderer.hpp"

#include <SDL_image.h>

#include <cstddef>

#include "engine/log/log.hpp"

namespace lf {

static_assert(sizeof(MeshVertex) == sizeof(SDL_Vertex));
static_assert(offsetof(MeshVertex, r) == offsetof(SDL_Vertex, color));
static_assert(offsetof(MeshVertex, u) == offsetof(SDL_Vertex, tex_coord));

std::unique_ptr<SdlRenderer> SdlRenderer::for_window(SDL_Window* window, bool vsync,
                                                     const FontFile& font, std::string& error) {
    const Uint32 flags = vsync ? SDL_RENDERER_PRESENTVSYNC : 0;
    SDL_Renderer* r = SDL_CreateRenderer(window, -1, flags | SDL_RENDERER_ACCELERATED);
    if (!r) r = SDL_CreateRenderer(window, -1, flags);
    if (!r) r = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!r) {
        error = std::string("cannot create a renderer: ") + SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(r, &info);
    auto out = std::unique_ptr<SdlRenderer>(
        new SdlRenderer(r, nullptr, (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0, font));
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
    // SDL's software rasteriser pays for every triangle: no fringes there.
    tess_.set_antialias(!software_);
}

SdlRenderer::~SdlRenderer() {
    for (auto& [id, e] : textures_)
        if (e.texture) SDL_DestroyTexture(e.texture);
    glyphs_.reset();
    SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
}

std::string SdlRenderer::name() const {
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    return info.name ? info.name : "sdl";
}

Vec2 SdlRenderer::output_size() const {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    return {static_cast<double>(w), static_cast<double>(h)};
}

SDL_Texture* SdlRenderer::texture_for(const Texture& t) {
    if (auto it = textures_.find(t.id()); it != textures_.end()) return it->second.texture;
    Entry e;
    e.owner = t.weak_from_this();
    SDL_Surface* s = nullptr;
    if (const Image* img = t.image()) {
        s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(img->rgba.data()),
                                               img->width, img->height, 32, img->width * 4,
                                               SDL_PIXELFORMAT_RGBA32);
    } else {
        s = IMG_Load(t.path().c_str());
        if (!s) log_error("cannot decode image %s: %s", t.path().c_str(), IMG_GetError());
    }
    if (s) {
        e.texture = SDL_CreateTextureFromSurface(renderer_, s);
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
    if (++frame_ % 120 == 0) drop_unused_textures();
    glyphs_->trim();
    auto to8 = [](float v) { return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f); };
    SDL_SetRenderDrawColor(renderer_, to8(clear.r), to8(clear.g), to8(clear.b), 255);
    SDL_RenderClear(renderer_);

    tess_.run(list, view, *glyphs_, mesh_);
    draw_calls_ = 0;
    if (mesh_.vertices.empty()) return;
    for (const Batch& b : mesh_.batches) {
        if (b.count == 0) continue;
        SDL_Texture* tex = nullptr;
        if (b.atlas)
            tex = static_cast<SDL_Texture*>(const_cast<void*>(b.atlas));
        else if (b.texture && !(tex = texture_for(*b.texture)))
            continue;
        const SDL_BlendMode mode =
            b.blend == BlendMode::Add ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
        if (tex)
            SDL_SetTextureBlendMode(tex, mode);
        else
            SDL_SetRenderDrawBlendMode(renderer_, mode);
        geometry(tex, mesh_.indices.data() + b.first, static_cast<int>(b.count));
    }
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

void SdlRenderer::geometry(SDL_Texture* tex, const int* indices, int count) {
    if (count <= 0) return;
    // One stride for all three streams: SDL's software path reads them that way.
    const MeshVertex* v = mesh_.vertices.data();
    SDL_RenderGeometryRaw(renderer_, tex, &v->x, sizeof(MeshVertex),
                          reinterpret_cast<const SDL_Color*>(&v->r), sizeof(MeshVertex), &v->u,
                          sizeof(MeshVertex), static_cast<int>(mesh_.vertices.size()), indices,
                          count, sizeof(int));
    ++draw_calls_;
}

void SdlRenderer::present() {
    SDL_RenderPresent(renderer_);
}

bool SdlRenderer::read_pixels(Image& out) const {
    const Vec2 size = output_size();
    out = Image(static_cast<int>(size.x), static_cast<int>(size.y));
    return SDL_RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_RGBA32, out.rgba.data(),
                                out.width * 4) == 0;
}

bool SdlRenderer::save_png(const std::filesystem::path& file, std::string& error) {
    Image img;
    if (!read_pixels(img)) {
        error = std::string("cannot read the frame: ") + SDL_GetError();
        return false;
    }
    // Screenshots are opaque whatever the back buffer's alpha holds.
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(img.rgba.data(), img.width, img.height, 32,
                                                        img.width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) {
        error = SDL_GetError();
        return false;
    }
    const int rc = IMG_SavePNG(s, file.c_str());
    SDL_FreeSurface(s);
    if (rc != 0) {
        error = IMG_GetError();
        return false;
    }
    return true;
}

}  // namespace lf
