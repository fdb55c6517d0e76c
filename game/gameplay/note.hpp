// The note prefab: falls at a constant speed, carries the body the zones detect, plays its
// "hited" and "easer" animations.
#pragma once

#include <functional>
#include <memory>

#include "engine/anim/animation.hpp"
#include "engine/canvas/canvas_item.hpp"
#include "engine/core/handle.hpp"
#include "engine/physics/overlap_area.hpp"

namespace lanefall {

class Note : public lf::CanvasItem {
  public:
    static constexpr const char* kBodyGroup = "hited";

    // `look` adds the note's picture as a child; `hit_sound` (given the note, to plan by its
    // moment) and `miss_sound` are played by the animations. Any of them may be empty (tests).
    struct Look {
        std::function<void(lf::CanvasItem&)> build;
        std::function<void(const Note&)> hit_sound;
        std::function<void()> miss_sound;
    };

    explicit Note(const Look& look = {});

    // Units per second, down the screen.
    double speed;
    // The chart entry it was made for (seconds into the recording); < 0 when not from a chart.
    double chart_time = -1.0;
    // Where in the recording its hit sound belongs, when the hit was known ahead (the demo bot);
    // < 0: the sound plays as soon as it can.
    double sound_at = -1.0;
    // The press that hit it, on the song clock; < 0 when the press came without a moment.
    double hit_moment = -1.0;
    lf::Handle<lf::OverlapArea> body;
    lf::Handle<lf::AnimationPlayer> animation_player;

    void hited();
    void easer_audio();
    void _die();

    void fixed_update(double step) override;

    // The note that owns a body, or null for any other area.
    static Note* of_body(lf::OverlapArea* area);
};

}  // namespace lanefall
