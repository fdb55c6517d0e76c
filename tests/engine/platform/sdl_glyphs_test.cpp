// Glyphs rasterised ahead on the worker thread: each once, the same pixels as on the main thread,
// and a clean shutdown with work still queued.
#include <gtest/gtest.h>

#include <SDL.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/platform/font_lookup.hpp"
#include "engine/platform/sdl_glyphs.hpp"

namespace lf {
namespace {

const char* const kText = "永和九年，岁在癸丑 Lanefall 0123456789";

std::vector<char32_t> code_points(std::string_view s) {
    std::set<char32_t> seen;
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) {
        const char32_t cp = next_code_point(s, i);
        if (seen.insert(cp).second) out.push_back(cp);
    }
    return out;
}

// A software renderer over a surface, which is all the glyph pages need.
class GlyphsAhead : public ::testing::Test {
  protected:
    void SetUp() override {
        font_ = find_cjk_font();
        ASSERT_TRUE(font_) << "no CJK font installed (scripts/install-deps installs one)";
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        ASSERT_TRUE(renderer_) << SDL_GetError();
    }
    void TearDown() override {
        if (renderer_) SDL_DestroyRenderer(renderer_);
        if (surface_) SDL_FreeSurface(surface_);
    }
    std::unique_ptr<SdlGlyphs> make() {
        auto g = std::make_unique<SdlGlyphs>(renderer_, *font_);
        EXPECT_TRUE(g->ok());
        return g;
    }
    // The glyph's pixels as its page holds them.
    std::vector<std::uint32_t> pixels(const GlyphInfo& g) {
        std::vector<std::uint32_t> out;
        if (!g.atlas) return out;
        auto* page = static_cast<SDL_Texture*>(const_cast<void*>(g.atlas));
        void* data = nullptr;
        int pitch = 0;
        const int k = SdlGlyphs::kPageSize;
        const SDL_Rect r{static_cast<int>(g.u0 * k), static_cast<int>(g.v0 * k),
                         static_cast<int>((g.u1 - g.u0) * k + 0.5f),
                         static_cast<int>((g.v1 - g.v0) * k + 0.5f)};
        if (SDL_LockTexture(page, &r, &data, &pitch) != 0) return out;
        for (int y = 0; y < r.h; ++y) {
            const auto* row = reinterpret_cast<const std::uint32_t*>(
                static_cast<const std::uint8_t*>(data) + y * pitch);
            out.insert(out.end(), row, row + r.w);
        }
        SDL_UnlockTexture(page);
        return out;
    }

    std::optional<FontFile> font_;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
};

TEST_F(GlyphsAhead, AGlyphAskedAheadIsRenderedOnceAndLooksAsIfRenderedHere) {
    const auto cps = code_points(kText);
    auto ahead = make();
    auto here = make();
    for (int px : {16, 37, 120}) {  // 16 is open from the start; 37 and 120 open ahead
        const std::size_t before = ahead->rendered_ahead();
        ahead->ask_ahead(kText, px);
        ahead->ask_ahead(kText, px);  // asked twice, still rendered once
        ahead->finish_ahead();
        EXPECT_EQ(ahead->rendered_ahead() - before, cps.size()) << px;
        const FontMetrics ma = ahead->metrics(px), mh = here->metrics(px);
        EXPECT_EQ(ma.ascent, mh.ascent);
        EXPECT_EQ(ma.line_skip, mh.line_skip);
        for (char32_t cp : cps) {
            const GlyphInfo a = ahead->glyph(px, cp);
            const GlyphInfo h = here->glyph(px, cp);
            SCOPED_TRACE(testing::Message()
                         << "px " << px << " U+" << std::hex << static_cast<std::uint32_t>(cp));
            EXPECT_EQ(a.advance, h.advance);
            EXPECT_EQ(a.x0, h.x0);
            EXPECT_EQ(a.y0, h.y0);
            EXPECT_EQ(a.x1, h.x1);
            EXPECT_EQ(a.y1, h.y1);
            EXPECT_EQ(pixels(a), pixels(h));
        }
        ahead->ask_ahead(kText, px);  // all cached now: nothing more to do
        ahead->finish_ahead();
        EXPECT_EQ(ahead->rendered_ahead() - before, cps.size());
    }
    EXPECT_EQ(ahead->rendered_here(), 0u);
}

TEST_F(GlyphsAhead, DrawingWhileTheWorkerRunsRendersEachGlyphOnce) {
    // The main thread takes what is ready and does the rest itself, never waiting for the worker.
    const std::string text = std::string(kText) + "兰亭集序群贤毕至少长咸集此地有崇山峻岭茂林修竹";
    const auto cps = code_points(text);
    for (int px : {24, 48, 96}) {
        auto g = make();
        g->ask_ahead(text, px);
        for (char32_t cp : cps) g->glyph(px, cp);
        g->finish_ahead();
        EXPECT_EQ(g->rendered_here() + g->rendered_ahead(), cps.size()) << px;
        EXPECT_EQ(g->cached_glyphs(), cps.size());
    }
}

TEST_F(GlyphsAhead, GoingAwayWithWorkQueuedOrUnclaimedIsClean) {
    // Under the sanitizers: no leak of fonts or bitmaps, nothing touched after it is freed.
    const std::string text = std::string(kText) + "兰亭集序群贤毕至少长咸集此地有崇山峻岭";
    {
        auto g = make();
        for (int px = 20; px < 200; px += 15) g->ask_ahead(text, px);
    }
    {
        auto g = make();
        g->ask_ahead(text, 30);
        g->glyph(30, U'永');
        g->finish_ahead();  // ready, never drawn
        g->ask_ahead(text, 250);
    }
}

}  // namespace
}  // namespace lf
