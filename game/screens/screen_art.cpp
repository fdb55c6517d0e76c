/*
 * Draws the screens' shared scenery: gradients, the page heading, glass plates, and a night
 * backdrop made of a banded sky, drifting lights and falling rain. NightBackdrop owns the three
 * layers and hands its size down to them. The lights and the rain draw their random traits once,
 * in their constructors, and afterwards move only as a function of time_. What depends on the
 * window's scale is worked out apart: the sky's bands at each draw, the lights' sprites when the
 * scale changes.
 */
#include "game/screens/screen_art.hpp"

#include "game/lang/lang.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/color_rect.hpp"
#include "engine/canvas/draw_list.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/ui/widgets.hpp"

namespace lanefall {

namespace {

// A small deterministic generator, so every screen's rain and lights look the same each time.
struct Lcg {
    // The seed goes in here. The unsigned arithmetic wraps by design, and the top 24 bits give a
    // value from 0 up to but not including 1: seed 47 yields about 0.254 first.
    unsigned state;
    double next() {
        state = state * 1664525u + 1013904223u;
        return (state >> 8) / double(1u << 24);
    }
};

// One light's brightness from its centre (0) to its rim (1): a bright disc with a long soft
// falloff, like an out-of-focus light.
double glow_profile(double r) {
    // The disc stays full out to two thirds of the radius, then drops to 0 at the rim. At the
    // centre the two parts add up to 0.55 + 0.45 = 1; at r = 0.5 they give about 0.63.
    const double core = std::clamp((1.0 - r) * 3.0, 0.0, 1.0);
    const double halo = std::exp(-r * r * 4.0) * std::clamp(1.0 - r, 0.0, 1.0);
    return std::clamp(0.55 * core * core + 0.45 * halo, 0.0, 1.0);
}

// A light `px` pixels across in `color`, its profile in the alpha channel.
lf::TextureRef paint_glow(int px, lf::Color color) {
    // The profile by squared distance, fine enough that no step shows at any alpha.
    constexpr int kSteps = 4096;
    // Built once and shared by every light. Indexing by squared distance spares a square root per
    // pixel.
    static const std::vector<std::uint8_t> by_square = [] {
        std::vector<std::uint8_t> t(kSteps + 1);
        for (int i = 0; i <= kSteps; ++i)
            t[i] = static_cast<std::uint8_t>(
                std::lround(glow_profile(std::sqrt(double(i) / kSteps)) * 255.0));
        return t;
    }();
    lf::Image img(px, px);
    const auto ch = [](float v) { return static_cast<std::uint32_t>(std::lround(v * 255.0f)); };
    // Bytes red, green, blue, alpha in memory, whatever the word's order.
    std::uint8_t colour[4] = {static_cast<std::uint8_t>(ch(color.r)),
                              static_cast<std::uint8_t>(ch(color.g)),
                              static_cast<std::uint8_t>(ch(color.b)), 0};
    // The colour and a word with only its alpha byte set to 1 are packed through memory.
    // Multiplying that word by an alpha of 0 to 255 fills the alpha byte without carrying into
    // another, so one OR makes the finished pixel.
    std::uint32_t rgb = 0;
    std::memcpy(&rgb, colour, 4);
    std::uint32_t alpha_one = 0;
    colour[0] = colour[1] = colour[2] = 0;
    colour[3] = 1;
    std::memcpy(&alpha_one, colour, 4);
    auto* words = reinterpret_cast<std::uint32_t*>(img.rgba.data());
    const float inv = 2.0f / static_cast<float>(px);
    // A quarter is worked out and mirrored into the other three.
    const int half = (px + 1) / 2;
    // With an odd px the middle row and column mirror onto themselves, which is why half is
    // rounded up: px = 5 gives 3.
    for (int y = 0; y < half; ++y) {
        const float dy = (static_cast<float>(y) + 0.5f) * inv - 1;
        std::uint32_t* top = words + static_cast<std::size_t>(y) * px;
        std::uint32_t* bottom = words + static_cast<std::size_t>(px - 1 - y) * px;
        for (int x = 0; x < half; ++x) {
            const float dx = (static_cast<float>(x) + 0.5f) * inv - 1;
            // Corners beyond the circle have rr of 1 or more and become fully transparent. Below 1
            // the rounded index reaches 4096 at most, the table's last entry.
            const float rr = dx * dx + dy * dy;
            const std::uint32_t a =
                rr >= 1.0f ? 0 : by_square[static_cast<int>(rr * kSteps + 0.5f)];
            const std::uint32_t p = rgb | a * alpha_one;
            top[x] = top[px - 1 - x] = bottom[x] = bottom[px - 1 - x] = p;
        }
    }
    return lf::Texture::from_image(std::move(img));
}

// The night sky: a vertical gradient drawn as bands of one colour each, a pixel row or more
// tall, which a software renderer fills far faster than a shaded rectangle.
class SkyBands : public lf::CanvasItem {
  public:
    // The fixed name "sky" is what NightBackdrop::set_size looks the element up by.
    SkyBands(std::vector<GradientStop> stops) : lf::CanvasItem("sky"), stops_(std::move(stops)) {}
    void set_size(lf::Vec2 s) { size_ = s; }

