#include "engine/platform/sdl_glyphs.hpp"
#include "engine/platform/sdl_thread.hpp"

#include <algorithm>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>

#include "engine/jobs/jobs.hpp"
#include "engine/log/log.hpp"

namespace lf {

namespace {

constexpr std::uint32_t kClear = 0x00FFFFFFu;  // transparent white

constexpr std::uint64_t key_of(int px, char32_t cp) {
    return (static_cast<std::uint64_t>(px) << 32) | cp;
}

// FreeType's library is shared by every SDL_ttf font: opening and closing faces must not overlap
// across threads (rendering with distinct faces may).
std::mutex& face_mutex() {
    static std::mutex m;
    return m;
}

TTF_Font* open_font(const std::vector<char>& data, int index, int px) {
    if (data.empty()) return nullptr;
    SDL_RWops* rw = SDL_RWFromConstMem(data.data(), static_cast<int>(data.size()));
    if (!rw) return nullptr;
    std::lock_guard lock(face_mutex());
    TTF_Font* f = TTF_OpenFontIndexRW(rw, 1, px, index);
    if (f) TTF_SetFontHinting(f, TTF_HINTING_LIGHT);
    return f;
}

void close_font(TTF_Font* f) {
    std::lock_guard lock(face_mutex());
    TTF_CloseFont(f);
}

SdlGlyphs::Bitmap render_glyph(TTF_Font* f, char32_t cp) {
    SdlGlyphs::Bitmap b;
    if (!f) return b;
    b.ok = true;
    b.ascent = TTF_FontAscent(f);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (TTF_GlyphMetrics32(f, cp, &minx, &maxx, &miny, &maxy, &advance) == 0) {
        b.advance = static_cast<float>(advance);
        b.min_x = minx;
    }
    SDL_Surface* s = TTF_RenderGlyph32_Blended(f, cp, SDL_Color{255, 255, 255, 255});
    if (!s) return b;
    SDL_Surface* argb = s->format->format == SDL_PIXELFORMAT_ARGB8888
                            ? s
                            : SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    if (argb) {
        SDL_LockSurface(argb);
        auto row = [argb](int y) {
            return reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(argb->pixels) + y * argb->pitch);
        };
        // The surface spans the whole line height; keep only the inked part.
        int bx0 = argb->w, by0 = argb->h, bx1 = -1, by1 = -1;
        for (int y = 0; y < argb->h; ++y)
            for (int x = 0; x < argb->w; ++x)
                if (row(y)[x] >> 24) {
                    bx0 = std::min(bx0, x);
                    bx1 = std::max(bx1, x);
                    by0 = std::min(by0, y);
                    by1 = std::max(by1, y);
                }
        if (bx1 >= bx0) {
            b.ink_x = bx0;
            b.ink_y = by0;
            b.w = bx1 - bx0 + 1;
            b.h = by1 - by0 + 1;
            // With a transparent frame: filtering at the ink's edge reads nothing from the page.
            const int stride = b.w + 2;
            b.pixels.assign(static_cast<std::size_t>(stride) * (b.h + 2), kClear);
            for (int y = 0; y < b.h; ++y)
                std::copy_n(row(by0 + y) + bx0, b.w,
                            b.pixels.begin() + static_cast<long>(y + 1) * stride + 1);
        }
        SDL_UnlockSurface(argb);
        if (argb != s) SDL_FreeSurface(argb);
    }
    SDL_FreeSurface(s);
    return b;
}

}  // namespace

// Opens font sizes and renders glyphs asked for ahead, as one job at a time that runs while
// there is work, with font handles of its own (a handle is never used by two threads at once).
// What the main thread needs before the job has it is done there (a glyph the job has is never
// rendered again).
class GlyphWorker {
  public:
    GlyphWorker(const std::vector<char>& data, int index) : data_(data), index_(index) {}
    // Waits for the job, which reads the font data (at most one glyph: it stops at the next).
    ~GlyphWorker() {
        {
            std::lock_guard lock(m_);
            stop_ = true;
        }
        if (drain_.valid()) drain_.wait();
        for (auto& [px, job] : fonts_)
            if (job.font) close_font(job.font);
        for (auto& [px, f] : own_)
            if (f) close_font(f);
    }

