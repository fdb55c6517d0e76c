// Raster operations and PNG output (libpng).
#include "raster.hpp"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <cstdio>

#include <png.h>

namespace lanefall::pictures {

// Accepts exactly seven characters starting with '#', and throws on a wrong length or prefix.
// "#FF8000" becomes v = 0xFF8000, which the shifts split into 255, 128 and 0, giving r = 1, g =
// 0.502, b = 0.
Rgb hex(const std::string& h) {
    if (h.size() != 7 || h[0] != '#') throw std::runtime_error("bad colour " + h);
    unsigned v = std::stoul(h.substr(1), nullptr, 16);
    return {((v >> 16) & 255) / 255.f, ((v >> 8) & 255) / 255.f, (v & 255) / 255.f};
}

// t is not clamped: 0 returns a, 1 returns b, and values outside that range extrapolate past the
// two colours.
Rgb mix(const Rgb& a, const Rgb& b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Four floats per pixel, all zero, so a new canvas is fully transparent black. The cast comes
// first so the product is computed in size_t rather than int.
Canvas::Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<size_t>(w) * h * 4, 0.f) {}

void Canvas::vertical_gradient(const std::vector<Rgb>& stops) {
    for (int y = 0; y < h_; ++y) {
        // Maps the first row to 0 and the last to stops.size() - 1; max(1, ...) avoids dividing by
        // zero on a one-row canvas. With 3 stops and 5 rows, row 1 gives t = 0.5, halfway between
        // the first two stops.
        float t = static_cast<float>(y) / std::max(1, h_ - 1) * (stops.size() - 1);
        // On the last row t equals stops.size() - 1, so the cap keeps stops[i + 1] in range and f
        // becomes 1. At least two stops are required.
        size_t i = std::min(static_cast<size_t>(t), stops.size() - 2);
        float f = t - i;
        // Smoothstep easing: the slope is zero at each stop, so segments join without a visible
        // crease. f = 0.25 gives s = 0.156.
        float s = f * f * (3 - 2 * f);
        Rgb c = mix(stops[i], stops[i + 1], s);
        for (int x = 0; x < w_; ++x) {
            float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            p[0] = c.r;
            p[1] = c.g;
            p[2] = c.b;
            p[3] = 1.f;
        }
    }
}

// Source-over for straight (not premultiplied) colour: each side is weighted by its alpha and the
// sum divided by the combined alpha. With a = 0.5 over a pixel of alpha 0.5, out_a is 0.75 and the
// new colour gets two thirds of the weight.
void Canvas::blend(int x, int y, const Rgb& c, float a) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_ || a <= 0) return;
    a = std::min(a, 1.f);
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    float out_a = a + p[3] * (1 - a);
    if (out_a <= 0) return;
    p[0] = (c.r * a + p[0] * p[3] * (1 - a)) / out_a;
    p[1] = (c.g * a + p[1] * p[3] * (1 - a)) / out_a;
    p[2] = (c.b * a + p[2] * p[3] * (1 - a)) / out_a;
    p[3] = out_a;
}

// Colour is not capped here, so overlapping lights can exceed 1 until save_png compresses them.
// Alpha rises to at least the brightest added channel, which keeps light drawn on a transparent
// layer visible.
void Canvas::add(int x, int y, const Rgb& c, float k) {
    if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
    float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
    p[0] += c.r * k;
    p[1] += c.g * k;
    p[2] += c.b * k;
    p[3] = std::max(p[3], std::min(1.f, k * std::max({c.r, c.g, c.b})));
}

void Canvas::disc(float cx, float cy, float r, const Rgb& c, float a, float soft) {
    int x0 = static_cast<int>(std::floor(cx - r - soft)),
        x1 = static_cast<int>(std::ceil(cx + r + soft));
    int y0 = static_cast<int>(std::floor(cy - r - soft)),
        y1 = static_cast<int>(std::ceil(cy + r + soft));
    for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) {
            float d = std::hypot(x + 0.5f - cx, y + 0.5f - cy);
            // Coverage is 0.5 exactly at the radius and ramps over a band soft pixels wide: soft =
            // 4 runs from full at r - 2 to none at r + 2. The 0.5 floor avoids division by zero
            // when soft is 0.
            float cov = std::clamp((r - d) / std::max(soft, 0.5f) + 0.5f, 0.f, 1.f);
            if (cov > 0) blend(x, y, c, a * cov);
        }
}

