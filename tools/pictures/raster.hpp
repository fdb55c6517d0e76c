// Small float RGBA raster with the few drawing operations the picture generator needs.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace lanefall::pictures {

struct Rgb {
    float r = 0, g = 0, b = 0;
    Rgb operator*(float k) const { return {r * k, g * k, b * k}; }
    Rgb operator+(const Rgb& o) const { return {r + o.r, g + o.g, b + o.b}; }
};
Rgb hex(const std::string& h);  // "#RRGGBB"
Rgb mix(const Rgb& a, const Rgb& b, float t);

// Deterministic generator: same seed, same picture.
struct Rng {
    uint64_t s;
    explicit Rng(uint64_t seed) : s(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t next() {
        s ^= s >> 12;
        s ^= s << 25;
        s ^= s >> 27;
        return s * 2685821657736338717ull;
    }
    float unit() { return static_cast<float>(next() >> 40) / 16777216.f; }
    float range(float a, float b) { return a + (b - a) * unit(); }
};

class Canvas {
  public:
    Canvas(int w, int h);
    int w() const { return w_; }
    int h() const { return h_; }

    void vertical_gradient(const std::vector<Rgb>& stops);
    // Alpha-blends colour into pixels; coverage in [0,1].
    void blend(int x, int y, const Rgb& c, float a);
    void add(int x, int y, const Rgb& c, float k);
    void disc(float cx, float cy, float r, const Rgb& c, float a, float soft = 1.f);
    void glow(float cx, float cy, float r, const Rgb& c, float k);  // additive gaussian light
    void line(float x0, float y0, float x1, float y1, float width, const Rgb& c, float a,
              bool additive = false);
    void rect(float x0, float y0, float x1, float y1, const Rgb& c, float a);
    void ring(float cx, float cy, float r, float width, const Rgb& c, float a,
              bool additive = false);
    void blur(int radius, int passes = 3);
    void add_from(const Canvas& o, float k);  // additive composite of another layer
    void over_from(const Canvas& o);          // alpha composite of another layer
    void vignette(float strength);
    void grain(Rng& rng, float amount);
    void rounded_rect(float x0, float y0, float x1, float y1, float radius, const Rgb& c, float a);

    // Writes an 8-bit RGBA PNG; throws std::runtime_error naming the file on failure.
    void save_png(const std::string& file) const;

    std::vector<float>& rgba() { return px_; }

  private:
    int w_, h_;
    std::vector<float> px_;  // straight RGB plus coverage alpha
};

}  // namespace lanefall::pictures