    // A handle at `px` for the main thread, and glyphs by key.
    void ask(std::optional<int> font_px, const std::vector<std::uint64_t>& keys) {
        {
            std::lock_guard lock(m_);
            if (font_px && fonts_.emplace(*font_px, FontJob{}).second)
                font_queue_.push_back(*font_px);
            for (std::uint64_t k : keys) {
                // Results nobody took (text asked for and then not drawn) are bounded.
                if (glyphs_.size() >= kMaxWaiting)
                    std::erase_if(glyphs_,
                                  [](const auto& kv) { return kv.second.state == State::Ready; });
                if (glyphs_.size() >= kMaxWaiting) break;
                if (glyphs_.emplace(k, GlyphJob{}).second) glyph_queue_.push_back(k);
            }
            if (draining_ || (font_queue_.empty() && glyph_queue_.empty())) return;
            draining_ = true;
        }
        drain_ = run_job("rasterising glyphs", [this] {
            run();
            return true;
        });
    }

    // The handle opened ahead at `px`, or null when it is not ready: the main thread never waits,
    // it opens or renders what is not done yet itself, and the worker drops its copy.
    TTF_Font* take_font(int px) {
        std::lock_guard lock(m_);
        auto it = fonts_.find(px);
        if (it == fonts_.end()) return nullptr;
        TTF_Font* f = it->second.state == State::Ready ? it->second.font : nullptr;
        fonts_.erase(it);
        return f;
    }

    // Likewise the glyph rendered ahead.
    std::optional<SdlGlyphs::Bitmap> take_glyph(std::uint64_t key) {
        std::lock_guard lock(m_);
        auto it = glyphs_.find(key);
        if (it == glyphs_.end()) return std::nullopt;
        std::optional<SdlGlyphs::Bitmap> out;
        if (it->second.state == State::Ready) out = std::move(it->second.bitmap);
        glyphs_.erase(it);
        return out;
    }

    // The job runs until nothing is left, so waiting for it finishes everything asked.
    void finish() {
        if (drain_.valid()) drain_.wait();
    }

    std::size_t rendered() const {
        std::lock_guard lock(m_);
        return rendered_;
    }

  private:
    static constexpr std::size_t kMaxWaiting = 4096;
    enum class State : std::uint8_t { Queued, Working, Ready };
    struct FontJob {
        State state = State::Queued;
        TTF_Font* font = nullptr;
    };
    struct GlyphJob {
        State state = State::Queued;
        SdlGlyphs::Bitmap bitmap;
    };

    void run() {
        release_sdl_state_at_thread_exit();
        std::unique_lock lock(m_);
        while (!stop_ && !(font_queue_.empty() && glyph_queue_.empty())) {
            if (!font_queue_.empty()) {
                // Sizes first: laying text out starts with its size's metrics.
                const int px = font_queue_.front();
                font_queue_.pop_front();
                auto it = fonts_.find(px);
                if (it != fonts_.end() && it->second.state == State::Queued) {
                    it->second.state = State::Working;
                    lock.unlock();
                    TTF_Font* f = open_font(data_, index_, px);
                    lock.lock();
                    auto now = fonts_.find(px);
                    if (now != fonts_.end() && now->second.state == State::Working)
                        now->second = {State::Ready, f};
                    else if (f)  // the main thread opened its own meanwhile
                        close_font(f);
                }
            } else {
                // Newest first: the main thread draws from the front, so the two meet midway.
                const std::uint64_t key = glyph_queue_.back();
                glyph_queue_.pop_back();
                auto it = glyphs_.find(key);
                if (it != glyphs_.end() && it->second.state == State::Queued) {
                    it->second.state = State::Working;
                    lock.unlock();
                    SdlGlyphs::Bitmap b = render_glyph(own_font(static_cast<int>(key >> 32)),
                                                       static_cast<char32_t>(key & 0xFFFFFFFFu));
                    lock.lock();
                    auto now = glyphs_.find(key);
                    if (now != glyphs_.end() && now->second.state == State::Working) {
                        now->second = {State::Ready, std::move(b)};
                        ++rendered_;
                    }
                }
            }
        }
        draining_ = false;
    }

    TTF_Font* own_font(int px) {
        auto it = own_.find(px);
        if (it == own_.end()) it = own_.emplace(px, open_font(data_, index_, px)).first;
        return it->second;
    }