void Canvas::glow(float cx, float cy, float r, const Rgb& c, float k) {
    int x0 = static_cast<int>(cx - 3 * r), x1 = static_cast<int>(cx + 3 * r);
    int y0 = static_cast<int>(cy - 3 * r), y1 = static_cast<int>(cy + 3 * r);
    for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) {
            float dx = (x + 0.5f - cx) / r, dy = (y + 0.5f - cy) / r;
            // Falls below the 0.002 cutoff at about 2.04 r, so the 3 r bounding box cuts off
            // nothing visible.
            float g = std::exp(-(dx * dx + dy * dy) * 1.5f);
            if (g > 0.002f) add(x, y, c, k * g);
        }
}

void Canvas::line(float x0, float y0, float x1, float y1, float width, const Rgb& c, float a,
                  bool additive) {
    float hw = width * 0.5f;
    int bx0 = static_cast<int>(std::floor(std::min(x0, x1) - hw - 1)),
        bx1 = static_cast<int>(std::ceil(std::max(x0, x1) + hw + 1));
    int by0 = static_cast<int>(std::floor(std::min(y0, y1) - hw - 1)),
        by1 = static_cast<int>(std::ceil(std::max(y0, y1) + hw + 1));
    float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy;
    for (int y = std::max(0, by0); y <= std::min(h_ - 1, by1); ++y)
        for (int x = std::max(0, bx0); x <= std::min(w_ - 1, bx1); ++x) {
            float px = x + 0.5f - x0, py = y + 0.5f - y0;
            // Position of the nearest point along the segment, clamped so the ends come out round.
            // For (0,0) to (10,0), a pixel centre at x = 12.5 gives 1.25, clamped to 1. A
            // zero-length segment uses t = 0 and draws a round dot.
            float t = len2 > 0 ? std::clamp((px * dx + py * dy) / len2, 0.f, 1.f) : 0.f;
            float d = std::hypot(px - t * dx, py - t * dy);
            // One-pixel antialiased edge centred on the half width: width 3 is full up to distance
            // 1 and gone at 2.
            float cov = std::clamp(hw - d + 0.5f, 0.f, 1.f);
            if (cov <= 0) continue;
            if (additive)
                add(x, y, c, a * cov);
            else
                blend(x, y, c, a * cov);
        }
}

void Canvas::rect(float x0, float y0, float x1, float y1, const Rgb& c, float a) {
    for (int y = std::max(0, static_cast<int>(y0));
         y < std::min(h_, static_cast<int>(std::ceil(y1))); ++y)
        for (int x = std::max(0, static_cast<int>(x0));
             x < std::min(w_, static_cast<int>(std::ceil(x1))); ++x) {
            // Length of the overlap between this pixel's span and the rectangle. x0 = 2.25 gives
            // pixel 2 a coverage of 0.75; multiplied by the vertical overlap it is the covered
            // area.
            float cx =
                std::clamp(std::min(x + 1.f, x1) - std::max(static_cast<float>(x), x0), 0.f, 1.f);
            float cy =
                std::clamp(std::min(y + 1.f, y1) - std::max(static_cast<float>(y), y0), 0.f, 1.f);
            blend(x, y, c, a * cx * cy);
        }
}

void Canvas::rounded_rect(float x0, float y0, float x1, float y1, float rad, const Rgb& c,
                          float a) {
    for (int y = std::max(0, static_cast<int>(y0) - 1);
         y <= std::min(h_ - 1, static_cast<int>(y1) + 1); ++y)
        for (int x = std::max(0, static_cast<int>(x0) - 1);
             x <= std::min(w_ - 1, static_cast<int>(x1) + 1); ++x) {
            float px = x + 0.5f, py = y + 0.5f;
            // Distance outside the rectangle shrunk by rad, zero within it. Only in the corners
            // are qx and qy both positive, so hypot rounds those and leaves the sides straight.
            float qx = std::max({x0 + rad - px, px - (x1 - rad), 0.f});
            float qy = std::max({y0 + rad - py, py - (y1 - rad), 0.f});
            float d = std::hypot(qx, qy) - rad;
            float cov = std::clamp(0.5f - d, 0.f, 1.f);
            if (cov > 0) blend(x, y, c, a * cov);
        }
}

