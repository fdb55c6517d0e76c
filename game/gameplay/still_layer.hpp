// What lies under the notes and never moves during a song: the night fill, the song's picture
// dimmed, the shaded well, the lanes' glass, edges, zone marks and hit lines. It is composed
// into one opaque picture of the window's pixels off the main thread, each time the window
// changes, and drawn as one 1:1 copy: SDL's software path draws a scaled, tinted picture and
// soft translucent shapes at tens of milliseconds a pass, a 1:1 opaque copy at a fraction of one.
#pragma once

#include <atomic>
#include <filesystem>
#include <future>
#include <memory>
#include <optional>
#include <vector>

#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/texture.hpp"

namespace lanefall {

// One translucent shape over the picture, in window pixels. Edges are smooth (coverage) except
// along a line's length (`hard_x`); `soft_sides` fades the colour in from clear over that many
// pixels at the left and right.
struct StillShape {
    lf::Rect rect;
    lf::Color color;
    double radius = 0.0;
    double soft_sides = 0.0;
    bool hard_x = false;
};

// The shapes over the picture for a window, bottom to top.
std::vector<StillShape> still_shapes(const lf::ContentScale& view);

// Where the picture lies in window pixels: covering the window in the base area's shape, centred.
lf::Rect picture_rect(const lf::ContentScale& view);

// The whole layer for `view`: the night fill, `picture` (or a plain colour when it is missing)
// covering the window, each pixel the nearest texel times `tint` as SDL modulates, then the
// shapes blended over it.
struct StillPicture {
    std::shared_ptr<const lf::Image> image;  // may be null: no picture
    std::optional<lf::Color> plain;          // a picture that could not be read shows this
    lf::Color tint;
};
lf::Image compose_still(const StillPicture& picture, const lf::ContentScale& view);

// The picture file decoded on a worker (null: no file, or one that would not decode).
using StillSource = std::shared_future<std::shared_ptr<const lf::Image>>;
StillSource decode_still_source(const std::filesystem::path& file);

// The layer for `view` composed on a worker once `source` is decoded, cut into the bands it is
// shown in. Empty when `cancelled` is set before the composing starts.
std::future<std::vector<lf::Image>> compose_still_bands(
    StillSource source, const lf::ContentScale& view, const std::filesystem::path& file,
    std::optional<lf::Color> plain, lf::Color tint,
    std::shared_ptr<const std::atomic<bool>> cancelled = nullptr);

// A layer's work started before the layer is built (while the screen before it fades out).
struct StillWork {
    std::filesystem::path file;
    std::optional<lf::Color> plain;
    lf::Color tint;
    StillSource source;
    std::optional<lf::ContentScale> view;  // what `bands` is composed for, when the size was known
    std::future<std::vector<lf::Image>> bands;
};

class StillLayer : public lf::CanvasItem {
  public:
    // While the transition cover hides more than this much of the screen, the first picture may
    // still be on its way; from then on the frame waits for it, so it shows whenever the screen
    // does. After a resize the frame waits at once: the field has already moved.
    static constexpr double kVisibleBelowCover = 0.9;

    // `file` empty: no picture; `plain`: the colour of one that could not be read.
    StillLayer(std::filesystem::path file, std::optional<lf::Color> plain, lf::Color tint);

    // The first picture arrives in this many bands of rows, one a frame while the cover hides
    // the screen: a window's pixels uploaded at once cost a frame several times the usual.
    static constexpr int kBands = 4;

    // The composed picture's bands shown so far, top to bottom; all of them once it is whole.
    const std::vector<lf::TextureRef>& bands() const { return shown_; }
    bool whole() const { return !shown_.empty() && pending_.empty(); }

    // Takes over work started for this layer's picture; work for another picture is ignored.
    void adopt(StillWork work);

    void update(double dt) override;
    void draw(lf::DrawContext& ctx) const override;

  private:
    void start(const lf::ContentScale& view) const;
    // Takes the composed picture, cut into bands, to be shown one a frame (or all: `at_once`).
    void take(bool at_once);

    std::filesystem::path file_;
    std::optional<lf::Color> plain_;
    lf::Color tint_;
    // draw() starts the work, as only a renderer that draws needs the pixels (the headless tests
    // never decode); update() takes the result.
    mutable std::shared_future<std::shared_ptr<const lf::Image>> source_;
    mutable std::future<std::vector<lf::Image>> composing_;
    mutable std::optional<lf::ContentScale> adopted_view_;  // what an adopted `composing_` is for
    mutable lf::ContentScale asked_;
    mutable bool asked_any_ = false;
    std::vector<lf::TextureRef> shown_;
    std::vector<lf::TextureRef> pending_;
    std::vector<int> rows_;  // each band's first row, then the picture's height
};

}  // namespace lanefall
