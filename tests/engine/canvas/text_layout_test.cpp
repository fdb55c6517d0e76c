// UTF-8 decoding and line layout.
#include <gtest/gtest.h>

#include "engine/canvas/text_layout.hpp"

namespace lf {
namespace {

std::vector<char32_t> decode(std::string_view s) {
    std::vector<char32_t> out;
    for (std::size_t i = 0; i < s.size();) out.push_back(next_code_point(s, i));
    return out;
}

TEST(Utf8, DecodesAndReplacesMalformedBytes) {
    struct Case {
        std::string text;
        std::vector<char32_t> cps;
    } cases[] = {
        {"a1", {'a', '1'}},
        {"连击", {0x8FDE, 0x51FB}},
        {"“”，。", {0x201C, 0x201D, 0xFF0C, 0x3002}},
        {"\xF0\x9F\x8E\xB5", {0x1F3B5}},
        {"\xE4\xB8", {0xFFFD}},  // cut short at the end
        {"\xE4"
         "a",
         {0xFFFD, 'a'}},             // the next character survives a broken lead
        {"\xC0\xAF", {0xFFFD}},      // overlong
        {"\xED\xA0\x80", {0xFFFD}},  // a lone surrogate
        {"\xFF", {0xFFFD}},
    };
    for (const Case& c : cases) EXPECT_EQ(decode(c.text), c.cps) << c.text;
}

TEST(TextLayout, DigitsShareOneAdvanceAndLinesStack) {
    // Proportional estimate with a narrow "1": tabular digits must still line up.
    class Glyphs : public EstimatedGlyphs {
      public:
        const GlyphInfo& glyph(int px, char32_t cp) override {
            g_ = EstimatedGlyphs::glyph(px, cp);
            if (cp == '1') g_.advance = px * 0.3f;
            return g_;
        }

      private:
        GlyphInfo g_;
    } glyphs;
    TextStyle st;
    TextBlock a, b;
    layout_text(glyphs, "111", 20, st, 0, a);
    layout_text(glyphs, "888", 20, st, 0, b);
    EXPECT_FLOAT_EQ(a.width, b.width);
    st.tabular_digits = false;
    layout_text(glyphs, "111", 20, st, 0, a);
    EXPECT_LT(a.width, b.width);

    TextBlock two;
    layout_text(glyphs, "ab\ncd", 20, st, 0, two);
    const FontMetrics m = glyphs.metrics(20);
    EXPECT_FLOAT_EQ(two.height, m.line_skip + m.ascent + m.descent);
    EXPECT_GT(two.glyphs[2].y0, two.glyphs[0].y0 + m.line_skip - 0.01f);
}

TEST(TextLayout, CentredLinesAndLetterSpacing) {
    EstimatedGlyphs glyphs;
    TextStyle st;
    st.h_align = HAlign::Center;
    TextBlock block;
    layout_text(glyphs, "中文中文\n中", 20, st, 0, block);
    EXPECT_FLOAT_EQ(block.width, 80);
    // The short line sits in the middle of the long one.
    EXPECT_NEAR(block.glyphs[4].x0 - 1, 30, 0.01);
    TextBlock spaced;
    layout_text(glyphs, "中文", 20, TextStyle{}, 5, spaced);
    EXPECT_FLOAT_EQ(spaced.width, 45);  // spacing between characters, not after the last
}

TEST(TextLayout, MeasuredSizeBarelyDependsOnTheScale) {
    EstimatedGlyphs glyphs;
    TextStyle st;
    st.size = 24;
    const Vec2 a = measure_text(glyphs, "得分: 12345", st, 1.0);
    const Vec2 b = measure_text(glyphs, "得分: 12345", st, 1.5);
    EXPECT_NEAR(a.x, b.x, 1.0);
    EXPECT_NEAR(a.y, b.y, 1.0);
    EXPECT_EQ(raster_px(24, 1.5), 36);
    EXPECT_EQ(raster_px(1000, 2), kMaxRasterPx);
    // Small type at the window's scale is lifted to the smallest that reads; shrunk by a parent
    // it shrinks from there.
    EXPECT_EQ(raster_px(13, 0.625), kMinTextPx);
    EXPECT_EQ(raster_px(24, 0.01), kMinTextPx);
    EXPECT_EQ(raster_px(13, 0.5, 1.0), kMinTextPx / 2);
    EXPECT_EQ(raster_px(30, 0.5, 1.0), 15);
}

}  // namespace
}  // namespace lf