void Canvas::ring(float cx, float cy, float r, float width, const Rgb& c, float a, bool additive) {
    float hw = width * 0.5f;
    int x0 = static_cast<int>(cx - r - hw - 2), x1 = static_cast<int>(cx + r + hw + 2);
    int y0 = static_cast<int>(cy - r - hw - 2), y1 = static_cast<int>(cy + r + hw + 2);
    for (int y = std::max(0, y0); y <= std::min(h_ - 1, y1); ++y)
        for (int x = std::max(0, x0); x <= std::min(w_ - 1, x1); ++x) {
            // Distance to the circle's centre line, whether the pixel is inside or outside it.
            // With r = 10 and width 2, coverage is full from 9.5 to 10.5 and zero at 8.5 and 11.5.
            float d = std::fabs(std::hypot(x + 0.5f - cx, y + 0.5f - cy) - r);
            float cov = std::clamp(hw - d + 0.5f, 0.f, 1.f);
            if (cov <= 0) continue;
            if (additive)
                add(x, y, c, a * cov);
            else
                blend(x, y, c, a * cov);
        }
}

// Each pass goes from px_ to tmp horizontally and back to px_ vertically, so the result always
// ends in px_. Running sums make the cost per pixel independent of the radius, and repeated box
// passes approach a Gaussian.
void Canvas::blur(int radius, int passes) {
    if (radius <= 0) return;
    const int W = w_, H = h_;
    const float inv = 1.f / (2 * radius + 1);
    std::vector<float> tmp(px_.size());
    std::vector<float> sum(static_cast<size_t>(W) * 4);
    for (int pass = 0; pass < passes; ++pass) {
        // Horizontal running-sum box blur, edges clamped.
        for (int y = 0; y < H; ++y) {
            const float* row = &px_[static_cast<size_t>(y) * W * 4];
            float* out = &tmp[static_cast<size_t>(y) * W * 4];
            float s4[4] = {0, 0, 0, 0};
            // Fills the window for x = 0, repeating the first pixel for positions left of the
            // edge: radius 2 counts pixel 0 three times.
            for (int i = -radius; i <= radius; ++i) {
                const float* p = row + std::clamp(i, 0, W - 1) * 4;
                for (int c = 0; c < 4; ++c) s4[c] += p[c];
            }
            for (int x = 0; x < W; ++x) {
                for (int c = 0; c < 4; ++c) out[x * 4 + c] = s4[c] * inv;
                // Slides the window to x + 1. These clamps must match those of the initial fill,
                // or the sum drifts away from the true window total.
                const float* add = row + std::min(x + radius + 1, W - 1) * 4;
                const float* sub = row + std::max(x - radius, 0) * 4;
                for (int c = 0; c < 4; ++c) s4[c] += add[c] - sub[c];
            }
        }
        // Vertical pass a whole row at a time, so memory is read in order.
        std::fill(sum.begin(), sum.end(), 0.f);
        // Same initial window, but with one running total per column and channel, rebuilt for
        // every pass.
        for (int i = -radius; i <= radius; ++i) {
            const float* r = &tmp[static_cast<size_t>(std::clamp(i, 0, H - 1)) * W * 4];
            for (int k = 0; k < W * 4; ++k) sum[k] += r[k];
        }
        for (int y = 0; y < H; ++y) {
            float* out = &px_[static_cast<size_t>(y) * W * 4];
            for (int k = 0; k < W * 4; ++k) out[k] = sum[k] * inv;
            const float* add = &tmp[static_cast<size_t>(std::min(y + radius + 1, H - 1)) * W * 4];
            // Rows leaving the window are read from tmp, since their counterparts in px_ have
            // already been overwritten.
            const float* sub = &tmp[static_cast<size_t>(std::max(y - radius, 0)) * W * 4];
            for (int k = 0; k < W * 4; ++k) sum[k] += add[k] - sub[k];
        }
    }
}

// Pixels are paired by index, so both canvases must have the same dimensions. Alpha takes the
// larger of the two values instead of adding up, capped at 1.
void Canvas::add_from(const Canvas& o, float k) {
    for (size_t i = 0; i < px_.size(); i += 4) {
        px_[i] += o.px_[i] * k;
        px_[i + 1] += o.px_[i + 1] * k;
        px_[i + 2] += o.px_[i + 2] * k;
        px_[i + 3] = std::min(1.f, std::max(px_[i + 3], o.px_[i + 3] * k));
    }
}

