// SDL2_ttf glyphs rasterised at their pixel size into atlas pages, drawn from there. Text asked
// for ahead is rasterised on a worker thread; the pages stay the main thread's.
#pragma once

#include <SDL.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "engine/canvas/text_layout.hpp"
#include "engine/platform/font_lookup.hpp"

namespace lf {

class GlyphWorker;

class SdlGlyphs : public GlyphSource {
  public:
    // Small pages: a new one costs under a millisecond where a 1024 one cost several.
    static constexpr int kPageSize = 512;
    static constexpr std::size_t kMaxPages = 32;

    SdlGlyphs(SDL_Renderer* renderer, FontFile font);
    ~SdlGlyphs() override;
    SdlGlyphs(const SdlGlyphs&) = delete;
    SdlGlyphs& operator=(const SdlGlyphs&) = delete;

    FontMetrics metrics(int px) override;
    const GlyphInfo& glyph(int px, char32_t cp) override;
    float kerning(int px, char32_t left, char32_t right) override;
    std::uint64_t generation() const override { return generation_; }
    // Opens the size and rasterises the characters not yet cached on the worker thread.
    void ask_ahead(std::string_view text, int px) override;

    // Between frames: starts the cache over once it has outgrown its pages.
    void trim();
    std::size_t cached_glyphs() const { return cache_.size(); }
    const FontFile& font_file() const { return file_; }
    // False when the font file could not be opened.
    bool ok() const { return ok_; }

    // Blocks until everything asked ahead so far is rasterised (or was taken by the main thread).
    void finish_ahead();
    // Glyphs rasterised on this thread, and on the worker in time to be used, since the start.
    std::size_t rendered_here() const { return rendered_here_; }
    std::size_t rendered_ahead() const;

    // One glyph as SDL_ttf renders it, cut to its ink, in ARGB8888.
    struct Bitmap {
        bool ok = false;  // the font opened
        float advance = 0;
        int min_x = 0, ascent = 0;
        int ink_x = 0, ink_y = 0, w = 0, h = 0;  // the inked box in the rendered surface
        std::vector<std::uint32_t> pixels;       // (w + 2) x (h + 2): the ink in a clear frame
    };

  private:
    TTF_Font* font(int px);
    bool place(int w, int h, int& x, int& y, SDL_Texture*& page);
    GlyphWorker& worker();

    SDL_Renderer* renderer_;
    FontFile file_;
    std::vector<char> data_;  // the whole font file, shared by every size and by the worker
    bool ok_ = false;
    std::unordered_map<int, TTF_Font*> fonts_;
    std::unordered_map<std::uint64_t, GlyphInfo> cache_;
    struct Page {
        SDL_Texture* texture;
        int x = 1, y = 1, row_height = 0;
    };
    std::vector<Page> pages_;
    GlyphInfo empty_;
    std::uint64_t generation_ = 0;
    std::size_t rendered_here_ = 0;
    std::unique_ptr<GlyphWorker> worker_;  // started by the first ask_ahead
};

}  // namespace lf
