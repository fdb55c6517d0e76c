#include "game/screens/start_pictures.hpp"

#include <algorithm>
#include <array>
#include <new>

#include "engine/canvas/palette.hpp"
#include "engine/log/log.hpp"
#include "engine/platform/image_file.hpp"
#include "game/selection/card_media.hpp"

namespace lanefall {

namespace {

// How the screen dims its picture, so the buttons and the name read over any of them.
constexpr std::array<float, 3> kDim = {0.62f, 0.62f, 0.72f};

struct Stop {
    double at;
    float alpha;
};
// The night laid over the picture: from the left edge, and at the top and the bottom.
constexpr std::array<Stop, 3> kSideShade = {{{0.0, 0.86f}, {0.38, 0.55f}, {0.72, 0.0f}}};
constexpr std::array<Stop, 4> kFloorShade = {
    {{0.0, 0.35f}, {0.25, 0.0f}, {0.7, 0.0f}, {1.0, 0.75f}}};

// The shade's strength at each of `n` pixel centres, straight between the stops.
template <std::size_t N>
std::vector<float> shade_along(const std::array<Stop, N>& stops, int n) {
    std::vector<float> out(static_cast<std::size_t>(n), 0.f);
    for (int i = 0; i < n; ++i) {
        const double u = (i + 0.5) / n;
        for (std::size_t k = 0; k + 1 < N; ++k) {
            if (u < stops[k].at || u > stops[k + 1].at) continue;
            const double t = (u - stops[k].at) / (stops[k + 1].at - stops[k].at);
            out[static_cast<std::size_t>(i)] =
                static_cast<float>(stops[k].alpha + (stops[k + 1].alpha - stops[k].alpha) * t);
            break;
        }
    }
    return out;
}

std::shared_ptr<const StartLook> make_look(const std::filesystem::path& file, StartLookSize size,
                                           const lf::CancelToken& stop) {
    auto look = std::make_shared<StartLook>();
    lf::Image picture;
    std::string error;
    if (!read_png(file, picture, &error)) {
        lf::log_error("cannot decode image %s: %s; showing a plain picture instead", file.c_str(),
                      error.c_str());
        return look;
    }
    try {
        stop.check();
        look->backdrop = std::make_shared<const lf::Image>(
            start_backdrop(picture, size.backdrop_w, size.backdrop_h));
        stop.check();
        look->poster =
            std::make_shared<const lf::Image>(start_poster(picture, size.poster_w, size.poster_h));
    } catch (const std::bad_alloc&) {
        // Without the memory, the screen shows its night without a picture.
        lf::log_error("not enough memory to show %s at %dx%d", file.c_str(), size.backdrop_w,
                      size.backdrop_h);
        return std::make_shared<StartLook>();
    }
    return look;
}

}  // namespace

lf::Image start_backdrop(const lf::Image& picture, int width, int height) {
    lf::Image out = scale_to_cover(picture, width, height);
    if (out.width == 0) return out;
    const std::vector<float> side = shade_along(kSideShade, width);
    const std::vector<float> floor = shade_along(kFloorShade, height);
    const lf::Color night = lf::palette::night;
    const float night_rgb[3] = {night.r * 255.f, night.g * 255.f, night.b * 255.f};
    for (int y = 0; y < height; ++y) {
        std::uint8_t* p = &out.rgba[static_cast<std::size_t>(y) * width * 4];
        const float f = floor[static_cast<std::size_t>(y)];
        for (int x = 0; x < width; ++x, p += 4) {
            const float s = side[static_cast<std::size_t>(x)];
            for (int c = 0; c < 3; ++c) {
                float v = p[c] * kDim[static_cast<std::size_t>(c)];
                v += (night_rgb[c] - v) * s;
                v += (night_rgb[c] - v) * f;
                p[c] = static_cast<std::uint8_t>(std::clamp(v + 0.5f, 0.f, 255.f));
            }
            p[3] = 255;
        }
    }
    return out;
}

void StartPictures::resize(StartLookSize size) {
    if (size == size_) return;
    looks_.clear();
    size_ = size;
}

lf::Image start_poster(const lf::Image& picture, int width, int height) {
    lf::Image out = scale_to_cover(picture, width, height);
    // Glass over it: a faint light at the top, gone by the middle, a little shadow at the foot.
    for (int y = 0; y < out.height; ++y) {
        const double u = (y + 0.5) / out.height;
        const bool light = u < 0.45;
        const float a =
            static_cast<float>(light ? 0.10 * (1 - u / 0.45) : 0.12 * (u - 0.45) / 0.55);
        const float to = light ? 255.f : 0.f;
        std::uint8_t* p = &out.rgba[static_cast<std::size_t>(y) * out.width * 4];
        for (int x = 0; x < out.width; ++x, p += 4)
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<std::uint8_t>(
                    std::clamp(p[c] + (to - p[c]) * a + 0.5f, 0.f, 255.f));
    }
    return out;
}

std::shared_ptr<const StartLook> StartPictures::look(
    const std::vector<std::filesystem::path>& files, int index, StartLookSize size) {
    if (index < 0 || index >= static_cast<int>(files.size())) return std::make_shared<StartLook>();
    resize(size);
    auto it = std::find_if(looks_.begin(), looks_.end(),
                           [index](const Kept& kept) { return kept.index == index; });
    if (it == looks_.end()) {
        ++decodes_;
        const std::filesystem::path file = files[static_cast<std::size_t>(index)];
        Kept k;
        k.index = index;
        k.making = lf::run_job(
            "start picture " + file.string(),
            [file, size](const lf::CancelToken& stop) { return make_look(file, size, stop); });
        // Dropping the oldest never waits: one still being made is called off.
        if (looks_.size() >= kKept) looks_.erase(looks_.begin());
        looks_.push_back(std::move(k));
        it = looks_.end() - 1;
    } else if (it != looks_.end() - 1) {
        // Shown again: the most recent now.
        Kept k = std::move(*it);
        looks_.erase(it);
        looks_.push_back(std::move(k));
        it = looks_.end() - 1;
    }
    if (!it->made && it->making.ready()) {
        auto r = it->making.take();
        // A job that failed (logged) shows the plain picture, as an undecodable file does.
        it->made = r ? *r : std::make_shared<StartLook>();
    }
    return it->made;
}

}  // namespace lanefall