// Reads the other layer with this canvas's width and height, so the dimensions must match. The
// layer's own alpha serves as the blend strength.
void Canvas::over_from(const Canvas& o) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            const float* p = &o.px_[(static_cast<size_t>(y) * w_ + x) * 4];
            if (p[3] > 0) blend(x, y, {p[0], p[1], p[2]}, p[3]);
        }
}

void Canvas::vignette(float strength) {
    for (int y = 0; y < h_; ++y)
        for (int x = 0; x < w_; ++x) {
            float dx = (x + 0.5f) / w_ - 0.5f, dy = (y + 0.5f) / h_ - 0.5f;
            // Offsets are relative to the canvas size, so the falloff follows its aspect ratio. At
            // the extreme corners the inner value reaches the cap of 1 and v is 1 - strength; at
            // the middle of an edge it is 0.55, darkening by about 0.46 * strength.
            float v = 1.f - strength * std::pow(std::min(1.f, (dx * dx + dy * dy) * 2.2f), 1.3f);
            float* p = &px_[(static_cast<size_t>(y) * w_ + x) * 4];
            p[0] *= v;
            p[1] *= v;
            p[2] *= v;
        }
}

void Canvas::grain(Rng& rng, float amount) {
    for (size_t i = 0; i < px_.size(); i += 4) {
        // One draw per pixel, applied equally to all three channels, so brightness varies but not
        // tint. The draws follow storage order, so the same generator state and canvas size
        // reproduce the same grain.
        float n = (rng.unit() - 0.5f) * amount;
        px_[i] += n;
        px_[i + 1] += n;
        px_[i + 2] += n;
    }
}

void Canvas::save_png(const std::string& file) const {
    std::filesystem::create_directories(std::filesystem::path(file).parent_path());
    bool opaque = true;
    // Stops at the first pixel that is not practically opaque. A fully opaque picture is written
    // as three-channel RGB, otherwise alpha is kept.
    for (size_t i = 3; i < px_.size() && opaque; i += 4) opaque = px_[i] >= 0.999f;
    const int ch = opaque ? 3 : 4;
    std::vector<uint8_t> data(static_cast<size_t>(w_) * h_ * ch);
    for (size_t i = 0, n = static_cast<size_t>(w_) * h_; i < n; ++i) {
        const float* p = &px_[i * 4];
        uint8_t* d = &data[i * ch];
        for (int c = 0; c < 3; ++c) {
            // Soft shoulder so bright glows saturate gently instead of clipping flat.
            float v = p[c];
            // The curve meets the straight part at 0.8 with equal slope, so no step shows. An
            // input of 1.0 becomes about 0.952 and is stored as 243, not 255.
            v = v < 0.8f ? v : 0.8f + 0.2f * std::tanh((v - 0.8f) / 0.2f);
            d[c] = static_cast<uint8_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
        }
        // Alpha skips the shoulder, so full coverage stays at 255.
        if (ch == 4) d[3] = static_cast<uint8_t>(std::clamp(p[3], 0.f, 1.f) * 255.f + 0.5f);
    }
    // Writing under a temporary name means the final name only ever receives a completely written
    // picture.
    const std::string tmp = file + ".part";
    FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error(file + ": cannot write");
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // With no error handlers passed in, libpng reports failures by jumping back here, so this
    // branch also cleans up after errors in the later png_ calls. Do not create objects with
    // destructors between this point and png_write_end, as the jump would bypass them.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        std::filesystem::remove(tmp);
        throw std::runtime_error(file + ": PNG encoding failed");
    }
    png_init_io(png, f);
    // Fast settings: these are build products, size matters less than render time.
    png_set_compression_level(png, 3);
    png_set_filter(png, 0, PNG_FILTER_SUB);
    png_set_IHDR(png, info, w_, h_, 8, opaque ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_RGBA,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h_; ++y) png_write_row(png, &data[static_cast<size_t>(y) * w_ * ch]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // Closing flushes buffered data and can still fail, for example on a full disk, so it is
    // checked before the rename.
    if (std::fclose(f) != 0) {
        std::filesystem::remove(tmp);
        throw std::runtime_error(file + ": write failed");
    }
    std::filesystem::rename(tmp, file);
}

}  // namespace lanefall::pictures
