// The application icon: two glowing lanes on a dark glass tile, a note on each, the line in gold.
// Drawn analytically at every size so small icons stay crisp instead of being scaled down.
#include <algorithm>
#include <cmath>

#include "scenes.hpp"

namespace lanefall::pictures {

namespace {

float round_rect_distance(float x, float y, float cx, float cy, float hw, float hh, float r) {
    const float qx = std::fabs(x - cx) - (hw - r), qy = std::fabs(y - cy) - (hh - r);
    return std::hypot(std::max(qx, 0.f), std::max(qy, 0.f)) + std::min(std::max(qx, qy), 0.f) - r;
}

float coverage(float distance, float px) {
    return std::clamp(0.5f - distance / px, 0.f, 1.f);
}

struct Layer {
    Rgb c;
    float a;
};

Layer over(Layer below, Layer above) {
    const float a = above.a + below.a * (1 - above.a);
    if (a <= 0) return {{0, 0, 0}, 0};
    return {(above.c * above.a + below.c * (below.a * (1 - above.a))) * (1.f / a), a};
}

// One sample in unit coordinates (0..1 across the icon); `px` is one pixel in those units.
Layer icon_sample(float x, float y, float px) {
    const Rgb deep = hex("#0B0E24"), indigo = hex("#1C2150"), cyan = hex("#35E0FF"),
              magenta = hex("#FF4FA8"), gold = hex("#FFC857"), text = hex("#F2F4FF");
    // Tile with a soft top-lit gradient and a thin light edge.
    const float tile = round_rect_distance(x, y, 0.5f, 0.5f, 0.46f, 0.46f, 0.16f);
    Layer out{mix(indigo, deep, std::clamp(y * 1.1f, 0.f, 1.f)), coverage(tile, px)};
    if (out.a <= 0) return out;
    const float edge = coverage(std::fabs(tile + 0.012f) - 0.006f, px) * 0.35f;
    out = over(out, {text, edge * out.a});

    // Two lanes of dark glass with their colour glowing toward the line.
    const float line_y = 0.72f;
    struct Lane {
        float cx;
        Rgb c;
        float note_y;
    };
    for (const Lane& lane : {Lane{0.36f, cyan, 0.69f}, Lane{0.64f, magenta, 0.36f}}) {
        const float body = round_rect_distance(x, y, lane.cx, 0.5f, 0.11f, 0.36f, 0.05f);
        const float glow = std::clamp(1 - std::fabs(y - line_y) / 0.35f, 0.f, 1.f);
        out =
            over(out, {mix(deep, lane.c, 0.10f + 0.22f * glow * glow), coverage(body, px) * 0.9f});
        // Note: a glowing pill with a bright core.
        const float note = round_rect_distance(x, y, lane.cx, lane.note_y, 0.085f, 0.035f, 0.035f);
        const float halo = std::exp(-std::max(note, 0.f) * std::max(note, 0.f) / 0.0012f);
        out = over(out, {lane.c, halo * 0.45f * coverage(body, px)});
        out = over(out, {mix(lane.c, text, 0.35f), coverage(note, px)});
    }
    // A hit: the cyan note flares as it meets the line.
    const float fx = x - 0.36f, fy = y - line_y;
    const float flare = std::exp(-(fx * fx + fy * fy) / 0.006f) +
                        0.5f * std::exp(-(fx * fx) / 0.04f - (fy * fy) / 0.00015f);
    out = over(out, {mix(cyan, text, 0.5f), std::min(1.f, flare * 0.8f) * out.a});
    // The judgement line in gold across both lanes, with a soft bloom.
    const float bar = round_rect_distance(x, y, 0.5f, line_y, 0.30f, 0.012f, 0.012f);
    const float bloom = std::exp(-std::max(bar, 0.f) * std::max(bar, 0.f) / 0.0009f);
    out = over(out, {gold, bloom * 0.5f * out.a});
    out = over(out, {mix(gold, text, 0.3f), coverage(bar, px) * out.a});
    return out;
}

}  // namespace

Canvas app_icon(int size) {
    Canvas c(size, size);
    auto& px = c.rgba();
    const float unit = 1.f / static_cast<float>(size);
    constexpr int kSub = 4;  // 4x4 supersampling
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            Rgb acc;
            float alpha = 0;
            for (int s = 0; s < kSub * kSub; ++s) {
                const float sx = (x + (s % kSub + 0.5f) / kSub) * unit;
                const float sy = (y + (s / kSub + 0.5f) / kSub) * unit;
                const Layer l = icon_sample(sx, sy, unit);
                acc = acc + l.c * l.a;
                alpha += l.a;
            }
            float* d = &px[(static_cast<size_t>(y) * size + x) * 4];
            if (alpha > 0) {
                d[0] = acc.r / alpha;
                d[1] = acc.g / alpha;
                d[2] = acc.b / alpha;
            }
            d[3] = alpha / (kSub * kSub);
        }
    return c;
}

}  // namespace lanefall::pictures
