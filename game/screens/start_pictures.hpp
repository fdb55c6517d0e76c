// The start screen's pictures, made on worker threads and kept for the whole run: each of the nine
// is decoded once, dimmed and shaded at the window's size and shrunk for the poster, so that the
// screen's frames never wait for a picture and coming back to it decodes nothing.
#pragma once

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <vector>

#include "engine/canvas/texture.hpp"
#include "engine/core/scene_tree.hpp"

namespace lanefall {

// What the screen shows of one picture: the backdrop covering the window and the poster's copy,
// both at their sizes in pixels. Empty images when the file could not be decoded.
struct StartLook {
    std::shared_ptr<const lf::Image> backdrop;
    std::shared_ptr<const lf::Image> poster;
};

struct StartLookSize {
    int backdrop_w = 0, backdrop_h = 0;
    int poster_w = 0, poster_h = 0;
    bool operator==(const StartLookSize&) const = default;
};

class StartPictures : public lf::TreeService {
  public:
    explicit StartPictures(lf::SceneTree& /*tree*/) {}

    using Ready = std::shared_future<std::shared_ptr<const StartLook>>;

    // The look of `files[index]` at `size`: ready at once when it was made before, else made on
    // a worker thread. A new size forgets the looks made for the old one.
    Ready look(const std::vector<std::filesystem::path>& files, int index, StartLookSize size);

    // Whether the screen waits for a look being made (the default, so that runs stepped by a
    // fixed time draw the same frames every time) or shows it when it arrives.
    bool waits() const { return waits_; }
    void set_waits(bool on) { waits_ = on; }

    // Files decoded so far (each at most once for a size).
    int decode_count() const { return decodes_; }

  private:
    void resize(StartLookSize size);

    StartLookSize size_;
    std::map<int, Ready> looks_;
    int decodes_ = 0;
    bool waits_ = true;
};

// The backdrop of a picture: scaled to cover `width` x `height`, dimmed toward the night and
// darkened from the left and at the top and bottom, as the screen shows it. Opaque. Pure, for
// tests.
lf::Image start_backdrop(const lf::Image& picture, int width, int height);

// The poster's picture: scaled to cover `width` x `height`, under the poster's glass. Pure, for
// tests.
lf::Image start_poster(const lf::Image& picture, int width, int height);

}  // namespace lanefall
