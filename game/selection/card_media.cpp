#include "game/selection/card_media.hpp"

#include <algorithm>
#include <cmath>

#include "engine/log/log.hpp"
#include "engine/platform/image_file.hpp"

namespace lanefall {

namespace {

std::string key_of(const std::filesystem::path& p) {
    return p.lexically_normal().string();
}

// One pass of a box blur of `r` along rows or columns, edges clamped; three passes come close to
// a Gaussian.
void box_pass(std::vector<float>& px, int w, int h, int r, bool rows) {
    const int len = rows ? w : h, lines = rows ? h : w;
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

}  // namespace

lf::Image soften_for_backdrop(const lf::Image& src, int width) {
    if (src.width <= 0 || src.height <= 0 || width <= 0) return {};
    const int w = std::min(width, src.width);
    const int h = std::max(1, static_cast<int>(std::lround(double(src.height) * w / src.width)));
    std::vector<float> px(static_cast<std::size_t>(w) * h * 3, 0.f);
    // Area average: every source pixel lands in exactly one target pixel.
    std::vector<int> count(static_cast<std::size_t>(w) * h, 0);
    for (int y = 0; y < src.height; ++y) {
        const int ty = std::min(h - 1, y * h / src.height);
        for (int x = 0; x < src.width; ++x) {
            const int tx = std::min(w - 1, x * w / src.width);
            const std::uint8_t* p = &src.rgba[(static_cast<std::size_t>(y) * src.width + x) * 4];
            const std::size_t t = static_cast<std::size_t>(ty) * w + tx;
            for (int c = 0; c < 3; ++c) px[t * 3 + c] += p[c];
            ++count[t];
        }
    }
    for (std::size_t t = 0; t < count.size(); ++t)
        for (int c = 0; c < 3; ++c) px[t * 3 + c] /= std::max(1, count[t]) * 255.f;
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

lf::TextureRef CardMedia::backdrop(const lf::TextureRef& picture) {
    if (!picture || picture->path().empty()) return picture;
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
