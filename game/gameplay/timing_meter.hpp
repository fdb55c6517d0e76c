// The early/late meter under the hit zones: each hit leaves a fading tick at its distance from
// the line, in milliseconds. It changes no score; at the song's end it adds the run's mean
// offset, spread and early/late counts (the results show them from the run's own log).
#pragma once

#include <string>
#include <vector>

#include "engine/canvas/canvas_item.hpp"
#include "engine/core/handle.hpp"
#include "game/gameplay/basic_scene.hpp"

namespace lf {
class ColorRect;
class Label;
}  // namespace lf

namespace lanefall {

class ResultsPanel;

struct TimingFigures {
    int hits = 0;
    int early = 0;  // more than kOnTimeMs before the line
    int late = 0;   // more than kOnTimeMs after it
    double mean_ms = 0.0;
    double spread_ms = 0.0;  // standard deviation
};

class TimingMeter : public lf::CanvasItem {
  public:
    static constexpr double kRangeMs = 100.0;  // the hit window, each way
    static constexpr double kOnTimeMs = 5.0;   // closer than this is neither early nor late
    static constexpr double kFade = 1.4;       // seconds a tick stays
    static constexpr double kWidth = 300.0;

    TimingMeter();

    // A hit `ms` from its line (negative: early).
    void record(double ms, Lane lane);
    TimingFigures figures() const;
    // Every hit's offset so far, in the order they were judged.
    const std::vector<double>& offsets() const { return hits_; }

    void update(double dt) override;

  private:
    struct Tick {
        lf::Handle<lf::ColorRect> rect;
        double age = 0.0;
    };
    std::vector<double> hits_;
    std::vector<Tick> ticks_;
    lf::Handle<lf::Label> last_;
    double last_age_ = 0.0;
};

}  // namespace lanefall
