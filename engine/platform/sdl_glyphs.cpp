#include "engine/platform/sdl_glyphs.hpp"

#include <algorithm>
#include <fstream>

#include "engine/log/log.hpp"

namespace lf {

SdlGlyphs::SdlGlyphs(SDL_Renderer* renderer, FontFile font)
    : renderer_(renderer), file_(std::move(font)) {
    if (!TTF_WasInit() && TTF_Init() != 0) {
        log_error("cannot start SDL_ttf: %s", TTF_GetError());
        return;
    }
    // Read once: every size opens from memory instead of seeking through the file again.
    std::ifstream in(file_.path, std::ios::binary | std::ios::ate);
    if (in) {
        data_.resize(static_cast<std::size_t>(in.tellg()));
        in.seekg(0);
        if (!in.read(data_.data(), static_cast<std::streamsize>(data_.size()))) data_.clear();
    }
    ok_ = this->font(16) != nullptr;
}

SdlGlyphs::~SdlGlyphs() {
    for (Page& p : pages_) SDL_DestroyTexture(p.texture);
    for (auto& [px, f] : fonts_) TTF_CloseFont(f);
}

TTF_Font* SdlGlyphs::font(int px) {
    if (auto it = fonts_.find(px); it != fonts_.end()) return it->second;
    SDL_RWops* rw =
        data_.empty() ? nullptr : SDL_RWFromConstMem(data_.data(), static_cast<int>(data_.size()));
    TTF_Font* f = rw ? TTF_OpenFontIndexRW(rw, 1, px, file_.index) : nullptr;
    if (!f) {
        log_error("cannot open font %s: %s", file_.path.c_str(), TTF_GetError());
        return nullptr;
    }
    TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    fonts_[px] = f;
    return f;
}

FontMetrics SdlGlyphs::metrics(int px) {
    TTF_Font* f = font(px);
    if (!f) return {0.8f * px, 0.2f * px, 1.25f * px};
    return {static_cast<float>(TTF_FontAscent(f)), static_cast<float>(-TTF_FontDescent(f)),
            static_cast<float>(TTF_FontLineSkip(f))};
}

float SdlGlyphs::kerning(int px, char32_t left, char32_t right) {
    TTF_Font* f = font(px);
    if (!f) return 0.f;
    const int k = TTF_GetFontKerningSizeGlyphs32(f, left, right);
    return static_cast<float>(k);
}

bool SdlGlyphs::place(int w, int h, int& x, int& y, SDL_Texture*& page) {
    if (w + 2 > kPageSize || h + 2 > kPageSize) return false;
    auto fits = [&](Page& p) {
        if (p.x + w + 1 > kPageSize) {  // next shelf
            p.x = 1;
            p.y += p.row_height + 1;
            p.row_height = 0;
        }
        if (p.y + h + 1 > kPageSize) return false;
        x = p.x;
        y = p.y;
        p.x += w + 1;
        p.row_height = std::max(p.row_height, h);
        page = p.texture;
        return true;
    };
    if (!pages_.empty() && fits(pages_.back())) return true;
    // Streaming on the software renderer, so that the renderer can read them to copy glyphs.
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(renderer_, &info);
    SDL_Texture* t =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                          (info.flags & SDL_RENDERER_SOFTWARE) ? SDL_TEXTUREACCESS_STREAMING
                                                               : SDL_TEXTUREACCESS_STATIC,
                          kPageSize, kPageSize);
    if (!t) {
        log_error("cannot make a glyph page: %s", SDL_GetError());
        return false;
    }
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    // Pages start transparent: filtering at a glyph's border must read nothing from its neighbour.
    std::vector<std::uint32_t> zero(static_cast<std::size_t>(kPageSize) * kPageSize, 0x00FFFFFFu);
    SDL_UpdateTexture(t, nullptr, zero.data(), kPageSize * 4);
    pages_.push_back({t});
    return fits(pages_.back());
}

const GlyphInfo& SdlGlyphs::glyph(int px, char32_t cp) {
    const std::uint64_t key = (static_cast<std::uint64_t>(px) << 32) | cp;
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    GlyphInfo g;
    TTF_Font* f = font(px);
    if (!f) return empty_;
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) == 0)
        g.advance = static_cast<float>(advance);

    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (s) {
        SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                                ? s
                                : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        if (argb) {
            SDL_LockSurface(argb);
            // The surface spans the whole line height; keep only the inked part.
            int bx0 = argb->w, by0 = argb->h, bx1 = -1, by1 = -1;
            for (int y = 0; y < argb->h; ++y) {
                const auto* row = reinterpret_cast<const std::uint32_t*>(
                    static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
                for (int x = 0; x < argb->w; ++x)
                    if (row[x] >> 24) {
                        bx0 = std::min(bx0, x);
                        bx1 = std::max(bx1, x);
                        by0 = std::min(by0, y);
                        by1 = std::max(by1, y);
                    }
            }
            int ax = 0, ay = 0;
            SDL_Texture* page = nullptr;
            if (bx1 >= bx0 && place(bx1 - bx0 + 1, by1 - by0 + 1, ax, ay, page)) {
                const int w = bx1 - bx0 + 1, h = by1 - by0 + 1;
                const SDL_Rect dst{ax, ay, w, h};
                const auto* src =
                    static_cast<const std::uint8_t*>(argb->pixels) + by0 * argb->pitch + bx0 * 4;
                SDL_UpdateTexture(page, &dst, src, argb->pitch);
                // The rendered surface starts at the pen, or at the ink when it reaches left of it;
                // its top is the ascent above the baseline.
                const float origin_x = static_cast<float>(std::min(minx, 0));
                const float origin_y = -static_cast<float>(TTF_FontAscent(f));
                g.x0 = origin_x + bx0;
                g.y0 = origin_y + by0;
                g.x1 = g.x0 + w;
                g.y1 = g.y0 + h;
                g.atlas = page;
                const float inv = 1.0f / kPageSize;
                g.u0 = ax * inv;
                g.v0 = ay * inv;
                g.u1 = (ax + w) * inv;
                g.v1 = (ay + h) * inv;
            }
            SDL_UnlockSurface(argb);
            if (argb != s) SDL_FreeSurface(argb);
        }
        SDL_FreeSurface(s);
    }
    return cache_.emplace(key, g).first->second;
}

void SdlGlyphs::trim() {
    if (pages_.size() <= kMaxPages) return;
    log_info("glyph cache full (%zu glyphs on %zu pages): starting over", cache_.size(),
             pages_.size());
    for (Page& p : pages_) SDL_DestroyTexture(p.texture);
    pages_.clear();
    cache_.clear();
    ++generation_;
}

}  // namespace lf
