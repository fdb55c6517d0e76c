// The start screen's pictures, made as jobs and kept: each is decoded, dimmed and shaded
// at the window's size and shrunk for the poster, so that the screen's frames never wait for a
// picture and coming back to a recent one decodes nothing.
#pragma once

#include <filesystem>
#include <memory>
#include <vector>

#include "engine/canvas/texture.hpp"
#include "engine/core/scene_tree.hpp"
#include "engine/jobs/jobs.hpp"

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

    // The looks kept: the most recently shown ones. Each holds a window-sized picture (about 10 MB
    // at 1920x1080, 35 MB at 3840x2160), so all nine would cost too much memory.
    static constexpr std::size_t kKept = 3;

    // The look of `files[index]` at `size`, asked for every frame until it comes: at once when
    // it is among the last `kKept` shown, else null while a job ("start picture <file>") makes
    // it. A new size forgets the looks made for the old one; one forgotten while it is being
    // made is called off. Never waits.
    std::shared_ptr<const StartLook> look(const std::vector<std::filesystem::path>& files,
                                          int index, StartLookSize size);

    // Files decoded so far (each at most once for a size).
    int decode_count() const { return decodes_; }

  private:
    void resize(StartLookSize size);

    StartLookSize size_;
    struct Kept {
        int index = -1;
        lf::Job<std::shared_ptr<const StartLook>> making;
        std::shared_ptr<const StartLook> made;
    };
    // Least recently shown first.
    std::vector<Kept> looks_;
    int decodes_ = 0;
};

// The backdrop of a picture: scaled to cover `width` x `height`, dimmed toward the night and
// darkened from the left and at the top and bottom, as the screen shows it. Opaque. Pure, for
// tests.
lf::Image start_backdrop(const lf::Image& picture, int width, int height);

// The poster's picture: scaled to cover `width` x `height`, under the poster's glass. Pure, for
// tests.
lf::Image start_poster(const lf::Image& picture, int width, int height);

}  // namespace lanefall
