// The countdown overlay: freezes the play screen and releases it when "ready?" ends.
#pragma once

#include <memory>

#include "engine/anim/animation.hpp"
#include "engine/audio/audio_stream.hpp"
#include "engine/canvas/canvas_item.hpp"
#include "engine/core/handle.hpp"

namespace lf {
class Label;
class ColorRect;
}  // namespace lf

namespace lanefall {

class CountdownOverlay : public lf::CanvasLayer {
  public:
    static constexpr double kBeat = 0.75;         // one count
    static constexpr double kLength = 3 * kBeat;  // "3", "2", "1", then play

    // The ticks may be null (tests).
    CountdownOverlay(std::shared_ptr<const lf::AudioStream> tick,
                     std::shared_ptr<const lf::AudioStream> tick_go);

    lf::Handle<lf::AnimationPlayer> anima;  // holds "ready?"

    // Sets the freeze flag, then plays "ready?" from its beginning.
    void pause();
    // Clears the freeze flag; called by "ready?" at its end.
    void _end();
    // Stops "ready?" where it stands and hides the count, leaving the flag set: the window lost
    // its focus and the pause panel takes over until continue calls pause() again.
    void halt();

    void on_enter() override;
    // Keeps the overlay centred in a visible area other than the base one.
    void center_in(lf::Vec2 visible);

  private:
    lf::Handle<lf::Label> number_;
    lf::Handle<lf::ColorRect> veil_;
};

}  // namespace lanefall