    void draw(lf::DrawContext& ctx) const override {
        lf::SceneTree* t = tree();
        if (!t || stops_.size() < 2) return;
        const double scale = t->service<lf::Canvas>().view().scale;
        // Rows are window pixels, not units. The small subtraction stops a product a hair above a
        // whole number from adding an extra row.
        const int rows = static_cast<int>(std::ceil(size_.y * scale - 1e-6));
        const auto ch = [](float v) { return static_cast<int>(std::lround(v * 255.0f)); };
        // Each row takes the gradient at its pixels' centre, rounded down as SDL's shaded
        // triangles round it, so the bands match the shaded rectangle they stand in for.
        auto colour_at = [&](double y) {
            // Finds the pair of stops around this height. Two stops at the same place give u = 1,
            // the later colour, and avoid a division by zero.
            const double at = y / (size_.y * scale);
            std::size_t i = 1;
            while (i + 1 < stops_.size() && stops_[i].at < at) ++i;
            const GradientStop &a = stops_[i - 1], &b = stops_[i];
            const double u = b.at > a.at ? std::clamp((at - a.at) / (b.at - a.at), 0.0, 1.0) : 1.0;
            const auto mix = [&](float p, float q) {
                // The tiny addition keeps a result that should be whole from being floored one
                // level too low. Halfway from 11 to 7 gives 9.
                return static_cast<int>(std::floor(ch(p) + (ch(q) - ch(p)) * u + 1e-9));
            };
            return std::array<int, 4>{mix(a.color.r, b.color.r), mix(a.color.g, b.color.g),
                                      mix(a.color.b, b.color.b), mix(a.color.a, b.color.a)};
        };
        int start = 0;
        std::array<int, 4> run = colour_at(0.5);
        for (int y = 1; y <= rows; ++y) {
            // The loop goes one past the last row so that the final band is drawn too; there run
            // stands in for a colour, as no row is left to sample.
            const std::array<int, 4> c = y < rows ? colour_at(y + 0.5) : run;
            if (y < rows && c == run) continue;
            // Back from pixels to units. The last band is cut at the element's height, since a
            // partly covered pixel row would reach past it. At scale 1 and 720 units, blue falls
            // from 42 to 24 over the first 396 rows, so it changes about every 22 rows.
            const double top = start / scale, bottom = std::min(size_.y, y / scale);
            ctx.rect({{0, top}, {size_.x, bottom - top}},
                     lf::Color(run[0] / 255.0f, run[1] / 255.0f, run[2] / 255.0f, run[3] / 255.0f));
            start = y;
            run = c;
        }
    }

