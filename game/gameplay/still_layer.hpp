// What lies under the notes and never moves during a song: the night fill, the song's picture
// dimmed, the shaded well, the lanes' glass, edges, zone marks and hit lines. It is composed
// into one opaque picture of the window's pixels off the main thread, each time the window
// changes, and drawn as one 1:1 copy: SDL's software path draws a scaled, tinted picture and
// soft translucent shapes at tens of milliseconds a pass, a 1:1 opaque copy at a fraction of one.
#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <vector>

#include "engine/canvas/canvas_item.hpp"
#include "engine/canvas/content_scale.hpp"
#include "engine/canvas/texture.hpp"
#include "engine/jobs/jobs.hpp"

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

// What a still job makes: the picture file decoded (null: no file, or one that would not
// decode), and the layer composed from it, cut into the bands it is shown in.
struct StillMade {
    std::shared_ptr<const lf::Image> source;
    std::vector<lf::Image> bands;
};

// The job ("still layer <file>") that decodes `file`, unless `source` is given (already decoded),
// and composes the layer for `view`; without a view it only decodes. Called off between the
// stages when its handle goes.
lf::Job<StillMade> start_still(const std::filesystem::path& file,
                               std::optional<std::shared_ptr<const lf::Image>> source,
                               std::optional<lf::ContentScale> view, std::optional<lf::Color> plain,
                               lf::Color tint);

// A layer's work started before the layer is built (while the screen before it fades out).
struct StillWork {
    std::filesystem::path file;
    std::optional<lf::Color> plain;
    lf::Color tint;
    std::optional<lf::ContentScale> view;  // what `job` composes for, when the size was known
    lf::Job<StillMade> job;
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
    // Takes the composed picture, cut into bands, to be shown one a frame (or all: `at_once`),
    // waiting for it if need be.
    void take(bool at_once);

    std::filesystem::path file_;
    std::optional<lf::Color> plain_;
    lf::Color tint_;
    // draw() starts the work, as only a renderer that draws needs the pixels (the headless tests
    // never decode); update() takes the result.
    // The decoded picture, kept for composing again after a resize; unknown until a job made it.
    mutable std::optional<std::shared_ptr<const lf::Image>> source_;
    mutable lf::Job<StillMade> composing_;
    mutable std::optional<lf::ContentScale> adopted_view_;  // what an adopted `composing_` is for
    mutable bool adopted_ = false;
    mutable lf::ContentScale asked_;
    mutable bool asked_any_ = false;
    std::vector<lf::TextureRef> shown_;
    std::vector<lf::TextureRef> pending_;
    std::vector<int> rows_;  // each band's first row, then the picture's height
};

}  // namespace lanefall
