// The demo screen: every kind of element the engine draws, Chinese text included. It stands in
// as the first screen until the start screen exists, and the real-window test checks its picture.
#pragma once

#include "engine/math/math.hpp"
#include "engine/ui/widgets.hpp"

namespace lf {
class ColorRect;
class ParticleEmitter;
class Polyline;
class Button;
class Sprite;
class ShaderMaterial;
}  // namespace lf

namespace lanefall {

class DemoScreen : public lf::Container {
  public:
    static constexpr const char* kId = "demo";

    // Where things stand, in canvas units, so the window test knows where to look.
    static constexpr lf::Rect kPanel{{64, 170}, {540, 340}};
    static constexpr lf::Rect kComboValue{{88, 226}, {200, 72}};
    static constexpr lf::Rect kSubtitle{{64, 112}, {420, 40}};
    static constexpr lf::Rect kProgress{{88, 382}, {492, 14}};
    static constexpr double kProgressValue = 0.62;
    static constexpr lf::Rect kArt{{660, 170}, {220, 220}};
    static constexpr lf::Vec2 kArtCentre{770, 280};
    static constexpr lf::Rect kStartButton{{64, 560}, {240, 64}};

    DemoScreen();

    void on_enter() override;
    void update(double dt) override;

  private:
    void layout();
    void _on_burst_timer_timeout();

    lf::ColorRect* background_ = nullptr;
    lf::Polyline* ring_ = nullptr;
    lf::Polyline* wave_ = nullptr;
    lf::ParticleEmitter* sparks_ = nullptr;
    lf::Button* start_button_ = nullptr;
    lf::Label* status_ = nullptr;
    std::shared_ptr<lf::ShaderMaterial> wipe_;
    double time_ = 0.0;
};

}  // namespace lanefall
