// What happened to each note of a run, in song time, and the figures the results show from it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/canvas/canvas_item.hpp"

namespace lanefall {

struct RunEvent {
    double time = 0.0;       // the note's moment in the song, seconds
    double offset_ms = 0.0;  // hits: how far from its line (negative: early)
    bool miss = false;
};

struct RunFigures {
    static constexpr double kOnTimeMs = 5.0;  // within this either way: neither early nor late
    std::int64_t notes = 0;
    std::int64_t hits = 0;
    std::int64_t misses = 0;
    std::int64_t early = 0;
    std::int64_t on_time = 0;
    std::int64_t late = 0;
    double accuracy = 0.0;  // hits / notes, per cent
    double mean_ms = 0.0;
    double spread_ms = 0.0;  // standard deviation of the hits' offsets
};

// The figures of a run of `notes` chart notes from its events: every hit is early, on time or
// late; the accuracy counts hits against all the chart's notes, so notes a run never reached
// count against it.
RunFigures run_figures(const std::vector<RunEvent>& events, std::int64_t notes);
// "97.3%": one decimal, never rounded up to 100 while a note was missed.
std::string accuracy_text(const RunFigures& f);

// The picture of a run: each hit's offset against song time (early above, late below), misses
// as marks along the top edge, and a histogram of the offsets beside it.
class RunPicture : public lf::CanvasItem {
  public:
    static constexpr double kRangeMs = 100.0;  // the hit window each way
    static constexpr int kBins = 21;           // odd, so one bin sits on the line
    RunPicture(std::vector<RunEvent> events, double length, lf::Vec2 size);
    void draw(lf::DrawContext& ctx) const override;
    lf::Vec2 size() const { return size_; }

  private:
    std::vector<RunEvent> events_;
    double length_;
    lf::Vec2 size_;
};

}  // namespace lanefall