  private:
    std::vector<GradientStop> stops_;
    lf::Vec2 size_{1280, 720};
};

}  // namespace

std::shared_ptr<lf::ShaderMaterial> gradient_material(std::vector<GradientStop> stops,
                                                      bool vertical) {
    // The material owns its stops and draws two triangles per pair of neighbours, leaving the
    // blend to the vertex colours. Stops must be in rising order. Nothing is drawn before the
    // first or after the last, so a full cover needs stops at 0 and 1.
    return std::make_shared<lf::ShaderMaterial>(
        [stops = std::move(stops), vertical](const lf::ShaderMaterial&, lf::DrawContext& ctx,
                                             const lf::Rect& r, lf::Color tint) {
            if (stops.size() < 2) return;
            std::vector<lf::Vertex2D> tris;
            auto colour = [&](const lf::Color& c) {
                return lf::Color(c.r * tint.r, c.g * tint.g, c.b * tint.b, c.a * tint.a);
            };
            for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
                const double a = std::clamp(stops[i].at, 0.0, 1.0);
                const double b = std::clamp(stops[i + 1].at, 0.0, 1.0);
                // Pairs with no width, or in falling order, are left out.
                if (b <= a) continue;
                const lf::Color ca = colour(stops[i].color), cb = colour(stops[i + 1].color);
                lf::Vec2 p0, p1, p2, p3;  // a-side pair, then b-side pair
                if (vertical) {
                    const double y0 = r.top() + r.size.y * a, y1 = r.top() + r.size.y * b;
                    p0 = {r.left(), y0}, p1 = {r.right(), y0}, p2 = {r.right(), y1},
                    p3 = {r.left(), y1};
                } else {
                    const double x0 = r.left() + r.size.x * a, x1 = r.left() + r.size.x * b;
                    p0 = {x0, r.bottom()}, p1 = {x0, r.top()}, p2 = {x1, r.top()},
                    p3 = {x1, r.bottom()};
                }
                tris.insert(tris.end(), {{p0, ca, {}},
                                         {p1, ca, {}},
                                         {p2, cb, {}},
                                         {p0, ca, {}},
                                         {p2, cb, {}},
                                         {p3, cb, {}}});
            }
            if (!tris.empty()) ctx.triangles(tris);
        });
}

lf::Container* add_screen_header(lf::Node& parent, const std::string& title,
                                 const std::string& latin, lf::Color glow, double top) {
    // The children are placed relative to the header, so the caller can move the whole heading by
    // setting one position.
    auto* header = parent.add<lf::Container>("header");
    const double w = kScreenHeaderWidth;
    // add_label takes no letter spacing, so it is set on the returned label's style. The glow
    // colour goes in as the text's shadow.
    add_label(*header, "title", title, {{0, top}, {w, 72}}, 56, lf::palette::text,
              lf::HAlign::Center, glow)
        ->style()
        .letter_spacing = 16;
    // In English the title says it already.
    add_label(*header, "latin", english() ? std::string() : latin, {{0, top + 72}, {w, 28}}, 14,
              lf::palette::text_dim, lf::HAlign::Center)
        ->style()
        .letter_spacing = 8;
    auto* rule = header->add<lf::ColorRect>("rule", lf::Vec2{180, 2});
    rule->set_position({(w - 180) / 2, top + 108});
    // Over 180 units the line fades in to 63, passes from cyan to magenta up to 117 and fades out
    // to 180.
    rule->set_material(gradient_material({{0.0, lf::palette::cyan.with_alpha(0.0f)},
                                          {0.35, lf::palette::cyan},
                                          {0.65, lf::palette::magenta},
                                          {1.0, lf::palette::magenta.with_alpha(0.0f)}},
                                         false));
    return header;
}

lf::TextureRef plate_texture(lf::Vec2 size, lf::Color fill, lf::Color edge) {
    constexpr double kPx = 2.0;  // pixels per unit
    // At least one pixel each way, even for an empty size.
    const int w = std::max(1, static_cast<int>(std::ceil(size.x * kPx)));
    const int h = std::max(1, static_cast<int>(std::ceil(size.y * kPx)));
    lf::Image img(w, h);
    // Corners are round by 14 units, or by half the height on a plate lower than 28, so the ends
    // never overlap.
    const double radius = std::min(size.y * 0.5, 14.0) * kPx;
    // Signed distance to the rounded plate, in pixels: negative inside.
    auto distance = [&](double x, double y) {
        // Folds the plate into one quarter and measures from the corner's centre. A 200 by 40
        // plate is 400 by 80 pixels with a radius of 28; its middle gives -12 - 28 = -40, the
        // distance to the upper or lower edge, and a point on the outline gives 0.
        const double qx = std::abs(x - w * 0.5) - (w * 0.5 - radius);
        const double qy = std::abs(y - h * 0.5) - (h * 0.5 - radius);
        const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
        return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double d = distance(x + 0.5, y + 0.5);
            // Coverage for a smooth outline: full half a pixel inside, one half on the line, none
            // half a pixel outside.
            const double inside = std::clamp(0.5 - d, 0.0, 1.0);
            if (inside <= 0) continue;
            // The light edge just inside the outline, two pixels wide.
            const double rim = std::clamp(1.0 - std::abs(d + 1.5) / 1.5, 0.0, 1.0);
            // A faint sheen over the upper half of the glass.
            const float sheen =
                static_cast<float>(0.07 * std::clamp(1.0 - (y + 0.5) / (h * 0.55), 0.0, 1.0));
            lf::Color c(std::min(1.0f, fill.r + sheen), std::min(1.0f, fill.g + sheen),
                        std::min(1.0f, fill.b + sheen), fill.a);
            // The edge colour goes in opaque because its own alpha already sets the share of the
            // mix.
            c = lf::lerp(c, edge.with_alpha(1.0f), rim * edge.a);
            // The larger alpha wins, so a strong edge stays visible on thin glass: a fill of 0.3
            // under an edge of 0.8 gives 0.8 at the middle of the rim.
            c.a = static_cast<float>(inside * std::max<double>(fill.a, rim * edge.a));
            img.set(x, y, c);
        }
    return lf::Texture::from_image(std::move(img));
}

