// UTF-8 decoding, estimated metrics and line layout.
#include "engine/canvas/text_layout.hpp"

#include <algorithm>
#include <cmath>

namespace lf {

// Turns UTF-8 text into glyph quads placed in pixels, and measures the result in canvas units.
// layout_text decodes the text with next_code_point, moves a pen along a baseline with the numbers
// the glyph source gives, and shifts the lines for alignment once the block's width is known.
// measure_text picks the pixel size with raster_px, scales the letter spacing to it, runs that
// same layout and divides by the scale. EstimatedGlyphs is a source that works from the pixel size
// and the character's width class alone.
bool is_wide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0x303E) ||
           (c >= 0x3041 && c <= 0x33FF) || (c >= 0x3400 && c <= 0x4DBF) ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xA000 && c <= 0xA4CF) ||
           (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

// The caller guarantees i < s.size(). At least one byte is consumed even for bad input, so a loop
// over the text comes to an end. E2 82 AC gives 0x2, then 0x82, then 0x20AC.
char32_t next_code_point(std::string_view s, std::size_t& i) {
    constexpr char32_t bad = 0xFFFD;
    const auto b0 = static_cast<unsigned char>(s[i++]);
    if (b0 < 0x80) return b0;
    int extra;
    char32_t cp;
    if ((b0 & 0xE0) == 0xC0)
        extra = 1, cp = b0 & 0x1F;
    else if ((b0 & 0xF0) == 0xE0)
        extra = 2, cp = b0 & 0x0F;
    else if ((b0 & 0xF8) == 0xF0)
        extra = 3, cp = b0 & 0x07;
    else
        return bad;
    for (int k = 0; k < extra; ++k) {
        if (i >= s.size()) return bad;
        const auto b = static_cast<unsigned char>(s[i]);
        if ((b & 0xC0) != 0x80) return bad;  // leave the byte to start the next character
        cp = (cp << 6) | (b & 0x3F);
        ++i;
    }
    // Indexed by the number of continuation bytes: a value that would fit a shorter form is
    // refused. C0 80 decodes to 0, below the 0x80 a two-byte form starts at, and reads as U+FFFD.
    static constexpr char32_t min_for[] = {0, 0x80, 0x800, 0x10000};
    if (cp < min_for[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return bad;
    return cp;
}

int raster_px(double size, double shown, double view) {
    // The minimum applies at the window's scale, before the text's own shrinking. Size 10 with
    // view 1 and shown 0.5 is lifted to 14 and rasterised at 7. A view of zero skips the division.
    const double lifted = view > 0 ? std::max(size, kMinTextPx / view) : size;
    const long px = std::lround(lifted * shown);
    return static_cast<int>(std::clamp(px, 1L, static_cast<long>(kMaxRasterPx)));
}

FontMetrics EstimatedGlyphs::metrics(int px) {
    return {0.8f * px, 0.2f * px, 1.25f * px};
}

// The result lives in scratch_, which the next call overwrites, so a caller copies what it wants
// to keep. At 20 pixels an 'A' advances 11 and spans x 1 to 10.
const GlyphInfo& EstimatedGlyphs::glyph(int px, char32_t cp) {
    // Quads without pixels: a placeholder page, so layouts can be checked without a font.
    static const char placeholder_page = 0;
    // Clearing leaves a space with a null atlas and an empty box, which layout_text takes as
    // nothing to place.
    scratch_ = {};
    const bool space = cp == ' ' || cp == 0x3000;
    scratch_.advance = (is_wide(cp) ? 1.0f : 0.55f) * px;
    if (!space) {
        scratch_.x0 = 0.05f * px;
        scratch_.x1 = scratch_.advance - 0.05f * px;
        scratch_.y0 = -0.75f * px;
        scratch_.y1 = 0.1f * px;
        scratch_.atlas = &placeholder_page;
    }
    return scratch_;
}

void layout_text(GlyphSource& glyphs, std::string_view text, int px, const TextStyle& style,
                 float letter_spacing_px, TextBlock& out) {
    out.glyphs.clear();
    out.px = px;
    const FontMetrics m = glyphs.metrics(px);
    const float skip = m.line_skip * static_cast<float>(style.line_spacing);

    // The widest of the ten digits sets the advance for all of them, so a number keeps its width
    // as its digits change.
    float digit_advance = 0;
    if (style.tabular_digits)
        for (char32_t d = '0'; d <= '9'; ++d)
            digit_advance = std::max(digit_advance, glyphs.glyph(px, d).advance);

    std::vector<float> line_widths;
    // Index of the first glyph of each line; the alignment pass uses it to find which glyphs to
    // move.
    std::vector<std::size_t> line_starts{0};
    float pen = 0, baseline = m.ascent, width = 0;
    char32_t prev = 0;
    std::size_t i = 0;
    while (i < text.size()) {
        const char32_t cp = next_code_point(text, i);
        if (cp == '\n') {
            // Spacing was added after the last character too; taking it back keeps it out of the
            // line's width.
            if (prev) pen -= letter_spacing_px;
            line_widths.push_back(std::max(pen, 0.f));
            width = std::max(width, pen);
            line_starts.push_back(out.glyphs.size());
            pen = 0;
            baseline += skip;
            prev = 0;
            continue;
        }
        // Kerning is asked for before the glyph, because the glyph's reference holds only until
        // the next call to the source.
        if (prev) pen += glyphs.kerning(px, prev, cp);
        const GlyphInfo& g = glyphs.glyph(px, cp);
        const bool digit = style.tabular_digits && cp >= '0' && cp <= '9';
        const float advance = digit ? digit_advance : g.advance;
        // Centres a narrow digit in the shared advance by whole pixels: 7 in 12 leaves 5, and half
        // of that rounds to 3.
        const float shift = digit ? std::round((digit_advance - g.advance) / 2) : 0.f;
        if (g.atlas || g.x1 > g.x0) {
            out.glyphs.push_back({g.atlas, pen + shift + g.x0, baseline + g.y0, pen + shift + g.x1,
                                  baseline + g.y1, baseline, g.u0, g.v0, g.u1, g.v1});
        }
        pen += advance + letter_spacing_px;
        prev = cp;
    }
    if (prev) pen -= letter_spacing_px;
    // The last line has no '\n' to close it, so it is recorded here. Even empty text therefore has
    // one line, and the size() - 1 below cannot wrap. Negative spacing or kerning can pull the pen
    // below zero, hence the clamp.
    line_widths.push_back(std::max(pen, 0.f));
    width = std::max(width, pen);

    out.width = width;
    // Two lines at 20 pixels with the estimated metrics and a line spacing of 1 give 25 + 16 + 4 =
    // 45.
    out.height = skip * static_cast<float>(line_widths.size() - 1) + m.ascent + m.descent;
    if (style.h_align == HAlign::Left) return;
    // An end mark, so the last line can also read line_starts[l + 1].
    line_starts.push_back(out.glyphs.size());
    for (std::size_t l = 0; l < line_widths.size(); ++l) {
        float dx = width - line_widths[l];
        // Rounded to keep the glyphs' pixel alignment: a line of 61 in a block of 100 moves by 20,
        // not 19.5.
        if (style.h_align == HAlign::Center) dx = std::round(dx / 2);
        for (std::size_t g = line_starts[l]; g < line_starts[l + 1]; ++g) {
            out.glyphs[g].x0 += dx;
            out.glyphs[g].x1 += dx;
        }
    }
}

// Follows the real raster size, which raster_px may have lifted or capped: spacing 1 at size 20
// becomes 2 at 40 pixels. A size of zero or less gives no spacing.
float letter_spacing_px(const TextStyle& style, int px) {
    return style.size > 0 ? static_cast<float>(style.letter_spacing * px / style.size) : 0.f;
}

// `scale` must be above zero, since the pixel size is divided by it.
Vec2 measure_text(GlyphSource& glyphs, std::string_view text, const TextStyle& style,
                  double scale) {
    TextBlock block;
    const int px = raster_px(style.size, scale);
    // Drawn upright, the block keeps its raster pixels: a unit is 1 / scale of them.
    const double units_per_px = 1.0 / scale;
    layout_text(glyphs, text, px, style, letter_spacing_px(style, px), block);
    return {block.width * units_per_px, block.height * units_per_px};
}

}  // namespace lf
