/*
 * Turns PNG files into the textures that cards and their backdrops show, and remembers the results
 * so that a file is not decoded at every ask. A card picture starts as a job in `decoding_`, is
 * collected by `ready_card_picture` once done and moves to `card_pictures_` with its softened
 * backdrop; `backdrop` finds that backdrop by texture id, and `backdrop_sized` enlarges it to the
 * window in another job. Both of these caches stamp their entries from one counter, `asks_`, so
 * `trim` can compare their ages when the held bytes pass the budget. Full pictures, ring textures,
 * ring cells and previews sit in maps by path that the budget does not touch.
 */
#include "game/selection/card_media.hpp"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/log/log.hpp"
#include "engine/platform/image_file.hpp"
#include "game/selection/cards.hpp"

namespace lanefall {

namespace {

// Twice as many pixels each way, each new pixel a bilinear blend of the four around it (alpha
// weighted, so clear texels lend no colour).
lf::Image doubled(const lf::Image& in) {
    const int w = in.width, h = in.height;
    lf::Image out(w * 2, h * 2);
    // Coordinates outside the image read the nearest edge pixel, so the blend below needs no
    // special case at the borders.
    const auto at = [&](int x, int y, int c) {
        x = std::clamp(x, 0, w - 1);
        y = std::clamp(y, 0, h - 1);
        return static_cast<double>(in.rgba[(static_cast<std::size_t>(y) * w + x) * 4 + c]);
    };
    for (int y = 0; y < h * 2; ++y)
        for (int x = 0; x < w * 2; ++x) {
            // Pixel centres are matched, not corners: target x = 1 gives sx = 0.25, a quarter of
            // the way from pixel 0 to pixel 1. Target x = 0 gives sx = -0.25, and floor makes that
            // x0 = -1 with fx = 0.75; a plain cast would give x0 = 0 and a negative weight.
            const double sx = (x + 0.5) / 2 - 0.5, sy = (y + 0.5) / 2 - 0.5;
            const int x0 = static_cast<int>(std::floor(sx)), y0 = static_cast<int>(std::floor(sy));
            const double fx = sx - x0, fy = sy - y0;
            const double wt[4] = {(1 - fx) * (1 - fy), fx * (1 - fy), (1 - fx) * fy, fx * fy};
            const int px[4] = {x0, x0 + 1, x0, x0 + 1}, py[4] = {y0, y0, y0 + 1, y0 + 1};
            double a = 0, rgb[3] = {0, 0, 0};
            for (int k = 0; k < 4; ++k) {
                const double ak = at(px[k], py[k], 3) * wt[k];
                a += ak;
                for (int c = 0; c < 3; ++c) rgb[c] += at(px[k], py[k], c) * ak;
            }
            std::uint8_t* o = &out.rgba[(static_cast<std::size_t>(y) * w * 2 + x) * 4];
            // The sums carry alpha, so dividing by it brings the colour back; where all four
            // neighbours are clear there is nothing to divide by and the pixel stays black and
            // clear.
            for (int c = 0; c < 3; ++c)
                o[c] = static_cast<std::uint8_t>(a > 0 ? std::lround(rgb[c] / a) : 0);
            o[3] = static_cast<std::uint8_t>(std::lround(a));
        }
    return out;
}

// Tidies the path as text only, without asking the disk: "a/./b.png" and "a/b.png" share a key,
// but a relative and an absolute path to one file do not.
std::string key_of(const std::filesystem::path& p) {
    return p.lexically_normal().string();
}

// One pass of a box blur of `r` along rows or columns, edges clamped; three passes come close to
// a Gaussian.
void box_pass(std::vector<float>& px, int w, int h, int r, bool rows) {
    const int len = rows ? w : h, lines = rows ? h : w;
    // Results go to `out` first, because the running sum still needs the unblurred values behind
    // the current pixel.
    std::vector<float> line(static_cast<std::size_t>(len) * 3), out(line.size());
    for (int l = 0; l < lines; ++l) {
        const auto at = [&](int i) {
            const int x = rows ? i : l, y = rows ? l : i;
            return (static_cast<std::size_t>(y) * w + x) * 3;
        };
        for (int i = 0; i < len; ++i)
            for (int c = 0; c < 3; ++c) line[i * 3 + c] = px[at(i) + c];
        for (int c = 0; c < 3; ++c) {
            float sum = 0;
            for (int i = -r; i <= r; ++i) sum += line[std::clamp(i, 0, len - 1) * 3 + c];
            for (int i = 0; i < len; ++i) {
                out[i * 3 + c] = sum / (2 * r + 1);
                sum +=
                    line[std::min(i + r + 1, len - 1) * 3 + c] - line[std::max(i - r, 0) * 3 + c];
            }
        }
        for (int i = 0; i < len; ++i)
            for (int c = 0; c < 3; ++c) px[at(i) + c] = out[i * 3 + c];
    }
}

// Area average's sums: every source pixel lands in exactly one of the w x h target pixels;
// `sum` holds four channels per target pixel, `count` how many source pixels it took.
void area_sums(const lf::Image& src, int w, int h, std::vector<std::uint32_t>& sum,
               std::vector<std::uint32_t>& count) {
    // Assigning also clears whatever an earlier use left in the vectors. A 32-bit sum has room for
    // about 16.8 million source pixels of value 255 in one target pixel.
    sum.assign(static_cast<std::size_t>(w) * h * 4, 0);
    count.assign(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < src.height; ++y) {
        // Whole-number division spreads the rows: 5 rows onto 2 send rows 0 to 2 to the first and
        // rows 3 and 4 to the second. Shares can thus differ by one, which is why `count` is kept
        // per target pixel.
        const int ty = std::min(h - 1, y * h / src.height);
        for (int x = 0; x < src.width; ++x) {
            const int tx = std::min(w - 1, x * w / src.width);
            const std::uint8_t* p = &src.rgba[(static_cast<std::size_t>(y) * src.width + x) * 4];
            const std::size_t t = static_cast<std::size_t>(ty) * w + tx;
            for (int c = 0; c < 4; ++c) sum[t * 4 + c] += p[c];
            ++count[t];
        }
    }
}

}  // namespace

// Keeps the proportions and never enlarges: 1000 x 500 into 300 x 300 takes the smaller factor,
// 0.3, and gives 300 x 150. A side that would round to nothing stays 1; a size of zero or less on
// either part gives an empty image.
lf::Image shrink_to_fit(const lf::Image& src, int width, int height) {
    if (src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0) return {};
    const double k = std::min({1.0, double(width) / src.width, double(height) / src.height});
    const int w = std::max(1, static_cast<int>(std::lround(src.width * k)));
    const int h = std::max(1, static_cast<int>(std::lround(src.height * k)));
    if (w == src.width && h == src.height) return src;
    std::vector<std::uint32_t> sum, count;
    area_sums(src, w, h, sum, count);
    lf::Image out(w, h);
    // Adding half the count before dividing rounds to nearest: a sum of 5 over 2 pixels gives 3,
    // not 2.
    for (std::size_t t = 0; t < count.size(); ++t)
        for (int c = 0; c < 4; ++c)
            out.rgba[t * 4 + c] = static_cast<std::uint8_t>((sum[t * 4 + c] + count[t] / 2) /
                                                            std::max<std::uint32_t>(1, count[t]));
    return out;
}

// The width is capped at the source's, so the area average never has a target pixel without a
// source; the height follows the proportions, 1920 x 1080 at width 480 giving 270. Source alpha is
// ignored and the result is opaque.
lf::Image soften_for_backdrop(const lf::Image& src, int width) {
    if (src.width <= 0 || src.height <= 0 || width <= 0) return {};
    const int w = std::min(width, src.width);
    const int h = std::max(1, static_cast<int>(std::lround(double(src.height) * w / src.width)));
    std::vector<std::uint32_t> sum, count;
    area_sums(src, w, h, sum, count);
    std::vector<float> px(static_cast<std::size_t>(w) * h * 3, 0.f);
    for (std::size_t t = 0; t < count.size(); ++t)
        for (int c = 0; c < 3; ++c)
            px[t * 3 + c] = static_cast<float>(sum[t * 4 + c]) /
                            (static_cast<float>(std::max<std::uint32_t>(1, count[t])) * 255.f);
    // The radius follows the width so the blur looks alike at different sizes: 7 at width 480, and
    // at least 1 for tiny images.
    const int r = std::max(1, w / 64);
    for (int pass = 0; pass < 3; ++pass) {
        box_pass(px, w, h, r, true);
        box_pass(px, w, h, r, false);
    }
    // Darkened toward the night colour, the edges more than the middle, so text stays readable.
    const float night[3] = {0.027f, 0.035f, 0.094f};
    lf::Image out(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double dx = (x + 0.5) / w * 2 - 1, dy = (y + 0.5) / h * 2 - 1;
            // `keep` is the share of the picture left over the night colour: 0.46 in the middle,
            // about 0.31 halfway along an edge, and 0.27 in the corners, where the inner min caps
            // the falloff.
            const float keep = static_cast<float>(
                0.46 * (1.0 - 0.42 * std::min(1.0, (dx * dx + dy * dy) / 2 * 1.6)));
            const std::size_t t = (static_cast<std::size_t>(y) * w + x) * 3;
            out.set(x, y,
                    lf::Color(night[0] + (px[t] - night[0]) * keep,
                              night[1] + (px[t + 1] - night[1]) * keep,
                              night[2] + (px[t + 2] - night[2]) * keep, 1.f));
        }
    return out;
}

// Takes the larger factor so that no target pixel is left bare, and crops the overhang equally on
// both sides. For 400 x 300 onto 1600 x 900, k is 4, only 225 source rows are needed, and oy skips
// the first 37.5.
lf::Image scale_to_cover(const lf::Image& src, int width, int height) {
    if (src.width <= 0 || src.height <= 0 || width <= 0 || height <= 0) return {};
    const double k = std::max(double(width) / src.width, double(height) / src.height);
    const double ox = (src.width - width / k) / 2, oy = (src.height - height / k) / 2;
    // Each target pixel's centre in source pixels, split into the two neighbours and a weight.
    struct Tap {
        int i0, i1;
        int w1;  // weight of i1, of 256
    };
    const auto taps = [k](int n, int limit, double origin) {
        std::vector<Tap> t(static_cast<std::size_t>(n));
        for (int i = 0; i < n; ++i) {
            // The clamp keeps both neighbours inside the image, and since the value cannot be
            // negative the cast below acts as floor.
            const double at = std::clamp(origin + (i + 0.5) / k - 0.5, 0.0, limit - 1.0);
            const int i0 = static_cast<int>(at);
            t[i] = {i0, std::min(i0 + 1, limit - 1),
                    static_cast<int>(std::lround((at - i0) * 256))};
        }
        return t;
    };
    // Columns and rows are worked out once each, so the pixel loop is left with whole-number
    // arithmetic only.
    const std::vector<Tap> xs = taps(width, src.width, ox), ys = taps(height, src.height, oy);
    lf::Image out(width, height);
    const auto px = [&](int x, int y) {
        return &src.rgba[(static_cast<std::size_t>(y) * src.width + x) * 4];
    };
    for (int y = 0; y < height; ++y) {
        const Tap ty = ys[y];
        std::uint8_t* o = &out.rgba[static_cast<std::size_t>(y) * width * 4];
        for (int x = 0; x < width; ++x, o += 4) {
            const Tap tx = xs[x];
            const std::uint8_t *a = px(tx.i0, ty.i0), *b = px(tx.i1, ty.i0), *c = px(tx.i0, ty.i1),
                               *d = px(tx.i1, ty.i1);
            for (int ch = 0; ch < 4; ++ch) {
                const int top = a[ch] * (256 - tx.w1) + b[ch] * tx.w1;
                const int bottom = c[ch] * (256 - tx.w1) + d[ch] * tx.w1;
                // Two weights out of 256 multiply to 65536, hence the shift by 16, with half of
                // that added to round. The largest value, 255 * 65536 plus the half, fits an int.
                o[ch] = static_cast<std::uint8_t>(
                    (top * (256 - ty.w1) + bottom * ty.w1 + (1 << 15)) >> 16);
            }
        }
    }
    return out;
}

// Null means not ready yet or failed, so the caller asks again and draws the small one meanwhile.
// The first ask for a size starts the job and later asks collect it; a failed entry stays in the
// list and is not started again while it is there.
lf::TextureRef CardMedia::backdrop_sized(const lf::TextureRef& soft, lf::Vec2 pixels) {
    if (!soft || !soft->image()) return nullptr;
    const int w = static_cast<int>(std::lround(pixels.x)),
              h = static_cast<int>(std::lround(pixels.y));
    if (w <= 0 || h <= 0) return nullptr;
    ++asks_;
    for (Sized& s : sized_) {
        if (s.soft_id != soft->id() || s.width != w || s.height != h) continue;
        s.used = asks_;
        if (!s.texture && s.pending.ready()) {
            // A failure (logged) leaves the small one drawn enlarged.
            if (auto made = s.pending.take()) {
                s.texture = lf::Texture::from_image(std::move(*made));
                lf::TextureRef t = s.texture;  // held while trimming, so it stays
                // Trimming may erase other entries of `sized_`, so neither `s` nor the loop may be
                // used after it; the function returns its own reference at once.
                trim();
                return t;
            }
        }
        return s.texture;
    }
    // Room for the new one: the least recently asked for that is done goes.
    if (sized_.size() >= kSizedKept) {
        auto old = sized_.end();
        for (auto it = sized_.begin(); it != sized_.end(); ++it)
            if (old == sized_.end() || it->used < old->used) old = it;
        sized_.erase(old);  // one still being made is called off
    }
    Sized s;
    s.soft_id = soft->id();
    s.width = w;
    s.height = h;
    s.used = asks_;
    // The job captures `soft` by value, which keeps the source image alive however long the job
    // runs.
    s.pending = lf::run_job("stage background at the window's size",
                            [soft, w, h] { return scale_to_cover(*soft->image(), w, h); });
    sized_.push_back(std::move(s));
    return nullptr;
}

// A file that fails to load is stored as null, so it is tried and logged once and later asks
// return null straight away.
lf::TextureRef CardMedia::picture(const std::filesystem::path& file) {
    const std::string key = key_of(file);
    if (auto it = pictures_.find(key); it != pictures_.end()) return it->second;
    lf::TextureRef t;
    try {
        t = lf::load_texture(file);
    } catch (const lf::AssetError& e) {
        lf::log_error("%s", e.what());
    }
    pictures_.emplace(key, t);
    return t;
}

// Stores a finished job's result. The id entry made here is what lets `backdrop` get from a
// picture to its soft twin; a failed job still gets an entry, with null textures, so the file is
// not decoded again.
void CardMedia::take(const std::string& key, lf::JobResult<Made> m) {
    ++decodes_;
    CardPicture c;
    if (m) {
        c.picture = lf::Texture::from_image(std::move(m->picture));
        c.soft = lf::Texture::from_image(std::move(m->soft));
        card_backdrops_.emplace(c.picture->id(), key);
    }
    // A failure was logged by the job with its file; the card keeps its plain face.
    c.shown = ++asks_;
    card_pictures_.insert_or_assign(key, std::move(c));
}

namespace {

std::size_t bytes_of(const lf::TextureRef& t) {
    return t && t->image() ? t->image()->rgba.size() : 0;
}

// Held by someone besides the cache: a card or a backdrop showing it.
bool held_elsewhere(const lf::TextureRef& t) {
    return t && t.use_count() > 1;
}

}  // namespace

void CardMedia::set_budget(std::size_t bytes) {
    budget_ = bytes;
    trim();
}

// Entries whose job is still running, and failed ones, have no texture and count as nothing.
std::size_t CardMedia::held_bytes() const {
    std::size_t n = 0;
    for (const auto& [key, c] : card_pictures_) n += bytes_of(c.picture) + bytes_of(c.soft);
    for (const Sized& s : sized_) n += bytes_of(s.texture);
    return n;
}

// Frees one entry per round until the budget is met. It can end above the budget, since textures
// still being shown are left alone.
void CardMedia::trim() {
    std::size_t held = held_bytes();
    while (held > budget_) {
        // The least recently shown of those free to go: a card picture or a sized backdrop.
        std::uint64_t oldest = UINT64_MAX;
        auto pic = card_pictures_.end();
        auto sized = sized_.end();
        for (auto it = card_pictures_.begin(); it != card_pictures_.end(); ++it) {
            const CardPicture& c = it->second;
            // Failed entries are passed over: dropping them would free no bytes and would let the
            // bad file be tried again. A picture and its soft twin go together, so either one
            // being shown keeps both.
            if (!c.picture || held_elsewhere(c.picture) || held_elsewhere(c.soft)) continue;
            if (c.shown < oldest) oldest = c.shown, pic = it, sized = sized_.end();
        }
        for (auto it = sized_.begin(); it != sized_.end(); ++it) {
            if (!it->texture || held_elsewhere(it->texture)) continue;
            // At most one of `pic` and `sized` is set at a time; each new oldest clears the other,
            // so the branches below see a single choice.
            if (it->used < oldest) oldest = it->used, sized = it, pic = card_pictures_.end();
        }
        if (sized != sized_.end()) {
            held -= bytes_of(sized->texture);
            sized_.erase(sized);
        } else if (pic != card_pictures_.end()) {
            held -= bytes_of(pic->second.picture) + bytes_of(pic->second.soft);
            // The id entry must go with the picture, and before it, while the id can still be
            // read; `backdrop` looks the key up with `at`, which throws if the card is gone.
            card_backdrops_.erase(pic->second.picture->id());
            card_pictures_.erase(pic);
        } else {
            return;  // all in use
        }
    }
}

void CardMedia::start_card_pictures(const std::vector<std::filesystem::path>& files,
                                    lf::Vec2 card_size) {
    const int w = static_cast<int>(std::lround(card_size.x * kCardPixelsPerUnit));
    const int h = static_cast<int>(std::lround(card_size.y * kCardPixelsPerUnit));
    for (const std::filesystem::path& f : files) {
        if (f.empty()) continue;
        const std::string key = key_of(f);
        // Known files are skipped, failed ones too, so the same list can be passed repeatedly. A
        // picture that was trimmed away is in neither map and starts anew.
        if (card_pictures_.count(key) || decoding_.count(key)) continue;
        decoding_.emplace(
            key, lf::run_job("card picture " + f.string(), [f, w, h](const lf::CancelToken& stop) {
                lf::Image full;
                std::string error;
                if (!lf::read_png(f, full, &error))
                    throw std::runtime_error("cannot decode image: " + error);
                // Cancelling is looked at between the costly steps, so a job no longer wanted need
                // not do them all.
                stop.check();
                Made made;
                made.soft = soften_for_backdrop(full, kBackdropWidth);
                stop.check();
                made.picture = shrink_to_fit(full, w, h);
                return made;
            }));
    }
}

// A null result has two meanings that `pending` tells apart: true while the job still runs, false
// when the file failed or was never started.
lf::TextureRef CardMedia::ready_card_picture(const std::filesystem::path& file, bool* pending) {
    if (pending) *pending = false;
    const std::string key = key_of(file);
    if (auto it = card_pictures_.find(key); it != card_pictures_.end()) {
        it->second.shown = ++asks_;
        return it->second.picture;
    }
    auto it = decoding_.find(key);
    if (it == decoding_.end()) return nullptr;
    if (!it->second.ready()) {
        if (pending) *pending = true;
        return nullptr;
    }
    lf::JobResult<Made> made = it->second.take();
    // The result is out of the job by now; the key leaves `decoding_` before `take` files it under
    // `card_pictures_`.
    decoding_.erase(it);
    take(key, std::move(made));
    lf::TextureRef t = card_pictures_[key].picture;  // held while trimming, so it stays
    trim();
    return t;
}

// Waits for the started jobs without collecting them: `wait_all` is given a vector, so the jobs
// are moved out of the map and back under the same keys. The textures are still made later, by
// `ready_card_picture`.
void CardMedia::finish_started() {
    std::vector<lf::Job<Made>> all;
    std::vector<std::string> keys;
    for (auto& [key, job] : decoding_) {
        keys.push_back(key);
        all.push_back(std::move(job));
    }
    decoding_.clear();
    lf::wait_all(all);
    for (std::size_t i = 0; i < all.size(); ++i) decoding_.emplace(keys[i], std::move(all[i]));
}

// Finished results nobody has collected go too; their files can be started again, as their keys
// are no longer known.
void CardMedia::drop_started() {
    decoding_.clear();
}

// A card picture gives the soft twin made with it. A texture without a path is returned as it is,
// and another file is decoded right here, on the caller's thread, then kept by path; a failure is
// kept as null.
lf::TextureRef CardMedia::backdrop(const lf::TextureRef& picture) {
    if (!picture) return picture;
    if (auto it = card_backdrops_.find(picture->id()); it != card_backdrops_.end()) {
        CardPicture& c = card_pictures_.at(it->second);
        // Asking for the backdrop counts as showing the card, so the pair stays young for `trim`.
        c.shown = ++asks_;
        return c.soft;
    }
    if (picture->path().empty()) return picture;
    const std::string key = key_of(picture->path());
    if (auto it = backdrops_.find(key); it != backdrops_.end()) return it->second;
    lf::TextureRef t;
    lf::Image img;
    std::string error;
    ++decodes_;
    if (lf::read_png(picture->path(), img, &error))
        t = lf::Texture::from_image(soften_for_backdrop(img, kBackdropWidth));
    else
        lf::log_error("cannot decode image %s: %s", picture->path().c_str(), error.c_str());
    backdrops_.emplace(key, t);
    return t;
}

// Null stands for no path or an unreadable file; the latter is remembered, so the file is read
// once.
std::shared_ptr<const std::vector<bool>> CardMedia::ring_art(const lf::TextureRef& ring) {
    if (!ring || ring->path().empty()) return nullptr;
    const std::string key = key_of(ring->path());
    if (auto it = ring_art_.find(key); it != ring_art_.end()) return it->second;
    lf::Image img;
    std::shared_ptr<const std::vector<bool>> cells;
    if (lf::read_png(ring->path(), img))
        cells = std::make_shared<const std::vector<bool>>(ring_cells_with_art(img));
    ring_art_.emplace(key, cells);
    return cells;
}

// Falls back to the ring as given when its file cannot be read, and remembers that too. The size
// check matters because `doubled` clamps to width - 1 and height - 1, which needs at least one
// pixel.
lf::TextureRef CardMedia::ring_texture(const lf::TextureRef& ring) {
    if (!ring || ring->path().empty()) return ring;
    const std::string key = key_of(ring->path());
    if (auto it = ring_textures_.find(key); it != ring_textures_.end()) return it->second;
    lf::Image img;
    lf::TextureRef out = ring;
    if (lf::read_png(ring->path(), img) && img.width > 0 && img.height > 0)
        out = lf::Texture::from_image(doubled(img));
    ring_textures_.emplace(key, out);
    return out;
}

// A failed load is kept as null, so a missing preview is logged once and not at every ask.
std::shared_ptr<const lf::AudioStream> CardMedia::preview(const std::filesystem::path& file) {
    const std::string key = key_of(file);
    if (auto it = previews_.find(key); it != previews_.end()) return it->second;
    std::string error;
    std::shared_ptr<const lf::AudioStream> s = lf::VorbisStream::load(file, &error);
    if (!s) lf::log_error("cannot load %s: %s", file.c_str(), error.c_str());
    previews_.emplace(key, s);
    return s;
}

}  // namespace lanefall