RainVeil::RainVeil(std::string name, int drops, lf::Color color, unsigned seed)
    : lf::CanvasItem(std::move(name)), color_(color) {
    // The order of the draws below is part of the look: one call more or fewer changes every value
    // after it.
    Lcg rng{seed};
    for (int i = 0; i < drops; ++i) {
        Drop d;
        // Positions are kept as fractions and scaled when drawn, so a new size needs no new drops.
        d.x = rng.next();
        d.y = rng.next();
        const double near = rng.next();  // nearer drops fall faster, longer and brighter
        d.speed = 700 + 900 * near;
        d.length = 26 + 60 * near;
        d.alpha = static_cast<float>(0.25 + 0.75 * near);
        drops_.push_back(d);
    }
}

void RainVeil::draw(lf::DrawContext& ctx) const {
    // Falling to the left a little: 0.16 units across per unit down.
    constexpr double kLean = -0.16;
    constexpr double kWidth = 1.3;
    std::vector<lf::Vertex2D> tris;
    tris.reserve(drops_.size() * 6);
    // A drop's tail runs from 100 units above the top to 20 below the bottom. The longest drop is
    // 86, so it is out of sight at both ends and its jump back to the top doesn't show.
    const double span_y = size_.y + 120;
    // Widened by the sideways travel of one full fall: 1280 by 720 gives 1280 + 840 * 0.16 =
    // 1414.4.
    const double span_x = size_.x + span_y * std::abs(kLean);
    for (const Drop& d : drops_) {
        const double fall = std::fmod(d.y * span_y + time_ * d.speed, span_y);
        const double y = fall - 100;
        // The lean makes the sum negative for drops near the left, and fmod keeps that sign.
        // Adding whole spans first keeps x at 0 or more without moving the drop.
        const double x = std::fmod(d.x * span_x + fall * kLean + span_x * 4, span_x);
        // The tail lies up and to the right of the head, so the streak follows its own path. It
        // goes from clear at the tail to bright at the head.
        const lf::Vec2 head{x, y + d.length}, tail{x - kLean * d.length, y};
        const lf::Color bright = color_.with_alpha(color_.a * d.alpha);
        const lf::Color clear = color_.with_alpha(0);
        const lf::Vec2 side{kWidth * 0.5, 0};
        tris.insert(tris.end(), {{tail - side, clear, {}},
                                 {tail + side, clear, {}},
                                 {head + side, bright, {}},
                                 {tail - side, clear, {}},
                                 {head + side, bright, {}},
                                 {head - side, bright, {}}});
    }
    ctx.triangles(tris, nullptr, lf::BlendMode::Add);
}

GlowField::GlowField(std::string name, std::vector<lf::Color> colors, int count, unsigned seed)
    : lf::CanvasItem(std::move(name)) {
    Lcg rng{seed};
    // Without colours no light is made, which also keeps the modulo below from dividing by zero.
    for (int i = 0; i < count && !colors.empty(); ++i) {
        Glow g;
        g.x = rng.next();
        g.y = rng.next();
        // The product of two draws favours small lights: the range is 60 to 280, the average about
        // 115.
        g.radius = 60 + 220 * rng.next() * rng.next();
        g.phase = rng.next() * 2 * lf::kPi;
        g.drift = 0.04 + 0.08 * rng.next();
        // The colours take turns, so 16 lights over four colours give four of each.
        g.color = colors[i % colors.size()];
        g.color.a *= static_cast<float>(0.35 + 0.65 * rng.next());
        glows_.push_back(g);
    }
}

