#include "game/gameplay/still_layer.hpp"

#include <algorithm>
#include <cmath>
#include <new>

#include "engine/canvas/canvas.hpp"
#include "engine/canvas/palette.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/image_file.hpp"
#include "game/gameplay/play_geometry.hpp"
#include "game/gameplay/play_layout.hpp"
#include "game/transition/zhuanchang_world.hpp"

namespace lanefall {

using namespace geometry;
using namespace layout;
using lf::Color;
using lf::Vec2;

namespace {

std::uint32_t to8(float v) {
    return static_cast<std::uint32_t>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// SDL's linear stretch: which two source texels a destination pixel mixes, and how much of each
// (in 1/128ths), along one axis.
constexpr int kFracBits = 7;
struct Tap {
    int i0, i1;
    std::uint32_t f0, f1;  // the weights of i1 and i0
};
struct Axis {
    std::vector<Tap> taps;  // one for each pixel of the window along the axis
};

// The picture lies from `pos` over `size` pixels; `n` window pixels along the axis.
Axis stretch_axis(int src_n, double pos, double size, int n) {
    // The destination rectangle in whole pixels, then cut to the window: the source is cut by
    // the same share and rounded to whole texels.
    const int d0 = static_cast<int>(pos), dn = static_cast<int>(size);
    const double k = static_cast<double>(dn) / src_n;
    double s0 = 0, s1 = src_n - 1;
    int e0 = d0, e1 = d0 + dn - 1;
    if (e0 < 0) {
        s0 += -e0 / k;
        e0 = 0;
    }
    if (e1 >= n) {
        s1 -= (e1 - n + 1) / k;
        e1 = n - 1;
    }
    const int first = static_cast<int>(std::floor(s0 + 0.5));
    const int count = static_cast<int>(std::floor(s1 + 1 + 0.5)) - first;
    const int out_n = e1 - e0 + 1;
    Axis a;
    a.taps.assign(static_cast<std::size_t>(n), Tap{first, first, 0, 1u << kFracBits});
    if (count <= 0 || out_n <= 0) return a;
    const std::int64_t step = (std::int64_t{count} << 16) / out_n;
    std::int64_t fp = (std::int64_t{1} << 15) * count / out_n - (std::int64_t{1} << 15);
    for (int i = 0; i < out_n; ++i, fp += step) {
        Tap t;
        if (fp < 0) {
            t = {0, std::min(1, count - 1), 0, 1u << kFracBits};
        } else if ((fp >> 16) > count - 2) {
            t = {std::max(0, count - 2), count - 1, 1u << kFracBits, 0};
        } else {
            const auto f = static_cast<std::uint32_t>((fp >> (16 - kFracBits)) & 127);
            t = {static_cast<int>(fp >> 16), static_cast<int>(fp >> 16) + 1, f,
                 (1u << kFracBits) - f};
        }
        t.i0 = std::clamp(t.i0 + first, 0, src_n - 1);
        t.i1 = std::clamp(t.i1 + first, 0, src_n - 1);
        if (e0 + i >= 0 && e0 + i < n) a.taps[e0 + i] = t;
    }
    return a;
}

// How much of the pixel at `i` (covering i..i+1) lies inside lo..hi.
double cover(int i, double lo, double hi) {
    return std::clamp(std::min(i + 1.0, hi) - std::max(double(i), lo), 0.0, 1.0);
}

// Distance from `p` to the outline of a rectangle with rounded corners (negative inside).
double rounded_distance(Vec2 p, const lf::Rect& r, double radius) {
    const Vec2 half = r.size / 2, centre = r.pos + half;
    const double qx = std::abs(p.x - centre.x) - (half.x - radius);
    const double qy = std::abs(p.y - centre.y) - (half.y - radius);
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

// Blended as SDL's software renderer blends and covers: each product truncated to 8 bits, and
// shaded edges read half a pixel further on than the pixel's centre.
void blend(lf::Image& img, const StillShape& s) {
    const lf::Rect hard = s.rect;
    const lf::Rect r{s.rect.pos - Vec2{0.5, 0.5}, s.rect.size};
    const int x0 = std::max(0, static_cast<int>(std::floor(r.left()))),
              x1 = std::min(img.width, static_cast<int>(std::ceil(r.right())));
    const int y0 = std::max(0, static_cast<int>(std::floor(r.top()))),
              y1 = std::min(img.height, static_cast<int>(std::ceil(r.bottom())));
    const std::uint32_t cr = to8(s.color.r), cg = to8(s.color.g), cb = to8(s.color.b);
    const double alpha = to8(s.color.a);
    if (x1 <= x0) return;
    // Rectangles cover by column times row: the columns' shares are worked out once.
    std::vector<double> column(static_cast<std::size_t>(x1 - x0));
    for (int x = x0; x < x1; ++x) {
        const double px = x + 0.5;
        double c = s.hard_x ? (px >= hard.left() && px < hard.right() ? 1.0 : 0.0)
                            : cover(x, r.left(), r.right());
        if (s.soft_sides > 0)
            c *= std::clamp(std::min(px - r.left(), r.right() - px) / s.soft_sides, 0.0, 1.0);
        column[x - x0] = c;
    }
    std::vector<std::uint32_t> a8(column.size()), full(column.size());
    for (std::size_t i = 0; i < column.size(); ++i)
        full[i] = static_cast<std::uint32_t>(alpha * column[i]);
    for (int y = y0; y < y1; ++y) {
        const double cy = cover(y, r.top(), r.bottom());
        if (cy >= 1.0 && s.radius <= 0) a8 = full;
        for (int x = x0; x < x1 && !(cy >= 1.0 && s.radius <= 0); ++x) {
            double a = alpha * column[x - x0];
            if (s.radius > 0)
                a = alpha *
                    std::clamp(0.5 - rounded_distance({x + 0.5, y + 0.5}, r, s.radius), 0.0, 1.0);
            else
                a *= cy;
            a8[x - x0] = static_cast<std::uint32_t>(a);
        }
        std::uint8_t* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x0) * 4];
        for (std::size_t i = 0; i < a8.size(); ++i, p += 4) {
            const std::uint32_t a = a8[i], keep = 255 - a;
            p[0] = static_cast<std::uint8_t>(p[0] * keep / 255 + cr * a / 255);
            p[1] = static_cast<std::uint8_t>(p[1] * keep / 255 + cg * a / 255);
            p[2] = static_cast<std::uint8_t>(p[2] * keep / 255 + cb * a / 255);
        }
    }
}

}  // namespace

lf::Rect picture_rect(const lf::ContentScale& view) {
    const Vec2 visible = view.visible;
    const double s =
        std::max(visible.x / lf::ContentScale::kBase.x, visible.y / lf::ContentScale::kBase.y);
    const Vec2 size = lf::ContentScale::kBase * s;
    return {(visible - size) / 2 * view.scale, size * view.scale};
}

std::vector<StillShape> still_shapes(const lf::ContentScale& view) {
    const FieldFit f = field_fit(view.visible);
    const double k = f.scale * view.scale;
    const Vec2 o = f.origin * view.scale;
    auto px = [&](lf::Rect r) { return lf::Rect{o + r.pos * k, r.size * k}; };
    // The glass runs the window's full height, whatever part of it the field covers.
    const double top = -f.origin.y / f.scale - 10, bottom = kFieldSize.y + 10;

    std::vector<StillShape> out;
    // A shaded well behind the lanes so notes read clearly over any picture, with soft sides.
    out.push_back(
        {px({{kWellLeft - kWellSoftSide, top}, {kWellWidth + 2 * kWellSoftSide, bottom - top}}),
         Color::hex(0x05060F, 0.62f), 0, kWellSoftSide * k});
    for (double x : {kLeftLaneX, kRightLaneX}) {
        const Color c = x == kLeftLaneX ? lf::palette::cyan : lf::palette::magenta;
        // A dark glass strip with neon edges that glow down to the pads and stop there.
        out.push_back({px({{x - kLaneWidth / 2, top}, {kLaneWidth, bottom - top}}),
                       Color::hex(0x0B1030, 0.62f)});
        const double edge_bottom = kHitLineY + 60;
        for (double ex : {x - kLaneWidth / 2 - 1, x + kLaneWidth / 2 - 1})
            out.push_back({px({{ex, top}, {2, edge_bottom - top}}), c.with_alpha(0.35f)});
        // The hit line. The zone's extent is drawn live over this layer (`zone_mark_*`): it
        // stretches with the player's note speed.
        out.push_back(
            {px({{x - kLaneWidth / 2 + 6, kHitLineY - 2}, {kLaneWidth - 12, 4}}), c, 0, 0, true});
    }
    return out;
}

lf::Image compose_still(const StillPicture& picture, const lf::ContentScale& view) {
    const int w = std::max(1, static_cast<int>(std::lround(view.window.x)));
    const int h = std::max(1, static_cast<int>(std::lround(view.window.y)));
    lf::Image out(w, h);
    const std::uint32_t mr = to8(picture.tint.r), mg = to8(picture.tint.g),
                        mb = to8(picture.tint.b);
    auto fill = [&](std::uint32_t r, std::uint32_t g, std::uint32_t b) {
        for (std::size_t i = 0; i < out.rgba.size(); i += 4) {
            out.rgba[i] = static_cast<std::uint8_t>(r);
            out.rgba[i + 1] = static_cast<std::uint8_t>(g);
            out.rgba[i + 2] = static_cast<std::uint8_t>(b);
            out.rgba[i + 3] = 255;
        }
    };
    const lf::Image* src = picture.image.get();
    if (src && src->width > 0 && src->height > 0) {
        // Stretched as SDL's software renderer stretches a picture: the destination cut to
        // whole pixels and to the window, then bilinear steps in 16.16 fixed point.
        const lf::Rect r = picture_rect(view);
        const Axis ax = stretch_axis(src->width, r.pos.x, r.size.x, w);
        const Axis ay = stretch_axis(src->height, r.pos.y, r.size.y, h);
        // The tint as SDL modulates: each channel times the tint's 8 bits, truncated.
        std::uint8_t dim[3][256];
        for (int v = 0; v < 256; ++v) {
            dim[0][v] = static_cast<std::uint8_t>(v * mr / 255);
            dim[1][v] = static_cast<std::uint8_t>(v * mg / 255);
            dim[2][v] = static_cast<std::uint8_t>(v * mb / 255);
        }
        auto exact = [](const Axis& a) {
            return std::all_of(a.taps.begin(), a.taps.end(),
                               [](const Tap& t) { return t.f0 == 0; });
        };
        const bool one_to_one = exact(ax) && exact(ay);  // the pictures' own size
        for (int y = 0; y < h; ++y) {
            const Tap ty = ay.taps[y];
            const std::uint8_t* r0 = &src->rgba[static_cast<std::size_t>(ty.i0) * src->width * 4];
            const std::uint8_t* r1 = &src->rgba[static_cast<std::size_t>(ty.i1) * src->width * 4];
            std::uint8_t* o = &out.rgba[static_cast<std::size_t>(y) * w * 4];
            for (int x = 0; x < w; ++x, o += 4) {
                const Tap tx = ax.taps[x];
                const std::uint8_t *a0 = r0 + tx.i0 * 4, *a1 = r0 + tx.i1 * 4;
                const std::uint8_t *b0 = r1 + tx.i0 * 4, *b1 = r1 + tx.i1 * 4;
                if (one_to_one) {
                    o[0] = dim[0][a0[0]], o[1] = dim[1][a0[1]], o[2] = dim[2][a0[2]], o[3] = 255;
                    continue;
                }
                for (int c = 0; c < 3; ++c) {
                    // Down first, then across, each step truncated as SDL does.
                    const std::uint32_t left = (ty.f1 * a0[c] + ty.f0 * b0[c]) >> kFracBits;
                    const std::uint32_t right = (ty.f1 * a1[c] + ty.f0 * b1[c]) >> kFracBits;
                    o[c] = dim[c][(tx.f1 * left + tx.f0 * right) >> kFracBits];
                }
                o[3] = 255;
            }
        }
    } else if (picture.plain) {
        const Color c = *picture.plain;
        fill(to8(c.r) * mr / 255, to8(c.g) * mg / 255, to8(c.b) * mb / 255);
    } else {
        const Color c = lf::palette::night;
        fill(to8(c.r), to8(c.g), to8(c.b));
    }
    for (const StillShape& s : still_shapes(view)) blend(out, s);
    return out;
}

StillLayer::StillLayer(std::filesystem::path file, std::optional<Color> plain, Color tint)
    : lf::CanvasItem("still"), file_(std::move(file)), plain_(plain), tint_(tint) {
    // The play screen is frozen under its countdown; the picture must arrive all the same.
    set_freeze_mode(lf::FreezeMode::Exempt);
}

lf::Job<StillMade> start_still(const std::filesystem::path& file,
                               std::optional<std::shared_ptr<const lf::Image>> source,
                               std::optional<lf::ContentScale> view, std::optional<Color> plain,
                               Color tint) {
    return lf::run_job("still layer " + file.string(), [file, source, view, plain,
                                                        tint](const lf::CancelToken& stop) {
        StillMade made;
        if (source) {
            made.source = *source;
        } else if (!file.empty()) {
            auto img = std::make_shared<lf::Image>();
            std::string error;
            if (lf::read_png(file, *img, &error))
                made.source = std::move(img);
            else
                lf::log_error("cannot decode image %s: %s; showing a plain picture instead",
                              file.c_str(), error.c_str());
        }
        if (!view) return made;
        stop.check();
        StillPicture p{made.source, plain, tint};
        // A file that would not decode shows the plain colour in its place.
        if (!p.image && !file.empty() && !p.plain) p.plain = lf::placeholder_color();
        try {
            const lf::Image whole = compose_still(p, *view);
            stop.check();
            for (int b = 0; b < StillLayer::kBands; ++b) {
                const int y0 = whole.height * b / StillLayer::kBands;
                const int y1 = whole.height * (b + 1) / StillLayer::kBands;
                lf::Image band(whole.width, y1 - y0);
                std::copy_n(whole.rgba.begin() + static_cast<std::ptrdiff_t>(y0) * whole.width * 4,
                            band.rgba.size(), band.rgba.begin());
                made.bands.push_back(std::move(band));
            }
        } catch (const std::bad_alloc&) {
            // Without the memory, the field shows without its picture.
            lf::log_error("not enough memory for the play screen's picture at %.0fx%.0f",
                          view->window.x, view->window.y);
            made.bands.clear();
        }
        return made;
    });
}

void StillLayer::adopt(StillWork work) {
    if (asked_any_ || work.file != file_ || work.plain != plain_ || work.tint != tint_ ||
        !work.job.valid())
        return;
    composing_ = std::move(work.job);
    adopted_view_ = work.view;
    adopted_ = true;
}

void StillLayer::start(const lf::ContentScale& view) const {
    asked_ = view;
    asked_any_ = true;
    // Work composed ahead for this very window is taken as it is.
    const bool ahead = adopted_ && adopted_view_ && *adopted_view_ == view && composing_.valid();
    adopted_ = false;
    adopted_view_.reset();
    if (ahead) return;
    // Anything else on its way is for another window: called off (never waited for).
    composing_ = start_still(file_, source_, view, plain_, tint_);
}

void StillLayer::take(bool at_once) {
    lf::JobResult<StillMade> made = composing_.wait();
    std::vector<lf::Image> bands;
    // A failed job (logged) leaves the night showing where the layer would be.
    if (made) {
        source_ = made->source;
        bands = std::move(made->bands);
    }
    shown_.clear();
    pending_.clear();
    rows_ = {0};
    for (lf::Image& b : bands) {
        rows_.push_back(rows_.back() + b.height);
        pending_.push_back(lf::Texture::from_image(std::move(b)));
    }
    std::reverse(pending_.begin(), pending_.end());
    while (at_once && !pending_.empty()) {
        shown_.push_back(pending_.back());
        pending_.pop_back();
    }
}

void StillLayer::update(double) {
    const lf::Canvas* canvas = tree() ? tree()->find_service<lf::Canvas>() : nullptr;
    if (asked_any_ && canvas && !(asked_ == canvas->view())) {
        // The window changed: the field has moved already, so the new picture is waited for.
        start(canvas->view());
        take(true);
        return;
    }
    const ZhuanchangWorld* world = ZhuanchangWorld::of(this);
    const bool hidden = world && world->cover() > kVisibleBelowCover;
    if (asked_any_ && composing_.valid() && (!hidden || composing_.ready())) take(!hidden);
    // One band a frame under the cover, the rest at once when the screen shows.
    while (!pending_.empty()) {
        shown_.push_back(pending_.back());
        pending_.pop_back();
        if (hidden) break;
    }
}

void StillLayer::draw(lf::DrawContext& ctx) const {
    const lf::Canvas* canvas = tree() ? tree()->find_service<lf::Canvas>() : nullptr;
    if (!canvas) return;
    const lf::ContentScale& view = canvas->view();
    if (!asked_any_) start(view);
    const double s = view.scale;
    for (std::size_t i = 0; i < shown_.size(); ++i)
        ctx.image(*shown_[i], {{0, rows_[i] / s}, {view.visible.x, (rows_[i + 1] - rows_[i]) / s}});
    // Under the entry's cover, what has not arrived yet.
    const double top = shown_.empty() ? 0.0 : rows_[shown_.size()] / s;
    if (top < view.visible.y)
        ctx.rect({{0, top}, {view.visible.x, view.visible.y - top}}, lf::palette::night);
}

}  // namespace lanefall
