// Text as glyphs: the glyph source a renderer provides, UTF-8 decoding, and line layout.
#pragma once

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/math.hpp"

namespace lf {

enum class HAlign : std::uint8_t { Left, Center, Right };
enum class VAlign : std::uint8_t { Top, Center, Bottom };

// How a run of text looks. Sizes are canvas units; the renderer rasterises at size x scale.
struct TextStyle {
    double size = 24.0;
    Color color = Color::hex(0xF2F4FF);
    HAlign h_align = HAlign::Left;
    VAlign v_align = VAlign::Top;
    double line_spacing = 1.0;    // factor on the font's line height
    double letter_spacing = 0.0;  // extra units after each character
    bool tabular_digits = true;   // digits share one advance so counters do not jitter
    Color shadow{0, 0, 0, 0};     // drawn first, offset, when its alpha is above zero
    Vec2 shadow_offset{0.0, 2.0};
};

// Pixel metrics of one font size.
struct FontMetrics {
    float ascent = 0;     // baseline to top
    float descent = 0;    // baseline to bottom, positive
    float line_skip = 0;  // baseline to baseline
};

// One glyph at one pixel size. The quad is relative to the pen on the baseline (y grows down).
struct GlyphInfo {
    float advance = 0;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    const void* atlas = nullptr;  // renderer's texture; null draws nothing
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
};

class GlyphSource {
  public:
    virtual ~GlyphSource() = default;
    virtual FontMetrics metrics(int px) = 0;
    // The reference stays valid until the next call.
    virtual const GlyphInfo& glyph(int px, char32_t cp) = 0;
    virtual float kerning(int /*px*/, char32_t /*left*/, char32_t /*right*/) { return 0.f; }
    // Changes whenever glyphs handed out before may no longer be drawn (their pages are gone).
    virtual std::uint64_t generation() const { return 0; }
    // A hint that `text` will be drawn at `px` soon: a source may get its glyphs ready meanwhile.
    virtual void ask_ahead(std::string_view /*text*/, int /*px*/) {}
    // The same for text in `style`: tabular digits are laid out from all ten.
    void ask_ahead(std::string_view text, int px, const TextStyle& style) {
        ask_ahead(text, px);
        if (style.tabular_digits) ask_ahead("0123456789", px);
    }
};

// Metrics without a font: wide characters one em, others 0.55 em. Used by the null backend, so
// layouts built in tests come out close to the real ones.
class EstimatedGlyphs : public GlyphSource {
  public:
    FontMetrics metrics(int px) override;
    const GlyphInfo& glyph(int px, char32_t cp) override;

  private:
    GlyphInfo scratch_;
};

// East Asian wide and full-width characters (CJK, kana, hangul, full-width forms).
bool is_wide(char32_t cp);

// Decodes the code point at s[i] and moves i past it; malformed bytes read as U+FFFD.
char32_t next_code_point(std::string_view s, std::size_t& i);

// Text drawn at the window's own scale is never rasterised under this many pixels: smaller type
// loses its thin strokes. Text a parent shrinks (a far card) shrinks from there with it.
inline constexpr int kMinTextPx = 14;
// The pixel size text is rasterised at where it shows `shown` pixels a unit, in a window of
// `view` pixels a unit; capped so one glyph always fits a cache page.
int raster_px(double size, double shown, double view);
inline int raster_px(double size, double scale) {
    return raster_px(size, scale, scale);
}
inline constexpr int kMaxRasterPx = 320;

struct PlacedGlyph {
    const void* atlas;
    float x0, y0, x1, y1;  // pixels from the block's top-left
    float baseline;        // of its line, pixels from the block's top
    float u0, v0, u1, v1;
};

struct TextBlock {
    std::vector<PlacedGlyph> glyphs;
    float width = 0;   // pixels
    float height = 0;  // pixels
    int px = 0;
};

// Lays `text` out at `px`, lines split at '\n' and aligned by h_align inside the block's width.
// `letter_spacing_px` is added after every character but the last of a line.
void layout_text(GlyphSource& glyphs, std::string_view text, int px, const TextStyle& style,
                 float letter_spacing_px, TextBlock& out);

// Letter spacing in pixels at a raster size: it grows with the type.
float letter_spacing_px(const TextStyle& style, int px);

// The size of `text` in canvas units as drawn upright at `scale`.
Vec2 measure_text(GlyphSource& glyphs, std::string_view text, const TextStyle& style, double scale);

}  // namespace lf