void GlowField::on_enter() {
    paint();
}

void GlowField::update(double dt) {
    time_ += dt;
    paint();
}

// Called at every update, but paints only when the view's scale differs from the one the sprites
// were made for. A light of radius 100 at scale 1.5 gets a sprite 300 pixels across.
void GlowField::paint() {
    lf::SceneTree* t = tree();
    if (!t) return;
    const double scale = t->service<lf::Canvas>().view().scale;
    if (scale == sprite_scale_) return;
    sprite_scale_ = scale;
    // The sprite is painted at full alpha; the light's own alpha is applied in draw, where it can
    // change without a repaint.
    for (Glow& g : glows_)
        g.sprite = paint_glow(std::max(1, static_cast<int>(std::lround(2 * g.radius * scale))),
                              g.color.with_alpha(1.0f));
}

void GlowField::draw(lf::DrawContext& ctx) const {
    // Nothing to show before the first paint, and a zero scale would leave the transform below
    // without an inverse.
    if (sprite_scale_ <= 0) return;
    // Whole window pixels for each light's corner, in this element's own units.
    const lf::Transform2D to_px =
        lf::Transform2D::scaling({sprite_scale_, sprite_scale_}) * ctx.transform();
    const lf::Transform2D from_px = to_px.inverse();
    for (const Glow& g : glows_) {
        if (!g.sprite) continue;
        // Each light wanders on a slow loop and breathes a little.
        const double t = time_ * g.drift + g.phase;
        // The vertical swing runs 1.3 times as fast as the horizontal one, so the path is a
        // wandering curve and not a plain ellipse. It reaches 40 units to the sides and 26 up and
        // down.
        const lf::Vec2 c{g.x * size_.x + 40 * std::cos(t), g.y * size_.y + 26 * std::sin(t * 1.3)};
        // Moves between 0.70 and 1.00.
        const double breathe = 0.85 + 0.15 * std::sin(t * 2.1);
        const lf::Vec2 side = g.sprite->size();
        const lf::Vec2 px = to_px.apply(c) - side * 0.5;
        // Both corners are snapped in pixels and then turned back into units, so the sprite covers
        // exactly its own number of pixels and isn't resampled. A left edge at 100.6 with a 300
        // pixel sprite runs from 101 to 401.
        const lf::Vec2 at = from_px.apply({std::round(px.x), std::round(px.y)});
        const lf::Vec2 end = from_px.apply(lf::Vec2{std::round(px.x), std::round(px.y)} + side);
        ctx.image(*g.sprite, {at, end - at},
                  lf::Color(1, 1, 1, static_cast<float>(g.color.a * breathe)), {},
                  lf::BlendMode::Add);
    }
}

NightBackdrop::NightBackdrop(std::string name, unsigned seed) : lf::CanvasItem(std::move(name)) {
    add<SkyBands>(std::vector<GradientStop>{{0.0, lf::Color::hex(0x0B0F2A)},
                                            {0.55, lf::Color::hex(0x070918)},
                                            {1.0, lf::Color::hex(0x05060F)}});
    add<GlowField>(
        "glows",
        std::vector<lf::Color>{lf::Color::hex(0x35E0FF, 0.14f), lf::Color::hex(0xFF4FA8, 0.12f),
                               lf::Color::hex(0x6C7CFF, 0.14f), lf::Color::hex(0xFFC857, 0.07f)},
        16, seed);
    // The shifted seed gives the rain its own sequence; with the same one, the first drop would
    // start at the first light's fractions.
    add<RainVeil>("rain", 60, lf::Color::hex(0xBFD4FF, 0.09f), seed + 3);
}

// The names must match those given in the constructor: a layer that isn't found is passed over and
// keeps its old size.
void NightBackdrop::set_size(lf::Vec2 s) {
    if (auto* sky = find_as<SkyBands>("sky")) sky->set_size(s);
    if (auto* glows = find_as<GlowField>("glows")) glows->set_size(s);
    if (auto* rain = find_as<RainVeil>("rain")) rain->set_size(s);
}

}  // namespace lanefall