    const std::vector<char>& data_;
    const int index_;
    mutable std::mutex m_;
    std::deque<int> font_queue_;
    std::deque<std::uint64_t> glyph_queue_;
    std::unordered_map<int, FontJob> fonts_;
    std::unordered_map<std::uint64_t, GlyphJob> glyphs_;
    std::unordered_map<int, TTF_Font*> own_;  // the running job's alone
    std::size_t rendered_ = 0;
    bool draining_ = false;  // a job is on its way or running
    bool stop_ = false;
    Job<bool> drain_;  // the main thread's
};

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
    worker_.reset();  // before the font data it reads goes
    for (Page& p : pages_) SDL_DestroyTexture(p.texture);
    for (auto& [px, f] : fonts_) close_font(f);
}

GlyphWorker& SdlGlyphs::worker() {
    if (!worker_) worker_ = std::make_unique<GlyphWorker>(data_, file_.index);
    return *worker_;
}

TTF_Font* SdlGlyphs::font(int px) {
    if (auto it = fonts_.find(px); it != fonts_.end()) return it->second;
    TTF_Font* f = worker_ ? worker_->take_font(px) : nullptr;
    if (!f) f = open_font(data_, file_.index, px);
    if (!f) {
        log_error("cannot open font %s: %s", file_.path.c_str(), TTF_GetError());
        return nullptr;
    }
    fonts_[px] = f;
    return f;
}

void SdlGlyphs::ask_ahead(std::string_view text, int px) {
    if (!ok_ || px <= 0) return;
    std::vector<std::uint64_t> keys;
    for (std::size_t i = 0; i < text.size();) {
        const char32_t cp = next_code_point(text, i);
        if (cp == '\n') continue;
        const std::uint64_t k = key_of(px, cp);
        if (!cache_.count(k) && std::find(keys.begin(), keys.end(), k) == keys.end())
            keys.push_back(k);
    }
    const bool need_font = !fonts_.count(px);
    if (!need_font && keys.empty()) return;
    worker().ask(need_font ? std::optional<int>(px) : std::nullopt, keys);
}

void SdlGlyphs::finish_ahead() {
    if (worker_) worker_->finish();
}

std::size_t SdlGlyphs::rendered_ahead() const {
    return worker_ ? worker_->rendered() : 0;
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
    // Not cleared: each glyph brings its transparent frame, the one pixel between neighbours that
    // filtering reads (clearing a whole page cost milliseconds).
    pages_.push_back({t});
    return fits(pages_.back());
}

const GlyphInfo& SdlGlyphs::glyph(int px, char32_t cp) {
    const std::uint64_t key = key_of(px, cp);
    if (auto it = cache_.find(key); it != cache_.end()) return it->second;

    std::optional<Bitmap> ahead = worker_ ? worker_->take_glyph(key) : std::nullopt;
    Bitmap b;
    if (ahead && ahead->ok) {
        b = std::move(*ahead);
    } else {
        TTF_Font* f = font(px);
        if (!f) return empty_;
        b = render_glyph(f, cp);
        ++rendered_here_;
    }
    GlyphInfo g;
    g.advance = b.advance;
    int ax = 0, ay = 0;
    SDL_Texture* page = nullptr;
    if (b.w > 0 && place(b.w, b.h, ax, ay, page)) {
        const SDL_Rect dst{ax - 1, ay - 1, b.w + 2, b.h + 2};
        SDL_UpdateTexture(page, &dst, b.pixels.data(), (b.w + 2) * 4);
        // The rendered surface starts at the pen, or at the ink when it reaches left of it; its
        // top is the ascent above the baseline.
        const float origin_x = static_cast<float>(std::min(b.min_x, 0));
        const float origin_y = -static_cast<float>(b.ascent);
        g.x0 = origin_x + b.ink_x;
        g.y0 = origin_y + b.ink_y;
        g.x1 = g.x0 + b.w;
        g.y1 = g.y0 + b.h;
        g.atlas = page;
        const float inv = 1.0f / kPageSize;
        g.u0 = ax * inv;
        g.v0 = ay * inv;
        g.u1 = (ax + b.w) * inv;
        g.v1 = (ay + b.h) * inv;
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
