// The spectrum visualizer on a card's face: mirrored bars, one pair per 60 Hz band, following the
// right channel of the music bus's analyzer.
#pragma once

#include <memory>
#include <vector>

#include "engine/audio/bus_layout.hpp"
#include "engine/audio/spectrum_analyzer.hpp"
#include "engine/canvas/polyline.hpp"
#include "engine/core/handle.hpp"

namespace lf {
class AudioEngine;
}

namespace lanefall {

class SpectrumVisualizer : public lf::Polyline {
  public:
    static constexpr lf::Bus kBus = lf::Bus::Music;
    static constexpr int kSlot = 0;  // the analyzer is its first effect
    static constexpr double kBandHz = 60.0;
    static constexpr double kTipStep = 0.1;  // of the way to the target, per frame

    explicit SpectrumVisualizer(std::string name = "line_2d");

    int line_num = 16;
    lf::Color line_color_up{1, 1, 1, 1};
    lf::Color line_color_down{1, 1, 1, 1};
    bool can_show = true;
    double a_variant_can_restrict_height = 1.0;
    int with_up = 10;         // bar width; base points stand twice this apart
    double max_height = 0.0;  // bars reach no further from the baseline than this (0: no limit)

    // Taken at entry: the analyzer of bus 2, slot 0 (null when the layout has none).
    lf::SpectrumAnalyzer* audio_instance = nullptr;
    std::vector<lf::Handle<lf::Polyline>> lines_down;
    std::vector<lf::Handle<lf::Polyline>> lines_up;

    void on_enter() override;
    void update(double dt) override;
    // The baseline; each bar draws itself soft-edged, with a faint glow.
    void draw(lf::DrawContext& ctx) const override;

    // The bar's tip height above the baseline (upper bar), for tests and the look.
    double bar_height(std::size_t i) const;

  private:
    void add_down_lines();
    void add_up_lines();
    lf::SpectrumAnalyzer* analyzer() const;

    std::weak_ptr<lf::AudioEngine> engine_;
    bool built_ = false;
};

}  // namespace lanefall
